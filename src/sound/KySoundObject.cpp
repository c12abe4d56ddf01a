/*
 * Presents one KySound to the interface as an object with change signals. Twelve values live in
 * the display data, so an object built without a sound can still answer them; name, octave and
 * similar values are read from the sound itself. setData replaces the sound: it compares old and
 * new, keeps the preset, layer and note children where the counts match, stores the sound,
 * refreshes the display data and then emits what changed. Setters of values held in both places
 * write both, since updateDisplayData later rebuilds the display data from the sound.
 */
#include "KySoundObject.h"

#include "KyArrayNoTemplate.h"
#include "KyLayerObject.h"
#include "KyListObject.h"
#include "KyLogging.h"
#include "KyNumeric.h"
#include "KyPresetObject.h"
#include "KySoundEnvironment.h"
#include "KyValue.h"
#include "Util.h"

#include <iterator>

namespace {

using Other = KyModelDisplayData::OtherData;

// The category is the one value that is not a whole number.
constexpr int CategorySlot = -1;

// The twelve values in the order their change signals are emitted.
const int OrderedValues[] = {Other::InstrType,
                             CategorySlot,
                             Other::UserID,
                             Other::Id,
                             Other::DefaultSlotL,
                             Other::DefaultSlotS,
                             Other::IsInLFactorySndbk,
                             Other::IsInSFactorySndbk,
                             Other::IsFromCommunity,
                             Other::AssociatedGameId,
                             Other::InstrVersion,
                             Other::Size};

// Tells numericBound which of a number's three limits to return; it is passed there as an int.
enum Bound { BoundDefault, BoundMax, BoundMin };

// Copies the twelve values out of the sound, so that updateDisplayData can compare them with the
// previous copy and store them in the display data.
Other otherDataOf(const KySoundPtr &sound)
{
    Other other;
    if (!sound) {
        for (const int value : OrderedValues) {
            // CategorySlot is a marker and not a real field, so it must not reach the cast; the
            // category is text and is set on its own below.
            if (value != CategorySlot) {
                other.set(Other::Field(value), -1);
            }
        }
        other.setCategory(QString());
        return other;
    }
    other.set(Other::InstrType, int(sound->getInstrType()));
    other.setCategory(sound->getCategory());
    other.set(Other::UserID, sound->getUserID());
    other.set(Other::Id, sound->getID());
    other.set(Other::DefaultSlotL, sound->getDefaultSlotL());
    other.set(Other::DefaultSlotS, sound->getDefaultSlotS());
    // The other data holds whole numbers, so the flags are stored as 1 or 0 and the getters turn
    // them back with a test against 0.
    other.set(Other::IsInLFactorySndbk, sound->getIsInLFactorySndbk() ? 1 : 0);
    other.set(Other::IsInSFactorySndbk, sound->getIsInSFactorySndbk() ? 1 : 0);
    other.set(Other::IsFromCommunity, sound->getIsFromCommunity() ? 1 : 0);
    other.set(Other::AssociatedGameId, sound->getAssociatedGameId());
    other.set(Other::InstrVersion, sound->getInstrVersion());
    other.set(Other::Size, sound->size());
    return other;
}

// Presets hang under the sound's info and not under the sound itself. A missing sound or info
// gives a null pointer, which childList and syncChildren both treat as an empty array.
QSharedPointer<KyArrayNoTemplate> presetArrayOf(const KySoundPtr &sound)
{
    if (!sound || !sound->getInfo()) {
        return {};
    }
    return sound->getInfo()->getPresetArray();
}

// Creates one object per array element, in array order, so child i stands for element i.
// syncChildren relies on this when it hands new elements to existing children. A null array gives
// an empty list.
QObjectList childList(const QSharedPointer<KyArrayNoTemplate> &array, KySoundChildren::Kind kind,
                      QObject *parent)
{
    QObjectList list;
    if (!array) {
        return list;
    }
    for (int i = 0; i < array->count(); ++i) {
        list.append(KySoundChildren::create(kind, array->objectAt(i), parent));
    }
    return list;
}

} // namespace

