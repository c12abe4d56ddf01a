/*
 * Presents one ky-music to QML, with its full record or with display data alone. The size, the
 * game and community marks and the lists are read from the display data and so work in both cases;
 * the title, the names, the versions and the text limits need the record and fall back to an empty
 * string, -1 or 0. Setting a record refills or rebuilds the track objects, stores the record,
 * derives new display data from it and only then emits the signals. The setters write to the
 * display data and, when one is held, to the record, so that the two agree.
 */
#include "KyMusicObject.h"

#include "KyListObject.h"
#include "KyLogging.h"
#include "KySoundEnvironment.h"
#include "KyTrack.h"
#include "KyTrackObject.h"
#include "KyValue.h"
#include "Util.h"

namespace {

using Other = KyModelDisplayData::OtherData;

// The sets of identifiers are read rarely and stay in the display data's map form.
const QString KeyInstruments = QStringLiteral("instruments");
const QString KeySystemSounds = QStringLiteral("systemSounds");

// The fields whose change signals the display data drives, in their emission order.
const Other::Field ComparedFields[] = {Other::Size, Other::IsFromCommunity, Other::AssociatedGameId,
                                       Other::IsKyGame, Other::IsKyArrg};

// KyMusicDataGetter.cpp has the same number, where it decides which files are taken; the two have
// to change together.
constexpr int SupportedFormatVersion = 4;

// Gathers the values that have no place of their own in the display data. Flags are kept as 0 or
// 1. Without a record the compared fields become -1 and the two sets become invalid variants, so a
// switch between a record and none shows up as a difference.
Other otherDataOf(const KyMusicPtr &music)
{
    Other other;
    if (!music) {
        for (const Other::Field field : ComparedFields) {
            other.set(field, -1);
        }
        other.insert(KeyInstruments, QVariant());
        other.insert(KeySystemSounds, QVariant());
        return other;
    }
    other.set(Other::Size, music->size());
    other.set(Other::IsFromCommunity, music->getIsFromCommunity() ? 1 : 0);
    other.set(Other::AssociatedGameId, music->getAssociatedGameId());
    other.set(Other::IsKyGame, music->getIsKyGame() ? 1 : 0);
    other.set(Other::IsKyArrg, music->getIsKyArrg() ? 1 : 0);
    other.insert(KeyInstruments, QVariant::fromValue(music->getUsedInstrumentsIdentifiers()));
    other.insert(KeySystemSounds, QVariant::fromValue(music->getUsedSystemSoundsIdentifiers()));
    return other;
}

} // namespace

KyMusicObject::KyMusicObject(QObject *parent)
    : KyAbstractModelObject<KyMusic>(parent)
{
    updateDisplayData();
}

KyMusicObject::KyMusicObject(const KyMusicPtr &music, QObject *parent)
    : KyAbstractModelObject<KyMusic>(music, parent)
{
    // Called here because a virtual call made in the base constructor would not reach this class's
    // version.
    updateDisplayData();
    buildTracks(music);
}

// The display data is taken as given and no track objects are built; they come when setData()
// brings the record.
KyMusicObject::KyMusicObject(const KyModelDisplayData &displayData, QObject *parent)
    : KyAbstractModelObject<KyMusic>(displayData, parent)
{}

// Makes one object for each track, in order, so that entry i stands for track i; setData() relies
// on this when it refills them. A null music or a null track array leaves the list empty.
void KyMusicObject::buildTracks(const KyMusicPtr &music)
{
    // Old track objects stay children of this object and go with it.
    m_tracks.clear();
    const auto tracks = music ? music->getTracks() : QSharedPointer<KyArray<KyTrack>>();
    if (!tracks) {
        return;
    }
    for (int i = 0; i < tracks->count(); ++i) {
        m_tracks.append(new KyTrackObject(tracks->at(i), this));
    }
}

// An absent key gives an invalid variant, which the two identifier getters turn into an empty set.
QVariant KyMusicObject::other(const QString &key) const
{
    return displayData().otherData().value(key);
}

bool KyMusicObject::otherBool(Other::Field field) const
{
    // A field that was never set reads as false.
    return displayData().otherData().value(field, 0) != 0;
}

int KyMusicObject::size() const
{
    return displayData().otherData().value(Other::Size, -1);
}