KySoundObject::KySoundObject(QObject *parent)
    : KyAbstractModelObject<KySound>(parent)
{
    updateDisplayData();
}

// The base class already holds the sound when the body runs, so updateDisplayData can read it
// through data().
KySoundObject::KySoundObject(const KySoundPtr &sound, QObject *parent)
    : KyAbstractModelObject<KySound>(sound, parent)
{
    updateDisplayData();
    buildChildren(sound);
}

// The display data is taken as given. Calling updateDisplayData here would overwrite it with the
// values of a missing sound. No children are built either, because there is no sound to build them
// from.
KySoundObject::KySoundObject(const KyModelDisplayData &displayData, QObject *parent)
    : KyAbstractModelObject<KySound>(displayData, parent)
{}

// Reads the display data and not the sound, which lets the getters below work on rows that were
// only listed and never loaded.
int KySoundObject::otherInt(Other::Field field, int fallback) const
{
    return displayData().otherData().value(field, fallback);
}

int KySoundObject::instrType() const
{
    return otherInt(Other::InstrType, -1);
}

QString KySoundObject::instrTypeStr() const
{
    // Type -1 means that no type is known and gives an empty text, while a number outside 0 to 2
    // is shown as "Unknown".
    switch (instrType()) {
    case -1:
        return QString();
    case 0:
        return tr("Harmonic");
    case 1:
        return tr("Percussive");
    case 2:
        return tr("Samples");
    default:
        return tr("Unknown");
    }
}

QString KySoundObject::category() const
{
    return displayData().otherData().category();
}

QString KySoundObject::categoryDisplayName(const QString &category)
{
    // The stored names of the instrument's category table, in the same order.
    static const char *const names[][2] = {
        {"system", QT_TR_NOOP("System")},
        {"percussions", QT_TR_NOOP("Percussions")},
        {"mallet", QT_TR_NOOP("Mallet")},
        {"hammer", QT_TR_NOOP("Hammer")},
        {"el. piano", QT_TR_NOOP("El. piano")},
        {"bass", QT_TR_NOOP("Bass")},
        {"ac. guitar", QT_TR_NOOP("Ac. guitar")},
        {"el. guitar", QT_TR_NOOP("El. guitar")},
        {"dist guitar", QT_TR_NOOP("Dist. guitar")},
        {"plucked", QT_TR_NOOP("Plucked")},
        {"strings", QT_TR_NOOP("Strings")},
        {"reeds", QT_TR_NOOP("Reeds")},
        {"pipe organ", QT_TR_NOOP("Pipe organ")},
        {"el. organ", QT_TR_NOOP("El. organ")},
        {"wind", QT_TR_NOOP("Wind")},
        {"flute", QT_TR_NOOP("Flute")},
        {"brass", QT_TR_NOOP("Brass")},
        {"el. percu", QT_TR_NOOP("El. percussions")},
        {"perc synth", QT_TR_NOOP("Synth percussions")},
        {"mod bass", QT_TR_NOOP("Mod bass")},
        {"club bass", QT_TR_NOOP("Club bass")},
        {"synth bass", QT_TR_NOOP("Synth bass")},
        {"soft pad", QT_TR_NOOP("Soft pad")},
        {"bright pad", QT_TR_NOOP("Bright pad")},
        {"soft lead", QT_TR_NOOP("Soft lead")},
        {"hard lead", QT_TR_NOOP("Hard lead")},
        {"pure sound", QT_TR_NOOP("Pure sound")},
        {"choir", QT_TR_NOOP("Choir")},
        {"samples", QT_TR_NOOP("Samples")},
        {"synth brass", QT_TR_NOOP("Synth brass")},
        {"other", QT_TR_NOOP("Other")},
        {"unknown", QT_TR_NOOP("Unknown")},
    };
    // The comparison is exact, case included: "dist guitar" becomes "Dist. guitar", but "Dist
    // guitar" would not be found. Translation happens at the call, so the result follows the
    // language in use at that moment.
    for (const auto &entry : names) {
        if (category == QLatin1String(entry[0]))
            return tr(entry[1]);
    }
    // A name the table does not hold (read from an older file) is shown as it is.
    return category;
}
int KySoundObject::userID() const
{
    return otherInt(Other::UserID, -1);
}
int KySoundObject::id() const
{
    return otherInt(Other::Id, -1);
}
int KySoundObject::defaultSlotL() const
{
    return otherInt(Other::DefaultSlotL, -1);
}
int KySoundObject::defaultSlotS() const
{
    return otherInt(Other::DefaultSlotS, -1);
}
bool KySoundObject::isInLFactorySndbk() const
{
    return otherInt(Other::IsInLFactorySndbk, 0) != 0;
}
bool KySoundObject::isInSFactorySndbk() const
{
    return otherInt(Other::IsInSFactorySndbk, 0) != 0;
}
bool KySoundObject::isFromCommunity() const
{
    return otherInt(Other::IsFromCommunity, 0) != 0;
}
int KySoundObject::associatedGameId() const
{
    return otherInt(Other::AssociatedGameId, 0);
}