QString KyMusicObject::sizeStr() const
{
    const int bytes = size();
    // The check has to come before the cast: -1 would turn into 18446744073709551615 bytes. An
    // unknown size thus shows as empty text, while 0 is formatted like other sizes.
    return bytes < 0 ? QString() : Util::sizeToString(static_cast<unsigned long long>(bytes));
}

bool KyMusicObject::isFromCommunity() const
{
    return otherBool(Other::IsFromCommunity);
}

int KyMusicObject::associatedGameId() const
{
    return displayData().otherData().value(Other::AssociatedGameId, 0);
}

QString KyMusicObject::associatedGameStr() const
{
    const int gameId = associatedGameId();
    return gameId == 0 ? QString() : KySoundEnvironment::instance().nameOfGame(gameId);
}

bool KyMusicObject::isKyGame() const
{
    return otherBool(Other::IsKyGame);
}

bool KyMusicObject::isKyArrg() const
{
    return otherBool(Other::IsKyArrg);
}

QSet<InstrumentIdentifier> KyMusicObject::usedInstrumentsIdentifiers() const
{
    return other(KeyInstruments).value<QSet<InstrumentIdentifier>>();
}

QSet<InstrumentIdentifier> KyMusicObject::usedSystemSoundsIdentifiers() const
{
    return other(KeySystemSounds).value<QSet<InstrumentIdentifier>>();
}

// Shared by the _maxSize getters below: finds the record's child by its key and reads the limit
// from it. Without a record, or when the child is not a KyValue, the limit is 0.
int KyMusicObject::textMaxSize(const QString &key) const
{
    if (!data()) {
        return 0;
    }
    const auto value = data()->getChild(key).dynamicCast<KyValue>();
    return value ? value->getMaxSize() : 0;
}

int KyMusicObject::title_maxSize() const
{
    return textMaxSize(KyMusic::KeySongName);
}

int KyMusicObject::originalSerialNumber_maxSize() const
{
    return textMaxSize(KyMusic::KeyOriginalSerialNumber);
}

int KyMusicObject::originalName_maxSize() const
{
    return textMaxSize(KyMusic::KeyOriginalName);
}

int KyMusicObject::originalUser_maxSize() const
{
    return textMaxSize(KyMusic::KeyOriginalUser);
}

int KyMusicObject::lastModifSerialNumber_maxSize() const
{
    return textMaxSize(KyMusic::KeyLastModifSerialNumber);
}

int KyMusicObject::lastModifName_maxSize() const
{
    return textMaxSize(KyMusic::KeyLastModifName);
}

int KyMusicObject::lastModifUser_maxSize() const
{
    return textMaxSize(KyMusic::KeyLastModifUser);
}

// Reads the record alone: an object that has only display data gives an empty title here, although
// displayString() may hold one.
QString KyMusicObject::title() const
{
    return data() ? data()->getSongName() : QString();
}

QString KyMusicObject::originalSerialNumber() const
{
    return data() ? data()->getOriginalSerialNumber() : QString();
}

QString KyMusicObject::originalName() const
{
    return data() ? data()->getOriginalName() : QString();
}

QString KyMusicObject::originalUser() const
{
    return data() ? data()->getOriginalUser() : QString();
}

QString KyMusicObject::lastModifSerialNumber() const
{
    return data() ? data()->getLastModifSerialNumber() : QString();
}

QString KyMusicObject::lastModifName() const
{
    return data() ? data()->getLastModifName() : QString();
}

QString KyMusicObject::lastModifUser() const
{
    return data() ? data()->getLastModifUser() : QString();
}

// Like the other numbers read from the record, this gives -1 without one, so that a value of 0
// remains distinct.
int KyMusicObject::formatVersion() const
{
    return data() ? data()->getFileVersion() : -1;
}

int KyMusicObject::version() const
{
    return data() ? data()->getSongVersion() : -1;
}

int KyMusicObject::kyGameId() const
{
    return data() ? data()->getKyGameId() : -1;
}

int KyMusicObject::kyGameVersion() const
{
    return data() ? data()->getKyGameVersion() : -1;
}

int KyMusicObject::kyGameNbStars() const
{
    return data() ? data()->getKyGameNbStars() : -1;
}

// An index out of range gives null, so callers have to check the result unless they know the index
// is valid.
KyTrackObject *KyMusicObject::trackAt(int index) const
{
    if (index < 0 || index >= m_tracks.size()) {
        return nullptr;
    }
    return qobject_cast<KyTrackObject *>(m_tracks.at(index));
}