QString KySoundObject::associatedGameStr() const
{
    const int gameId = associatedGameId();
    // Game 0 stands for no game and gives an empty text without asking the environment.
    return gameId == 0 ? QString() : KySoundEnvironment::instance().nameOfGame(gameId);
}

int KySoundObject::instrVersion() const
{
    return otherInt(Other::InstrVersion, -1);
}
int KySoundObject::size() const
{
    return otherInt(Other::Size, -1);
}

QString KySoundObject::sizeStr() const
{
    const int bytes = size();
    // A negative size means unknown. Without the test the cast would turn -1 into
    // 18446744073709551615 and a huge size would be shown.
    return bytes < 0 ? QString() : Util::sizeToString(static_cast<unsigned long long>(bytes));
}

int KySoundObject::name_maxSize() const
{
    const KySoundPtr sound = data();
    // The limit belongs to the data node and not to the text. A missing sound, a missing node or a
    // node of another type all give 0.
    const auto value = sound ? sound->getChild(KySound::KeyName).dynamicCast<KyValue>() : nullptr;
    return value ? value->getMaxSize() : 0;
}

QString KySoundObject::name() const
{
    // Empty without a sound, even when the display data has a title; displayString() is the one to
    // use for rows that are only listed.
    return data() ? data()->getName() : QString();
}

int KySoundObject::nameForDevice_maxSize() const
{
    const KySoundPtr sound = data();
    // Works as in name_maxSize, on the node of the device name, which can have a different limit.
    const auto value = sound ? sound->getChild(KySound::KeyNameForDevice).dynamicCast<KyValue>() : nullptr;
    return value ? value->getMaxSize() : 0;
}

QString KySoundObject::nameForDevice() const
{
    return data() ? data()->getNameForDevice() : QString();
}
int KySoundObject::octave() const
{
    return data() ? data()->getOctave() : -1;
}

// Shared by the default, max and min getters: looks up the sound's child node by its key and reads
// one limit from it. Without a sound, or when the node is missing or is not a KyNumeric, the
// result is -1.
int KySoundObject::numericBound(const char *key, int which) const
{
    const KySoundPtr sound = data();
    const auto numeric =
        sound ? sound->getChild(QLatin1String(key)).dynamicCast<KyNumeric>() : QSharedPointer<KyNumeric>();
    if (!numeric) {
        return -1;
    }
    // A value other than BoundDefault and BoundMax ends in the minimum.
    return which == BoundDefault ? numeric->getDefault()
           : which == BoundMax   ? numeric->getMax()
                                 : numeric->getMin();
}

int KySoundObject::octave_default() const
{
    return numericBound("Octave", BoundDefault);
}
int KySoundObject::octave_max() const
{
    return numericBound("Octave", BoundMax);
}
int KySoundObject::octave_min() const
{
    return numericBound("Octave", BoundMin);
}
bool KySoundObject::activeNoteOff() const
{
    return data() ? data()->getActiveNoteOff() : false;
}
int KySoundObject::hardInstrVersion() const
{
    return data() ? data()->getHardInstrVersion() : -1;
}
int KySoundObject::hardInstrVersion_default() const
{
    return numericBound("HardInstrVersion", BoundDefault);
}
int KySoundObject::hardInstrVersion_max() const
{
    return numericBound("HardInstrVersion", BoundMax);
}
int KySoundObject::hardInstrVersion_min() const
{
    return numericBound("HardInstrVersion", BoundMin);
}
int KySoundObject::softInstrVersion() const
{
    return data() ? data()->getSoftInstrVersion() : -1;
}
int KySoundObject::softInstrVersion_default() const
{
    return numericBound("SoftInstrVersion", BoundDefault);
}
int KySoundObject::softInstrVersion_max() const
{
    return numericBound("SoftInstrVersion", BoundMax);
}
int KySoundObject::softInstrVersion_min() const
{
    return numericBound("SoftInstrVersion", BoundMin);
}
bool KySoundObject::hasSamplesDownloaded() const
{
    return data() ? data()->getHasSamplesDownloaded() : false;
}

// A null sound leaves the lists untouched, so a caller that replaces a sound has to clear them
// first, as setData does.
void KySoundObject::buildChildren(const KySoundPtr &sound)
{
    if (!sound) {
        return;
    }
    // The kind decides which type of child is created. The two mappings use separate kinds, so
    // their notes must not be mixed up.
    m_presets = childList(presetArrayOf(sound), KySoundChildren::Preset, this);
    m_layers = childList(sound->getLayerArray(), KySoundChildren::Layer, this);
    m_mappingL = childList(sound->getMappingL(), KySoundChildren::NoteL, this);
    m_mappingS = childList(sound->getMappingS(), KySoundChildren::NoteS, this);
}

// Brings the children in line with the new array and returns whether the list's change signal is
// due. With 3 old and 3 new elements of which one differs, that child gets the new element and
// countChanged stays as it was; going from 3 to 4 rebuilds the list and sets countChanged.
bool KySoundObject::syncChildren(QObjectList &children, KySoundChildren::Kind kind, const KyObject *oldArray,
                                 const KyObject *newArray, bool &countChanged)
{
    // The casts drop const so that count and objectAt can be called; neither array is changed
    // here.
    auto *oldList = const_cast<KyArrayNoTemplate *>(dynamic_cast<const KyArrayNoTemplate *>(oldArray));
    auto *newList = const_cast<KyArrayNoTemplate *>(dynamic_cast<const KyArrayNoTemplate *>(newArray));
    const int oldCount = oldList ? oldList->count() : 0;
    const int newCount = newList ? newList->count() : 0;
    // The third test also forces a rebuild when the child list is out of step with the arrays,
    // which keeps children.at(i) below in range. Equal counts above zero mean that both arrays
    // exist, so the loop can use both pointers.
    if (oldCount == newCount && children.size() == newCount) {
        bool handed = false;
        for (int i = 0; i < newCount; ++i) {
            const KyObjectPtr element = newList->objectAt(i);
            // Pointers are compared, not contents: an element shared by both sounds is skipped,
            // while an equal copy at another address is handed over.
            if (oldList->objectAt(i) != element) {
                KySoundChildren::setElement(kind, children.at(i), element);
                handed = true;
            }
        }
        return handed;
    }
    // The old children stay the row's QObject children: views may still hold them.
    children.clear();
    if (newList) {
        for (int i = 0; i < newCount; ++i) {
            children.append(KySoundChildren::create(kind, newList->objectAt(i), this));
        }
    }
    countChanged = true;
    return true;
}