void KyMusicObject::updateDisplayData()
{
    const KyMusicPtr music = data();
    const Other newOther = otherDataOf(music);
    const Other &oldOther = displayData().otherData();
    // Entry i belongs to ComparedFields[i]: 0 is the size, 1 the community, 2 the game id, 3 and 4
    // the IsKyGame and IsKyArrg marks. A new field needs its place in that array, both counts of 5
    // raised and its own emit below.
    bool differs[5] = {};
    for (int i = 0; i < 5; ++i) {
        // Compared before setDisplayData(), because oldOther is a reference into the display data
        // which that call replaces.
        differs[i] = !oldOther.sameField(newOther, ComparedFields[i]);
    }
    KyModelDisplayData next;
    if (!music) {
        next = KyModelDisplayData(true, true, false, QString(), -1, QStringList(), -1, QString(), newOther);
    } else {
        const bool isNull = music->getFileVersion() == -1 && music->getSongVersion() == -1 && size() == -1;
        next = KyModelDisplayData(isNull, music->isEmpty(), music->getFileVersion() == SupportedFormatVersion,
                                  music->getSongName(), music->databaseId(), music->lists(),
                                  music->indexInDevice(), music->deviceSerialNumber(), newOther);
    }
    setDisplayData(next);
    // Sent after the new display data is in place, so a handler that calls the getter reads the
    // new value.
    if (differs[0]) {
        emit sizeChanged();
    }
    if (differs[1]) {
        emit isFromCommunityChanged();
    }
    if (differs[2]) {
        emit associatedGameIdChanged();
    }
    if (differs[3]) {
        emit isKyGameChanged(isKyGame());
    }
    if (differs[4]) {
        emit isKyArrgChanged(isKyArrg());
    }
}

// Changes are only marked while the two records are compared, and are emitted at the end, so a
// handler for one property does not find another still at its old value.
void KyMusicObject::setData(const KyMusicPtr &music)
{
    const KyMusicPtr held = data();
    // The pointers are compared, not the contents: setting again a record that was changed in
    // place does nothing and sends no signal.
    if (music == held) {
        return;
    }
    enum Mark {
        Title,
        OrigSerial,
        OrigName,
        OrigUser,
        ModifSerial,
        ModifName,
        ModifUser,
        Format,
        Version,
        Tracks,
        NbTracks,
        GameId,
        GameVersion,
        GameStars,
        MarkCount
    };
    bool marks[MarkCount] = {};
    if (music && held) {
        marks[Title] = music->getSongName() != held->getSongName();
        marks[OrigSerial] = music->getOriginalSerialNumber() != held->getOriginalSerialNumber();
        marks[OrigName] = music->getOriginalName() != held->getOriginalName();
        marks[OrigUser] = music->getOriginalUser() != held->getOriginalUser();
        marks[ModifSerial] = music->getLastModifSerialNumber() != held->getLastModifSerialNumber();
        marks[ModifName] = music->getLastModifName() != held->getLastModifName();
        marks[ModifUser] = music->getLastModifUser() != held->getLastModifUser();
        marks[Format] = music->getFileVersion() != held->getFileVersion();
        marks[Version] = music->getSongVersion() != held->getSongVersion();
        marks[GameId] = music->getKyGameId() != held->getKyGameId();
        marks[GameVersion] = music->getKyGameVersion() != held->getKyGameVersion();
        marks[GameStars] = music->getKyGameNbStars() != held->getKyGameNbStars();
        const auto newTracks = music->getTracks();
        const auto oldTracks = held->getTracks();
        const int newCount = newTracks ? newTracks->count() : 0;
        const int oldCount = oldTracks ? oldTracks->count() : 0;
        // With 8 tracks before, 8 after and 8 track objects, only the tracks that differ are
        // refilled and QML keeps the objects it holds. Any other combination rebuilds them all. A
        // null array counts as 0 tracks, and the loop then does not run, so neither array is used
        // while null.
        if (newCount == oldCount && newCount == m_tracks.size()) {
            for (int i = 0; i < m_tracks.size(); ++i) {
                if (newTracks->at(i) != oldTracks->at(i)) {
                    trackAt(i)->setData(newTracks->at(i));
                    marks[Tracks] = true;
                }
            }
        } else {
            buildTracks(music);
            marks[Tracks] = true;
            marks[NbTracks] = true;
        }
    } else {
        // With a null record on either side there is nothing to compare: the tracks are rebuilt,
        // to an empty list if the new record is null, and all the marks are set.
        buildTracks(music);
        for (bool &mark : marks) {
            mark = true;
        }
    }
    // Has to come before updateDisplayData(), which builds the display data from the stored
    // record.
    storeData(music);
    updateDisplayData();
    emit hasDataChanged();
    if (marks[Title])
        emit titleChanged(title());
    if (marks[OrigSerial])
        emit originalSerialNumberChanged(originalSerialNumber());
    if (marks[OrigName])
        emit originalNameChanged(originalName());
    if (marks[OrigUser])
        emit originalUserChanged(originalUser());
    if (marks[ModifSerial])
        emit lastModifSerialNumberChanged(lastModifSerialNumber());
    if (marks[ModifName])
        emit lastModifNameChanged(lastModifName());
    if (marks[ModifUser])
        emit lastModifUserChanged(lastModifUser());
    if (marks[Format])
        emit formatVersionChanged(formatVersion());
    if (marks[Version])
        emit versionChanged(version());
    // Also sent when tracks were merely refilled, although the list then holds the same objects;
    // nbTrackChanged() is kept for a rebuild.
    if (marks[Tracks])
        emit tracksChanged(m_tracks);
    if (marks[NbTracks])
        emit nbTrackChanged(m_tracks.size());
    if (marks[GameId])
        emit kyGameIdChanged(kyGameId());
    if (marks[GameVersion])
        emit kyGameVersionChanged(kyGameVersion());
    if (marks[GameStars])
        emit kyGameNbStarsChanged(kyGameNbStars());
}