void KySoundObject::setData(const KySoundPtr &sound)
{
    const KySoundPtr current = data();
    // Handing back the sound already held does nothing, even if its content was changed in place,
    // so no signal is emitted for such a change.
    if (sound == current) {
        return;
    }
    // The flags start as true so that going from no sound to a sound, or back, reports each of
    // these values as changed. They are narrowed only when there are two sounds to compare.
    bool name = true, nameForDevice = true, octave = true, noteOff = true, hard = true, soft = true,
         samples = true;
    bool presets = true, nbPreset = true, layers = true, nbLayer = true, mapL = true, mapLSize = true,
         mapS = true, mapSSize = true;
    if (current && sound) {
        name = current->getName() != sound->getName();
        nameForDevice = current->getNameForDevice() != sound->getNameForDevice();
        octave = current->getOctave() != sound->getOctave();
        noteOff = current->getActiveNoteOff() != sound->getActiveNoteOff();
        hard = current->getHardInstrVersion() != sound->getHardInstrVersion();
        soft = current->getSoftInstrVersion() != sound->getSoftInstrVersion();
        samples = current->getHasSamplesDownloaded() != sound->getHasSamplesDownloaded();
        // syncChildren sets its count flag to true but never to false, so the flags have to be
        // reset first.
        nbPreset = nbLayer = mapLSize = mapSSize = false;
        presets = syncChildren(m_presets, KySoundChildren::Preset, presetArrayOf(current).data(),
                               presetArrayOf(sound).data(), nbPreset);
        layers = syncChildren(m_layers, KySoundChildren::Layer, current->getLayerArray().data(),
                              sound->getLayerArray().data(), nbLayer);
        mapL = syncChildren(m_mappingL, KySoundChildren::NoteL, current->getMappingL().data(),
                            sound->getMappingL().data(), mapLSize);
        mapS = syncChildren(m_mappingS, KySoundChildren::NoteS, current->getMappingS().data(),
                            sound->getMappingS().data(), mapSSize);
    } else {
        // One side is null, so nothing can be matched. The lists are emptied and then filled only
        // if there is a new sound.
        m_presets.clear();
        m_layers.clear();
        m_mappingL.clear();
        m_mappingS.clear();
        buildChildren(sound);
    }
    // The sound is stored first because updateDisplayData reads it through data(). Both come
    // before the signals below, so that a slot reading this object sees the new values.
    storeData(sound);
    updateDisplayData();
    emit hasDataChanged();

    // The local flags hide the methods of the same name, hence this-> in some of the calls.
    if (name)
        emit nameChanged(this->name());
    if (nameForDevice)
        emit nameForDeviceChanged(this->nameForDevice());
    if (octave)
        emit octaveChanged(this->octave());
    if (noteOff)
        emit activeNoteOffChanged(activeNoteOff());
    if (hard)
        emit hardInstrVersionChanged(hardInstrVersion());
    if (soft)
        emit softInstrVersionChanged(softInstrVersion());
    if (samples)
        emit hasSamplesDownloadedChanged(hasSamplesDownloaded());
    // Also emitted when the number of notes is unchanged but a child received another element; the
    // size signal that follows is only for a rebuilt list.
    if (mapL)
        emit mappingLChanged(m_mappingL);
    if (mapLSize)
        emit mappingLSizeChanged(m_mappingL.size());
    if (mapS)
        emit mappingSChanged(m_mappingS);
    if (mapSSize)
        emit mappingSSizeChanged(m_mappingS.size());
    if (presets)
        emit presetsChanged(m_presets);
    if (nbPreset)
        emit nbPresetChanged(m_presets.size());
    if (layers)
        emit layersChanged(m_layers);
    if (nbLayer)
        emit nbLayerChanged(m_layers.size());
}

// Rebuilds the whole display data from the current sound, then emits one signal for each of the
// twelve values that differs. If two sounds differ only in category, just categoryChanged is
// emitted from here.
void KySoundObject::updateDisplayData()
{
    const KySoundPtr sound = data();
    const Other newOther = otherDataOf(sound);
    // This refers to the display data currently held, so the comparison has to be finished before
    // setDisplayData replaces it.
    const Other &oldOther = displayData().otherData();
    bool changed[std::size(OrderedValues)] = {};
    for (size_t i = 0; i < std::size(OrderedValues); ++i) {
        const int value = OrderedValues[i];
        changed[i] = value == CategorySlot ? !newOther.sameCategory(oldOther)
                                           : !newOther.sameField(oldOther, Other::Field(value));
    }
    KyModelDisplayData next;
    next.setIsNull(!sound);
    // A sound no larger than its header block has no content after the header and counts as empty,
    // as does a missing one.
    next.setIsEmpty(!sound || sound->size() < KySound::HeaderBlockSize + 1);
    next.setIsCompatible(true);
    next.setDisplayString(sound ? sound->getName() : QString());
    next.setDatabaseId(sound ? sound->databaseId() : -1);
    next.setLists(sound ? sound->lists() : QStringList());
    next.setIndexInDevice(sound ? sound->indexInDevice() : -1);
    next.setDeviceSerialNumber(sound ? sound->deviceSerialNumber() : QString());
    next.setOtherData(newOther);
    setDisplayData(next);

    int i = 0;
    // Emitted after setDisplayData, so the getters already return the new values when a slot calls
    // them.
    for (const bool differs : changed) {
        if (differs) {
            emitKeyChanged(i);
        }
        ++i;
    }
}

// The index is a position in OrderedValues, so the cases must follow the order of that array:
// index 3 is Other::Id there and emits idChanged here. Moving or adding an entry in one place
// requires the same change in the other. The default stands for the last entry, the size.
void KySoundObject::emitKeyChanged(int keyIndex)
{
    switch (keyIndex) {
    case 0:
        emit instrTypeChanged();
        break;
    case 1:
        emit categoryChanged();
        break;
    case 2:
        emit userIDChanged();
        break;
    case 3:
        emit idChanged();
        break;
    case 4:
        emit defaultSlotLChanged();
        break;
    case 5:
        emit defaultSlotSChanged();
        break;
    case 6:
        emit isInLFactorySndbkChanged();
        break;
    case 7:
        emit isInSFactorySndbkChanged();
        break;
    case 8:
        emit isFromCommunityChanged();
        break;
    case 9:
        emit associatedGameIdChanged();
        break;
    case 10:
        emit instrVersionChanged();
        break;
    default:
        emit sizeChanged();
        break;
    }
}

// Renames the sound if there is one, and the title in the display data. Without a sound only the
// title changes and nameChanged is not emitted, because name() stays empty.
void KySoundObject::setName(QString value)
{
    if (displayString() == value) {
        return;
    }
    if (const KySoundPtr sound = data()) {
        if (sound->getName() == value) {
            return;
        }
        sound->setName(value);
        emit nameChanged(value);
    }
    // The display data is copied, changed and set back as a whole, the pattern the setters below
    // follow too.
    KyModelDisplayData next = displayData();
    next.setDisplayString(value);
    setDisplayData(next);
}

// The device name has no copy in the display data, so nothing happens without a sound. The octave
// and note-off setters work the same way.
void KySoundObject::setNameForDevice(QString value)
{
    const KySoundPtr sound = data();
    if (sound && sound->getNameForDevice() != value) {
        sound->setNameForDevice(value);
        emit nameForDeviceChanged(value);
    }
}

void KySoundObject::setOctave(int value)
{
    const KySoundPtr sound = data();
    if (sound && sound->getOctave() != value) {
        sound->setOctave(value);
        emit octaveChanged(value);
    }
}

void KySoundObject::setActiveNoteOff(bool value)
{
    const KySoundPtr sound = data();
    if (sound && sound->getActiveNoteOff() != value) {
        sound->setActiveNoteOff(value);
        emit activeNoteOffChanged(value);
    }
}

// The category is held in the display data, so it can be changed without a sound; when there is
// one, it gets the value too.
void KySoundObject::setCategory(QString value)
{
    if (category() == value) {
        return;
    }
    if (const KySoundPtr sound = data()) {
        sound->setCategory(value);
    }
    KyModelDisplayData next = displayData();
    next.otherData().setCategory(value);
    setDisplayData(next);
    emit categoryChanged();
}

// Writes sound and display data like setCategory. KySoundModel::editSoundData compares this
// version to decide whether incoming data is an update.
void KySoundObject::setInstrVersion(int value)
{
    if (instrVersion() == value) {
        return;
    }
    if (const KySoundPtr sound = data()) {
        sound->setInstrVersion(value);
    }
    KyModelDisplayData next = displayData();
    next.otherData().set(Other::InstrVersion, value);
    setDisplayData(next);
    emit instrVersionChanged();
}