// Works with or without a record. With one, the record is renamed and titleChanged() is sent;
// without one, only the display text changes, as title() has nothing to read.
void KyMusicObject::setTitle(QString value)
{
    if (displayString() == value) {
        return;
    }
    if (const KyMusicPtr music = data()) {
        if (music->getSongName() == value) {
            return;
        }
        music->setSongName(value);
        emit titleChanged(value);
    }
    // Changed on a copy and set as a whole, so the new text goes through setDisplayData() like
    // other display changes.
    KyModelDisplayData next = displayData();
    next.setDisplayString(value);
    setDisplayData(next);
}

void KyMusicObject::setLists(const QStringList &lists)
{
    // The order counts in this comparison: A, B and B, A are taken as different.
    if (displayData().lists() == lists) {
        return;
    }
    if (const KyMusicPtr music = data()) {
        if (music->lists() == lists) {
            return;
        }
        // The record has to be changed as well: updateDisplayData() rebuilds the display data from
        // it and would otherwise bring the old lists back.
        music->setLists(lists);
    }
    KyModelDisplayData next = displayData();
    next.setLists(lists);
    setDisplayData(next);
}

// Clears the mark in the record, if one is held, and in the display data. A second call finds the
// mark cleared and returns, so the signal is not repeated.
void KyMusicObject::leaveCommunity()
{
    if (!isFromCommunity()) {
        return;
    }
    if (const KyMusicPtr music = data()) {
        music->setIsFromCommunity(false);
    }
    KyModelDisplayData next = displayData();
    next.otherData().set(Other::IsFromCommunity, 0);
    setDisplayData(next);
    // Sent by hand, since the comparison of fields that sends it elsewhere is made only in
    // updateDisplayData().
    emit isFromCommunityChanged();
}

// Decides from the display data alone, so a row whose record was never fetched can be placed too.
// A null list or another type of list holds nothing.
bool KyMusicObject::isInList(KyListObject *list) const
{
    if (!list) {
        return false;
    }
    switch (list->type()) {
    case KyList::All:
        // Takes stored musics that belong to no game: database id 12 with game id 0 is in, id 12
        // with game id 3 falls under Games instead, and a music without a database id is left out.
        return displayData().databaseId() != -1 && associatedGameId() == 0;
    case KyList::Custom:
        // Matched by exact name, case included, so after a list is renamed its rows have to carry
        // the new name to stay in it.
        return displayData().lists().contains(list->name(), Qt::CaseSensitive);
    case KyList::Shared:
        return isFromCommunity();
    case KyList::Games:
        return associatedGameId() > 0;
    default:
        return false;
    }
}