// Emits no signal itself; KySoundModel::editSoundLists tells the views after calling it.
void KySoundObject::setLists(QStringList lists)
{
    if (displayData().lists() == lists) {
        return;
    }
    if (const KySoundPtr sound = data()) {
        if (sound->lists() == lists) {
            return;
        }
        sound->setLists(lists);
    }
    KyModelDisplayData next = displayData();
    next.setLists(lists);
    setDisplayData(next);
}

// The flag is cleared in the sound as well, since the next updateDisplayData would otherwise bring
// it back from there. An object that is not from the community is left alone and emits nothing.
void KySoundObject::leaveCommunity()
{
    if (!isFromCommunity()) {
        return;
    }
    if (const KySoundPtr sound = data()) {
        sound->setIsFromCommunity(false);
    }
    KyModelDisplayData next = displayData();
    next.otherData().set(Other::IsFromCommunity, 0);
    setDisplayData(next);
    emit isFromCommunityChanged();
}

// Decides membership from the type of the list and the display data, so it works without a loaded
// sound. A null list or a type not handled here contains nothing.
bool KySoundObject::isInList(KyListObject *list) const
{
    if (!list) {
        return false;
    }
    // A database id of -1 means that the ze-vorod is not stored, which keeps it out of the All and
    // both Official lists.
    const bool stored = displayData().databaseId() != -1;
    switch (list->type()) {
    case KyList::All:
        // Leaves out the ze-vorods tied to a game and those of user 1, which the Official cases
        // below take.
        return stored && associatedGameId() == 0 && userID() != 1;
    case KyList::Official:
        // User 1's ze-vorods are split by id between two lists without gap or overlap: 116 falls
        // in Official and 117 in Official2.
        return stored && associatedGameId() == 0 && userID() == 1 && id() < 117;
    case KyList::Official2:
        return stored && associatedGameId() == 0 && userID() == 1 && id() > 116;
    case KyList::Shared:
        return isFromCommunity();
    case KyList::Games:
        return associatedGameId() > 0;
    case KyList::Custom:
        // Custom lists are matched by name with case: "Live" and "live" are different lists.
        return displayData().lists().contains(list->name(), Qt::CaseSensitive);
    default:
        return false;
    }
}

KyPresetObject *KySoundObject::presetAt(int index) const
{
    // QList::value gives null for an index out of range and qobject_cast passes null on, so a
    // wrong index gives null here and in layerAt.
    return qobject_cast<KyPresetObject *>(m_presets.value(index));
}

KyLayerObject *KySoundObject::layerAt(int index) const
{
    return qobject_cast<KyLayerObject *>(m_layers.value(index));
}

// Searches by the note the child stands for and not by its position. The first match wins, and an
// invalid QVariant is returned when no child has that note.
QVariant KySoundObject::childFromNote(const QObjectList &children, int note) const
{
    for (QObject *child : children) {
        if (KySoundChildren::note(child) == note) {
            return QVariant::fromValue(child);
        }
    }
    return QVariant();
}

QVariant KySoundObject::mappingLFromNote(int note) const
{
    return childFromNote(m_mappingL, note);
}

QVariant KySoundObject::mappingLAt(int index) const
{
    // QList::at needs an index in range, so the bounds are tested first: with 12 entries, 11 is
    // the last valid index and 12 gives an invalid QVariant.
    return index >= 0 && index < m_mappingL.size() ? QVariant::fromValue(m_mappingL.at(index)) : QVariant();
}

QVariant KySoundObject::mappingSFromNote(int note) const
{
    return childFromNote(m_mappingS, note);
}

QVariant KySoundObject::mappingSAt(int index) const
{
    // The same range rule as in mappingLAt, applied to the other mapping, whose size can differ.
    return index >= 0 && index < m_mappingS.size() ? QVariant::fromValue(m_mappingS.at(index)) : QVariant();
}
