/*
 * Gives QML a view of a ky-music in which the title is the one property QML can write. Data comes
 * in as a record or as display data alone, through a constructor, and a later record comes in
 * through setData. Properties that can change name the signal that refreshes their bindings, while
 * the size limits are constant. Tracks are handed out as a list of track objects, with typed
 * access through trackAt for C++ callers. KyMusicProxyModel reads isFromCommunity and
 * associatedGameId from these objects to decide which rows a list shows.
 */
#pragma once

#include "InstrumentIdentifier.h"
#include "KyAbstractModelObject.h"
#include "KyMusic.h"

#include <QObjectList>
#include <QSet>
#include <QVariant>

// These types appear here just as pointers, so a declaration is enough; code that calls their
// members includes their headers itself.
class KyListObject;
class KyTrackObject;

// The QML object of one ky-music: a row of a music list, or the music being edited. List
// properties come from the display data, so a row is listed and filtered without its
// record; header fields, tracks and loops come from the record once it is loaded.
class KyMusicObject : public KyAbstractModelObject<KyMusic>
{
    Q_OBJECT
    Q_PROPERTY(QString size READ sizeStr NOTIFY sizeChanged)
    Q_PROPERTY(bool isFromCommunity READ isFromCommunity NOTIFY isFromCommunityChanged)
    Q_PROPERTY(int associatedGameId READ associatedGameId NOTIFY associatedGameIdChanged)
    Q_PROPERTY(QString associatedGameStr READ associatedGameStr NOTIFY associatedGameIdChanged)
    Q_PROPERTY(int title_maxSize READ title_maxSize CONSTANT)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(int originalSerialNumber_maxSize READ originalSerialNumber_maxSize CONSTANT)
    Q_PROPERTY(int originalName_maxSize READ originalName_maxSize CONSTANT)
    Q_PROPERTY(int originalUser_maxSize READ originalUser_maxSize CONSTANT)
    Q_PROPERTY(int lastModifSerialNumber_maxSize READ lastModifSerialNumber_maxSize CONSTANT)
    Q_PROPERTY(int lastModifName_maxSize READ lastModifName_maxSize CONSTANT)
    Q_PROPERTY(int lastModifUser_maxSize READ lastModifUser_maxSize CONSTANT)
    Q_PROPERTY(QString originalSerialNumber READ originalSerialNumber NOTIFY originalSerialNumberChanged)
    Q_PROPERTY(QString originalName READ originalName NOTIFY originalNameChanged)
    Q_PROPERTY(QString originalUser READ originalUser NOTIFY originalUserChanged)
    Q_PROPERTY(QString lastModifSerialNumber READ lastModifSerialNumber NOTIFY lastModifSerialNumberChanged)
    Q_PROPERTY(QString lastModifName READ lastModifName NOTIFY lastModifNameChanged)
    Q_PROPERTY(QString lastModifUser READ lastModifUser NOTIFY lastModifUserChanged)
    Q_PROPERTY(int formatVersion READ formatVersion NOTIFY formatVersionChanged)
    Q_PROPERTY(int version READ version NOTIFY versionChanged)
    Q_PROPERTY(QVariant tracks READ tracks NOTIFY tracksChanged)
    Q_PROPERTY(int nbTrack READ nbTrack NOTIFY nbTrackChanged)
    Q_PROPERTY(bool isKyGame READ isKyGame NOTIFY isKyGameChanged)
    Q_PROPERTY(bool isKyArrg READ isKyArrg NOTIFY isKyArrgChanged)
    Q_PROPERTY(int kyGameId READ kyGameId NOTIFY kyGameIdChanged)
    Q_PROPERTY(int kyGameVersion READ kyGameVersion NOTIFY kyGameVersionChanged)
    Q_PROPERTY(int kyGameNbStars READ kyGameNbStars NOTIFY kyGameNbStarsChanged)

public:
    // Takes neither a record nor display data; MusicManager creates its edition object this way.
    explicit KyMusicObject(QObject *parent = nullptr);
    KyMusicObject(const KyMusicPtr &music, QObject *parent);
    KyMusicObject(const KyModelDisplayData &displayData, QObject *parent);

    // The QML property named size reads sizeStr, so QML sees text while C++ callers get this
    // integer.
    int size() const;
    QString sizeStr() const;
    // KyMusicProxyModel keeps a row in a Shared list when this is true.
    bool isFromCommunity() const;
    // The proxy model takes 0 to mean no associated game, and leaves such a ky-music out of a
    // Games list.
    int associatedGameId() const;
    QString associatedGameStr() const;
    bool isKyGame() const;
    bool isKyArrg() const;
    QSet<InstrumentIdentifier> usedInstrumentsIdentifiers() const;
    QSet<InstrumentIdentifier> usedSystemSoundsIdentifiers() const;

    // The _maxSize properties are declared CONSTANT and have no change signal, so QML does not
    // read them again: each value has to stay the same for the life of the object.
    int title_maxSize() const;
    QString title() const;
    int originalSerialNumber_maxSize() const;
    int originalName_maxSize() const;
    int originalUser_maxSize() const;
    int lastModifSerialNumber_maxSize() const;
    int lastModifName_maxSize() const;
    int lastModifUser_maxSize() const;
    QString originalSerialNumber() const;
    QString originalName() const;
    QString originalUser() const;
    QString lastModifSerialNumber() const;
    QString lastModifName() const;
    QString lastModifUser() const;
    int formatVersion() const;
    int version() const;
    // The QVariant holds a copy of the list but not of the track objects, so QML works on the same
    // objects as this class.
    QVariant tracks() const { return QVariant::fromValue(m_tracks); }
    // The count has its own signal: code that adds or removes tracks has to emit nbTrackChanged as
    // well as tracksChanged, or QML bindings on the count go stale.
    int nbTrack() const { return m_tracks.size(); }
    int kyGameId() const;
    int kyGameVersion() const;
    int kyGameNbStars() const;

    KyTrackObject *trackAt(int index) const;
    void setLists(const QStringList &lists);
    // The ky-music is no longer one of the community's.
    void leaveCommunity();
    void setData(const KyMusicPtr &music) override;

    // Q_INVOKABLE lets QML call this method; trackAt and setLists lack it and are for C++ callers.
    Q_INVOKABLE bool isInList(KyListObject *list) const;

signals:
    void titleChanged(QString title);
    void originalSerialNumberChanged(QString value);
    void originalNameChanged(QString value);
    void originalUserChanged(QString value);
    void lastModifSerialNumberChanged(QString value);
    void lastModifNameChanged(QString value);
    void lastModifUserChanged(QString value);
    void formatVersionChanged(int formatVersion);
    void versionChanged(int version);
    void tracksChanged(QObjectList tracks);
    void nbTrackChanged(int nbTrack);
    void isKyGameChanged(bool isKyGame);
    void isKyArrgChanged(bool isKyArrg);
    void kyGameIdChanged(int kyGameId);
    void kyGameVersionChanged(int kyGameVersion);
    void kyGameNbStarsChanged(int kyGameNbStars);
    void isFromCommunityChanged();
    // Notifies for both associatedGameId and associatedGameStr, so one emit refreshes the number
    // and its text.
    void associatedGameIdChanged();
    void sizeChanged();

public slots:
    void updateDisplayData() override;
    void setTitle(QString value);

private:
    QVariant other(const QString &key) const;
    // A boolean field: missing reads false, a stored -1 reads true.
    bool otherBool(KyModelDisplayData::OtherData::Field field) const;
    int textMaxSize(const QString &key) const;
    void buildTracks(const KyMusicPtr &music);

    // Entries are stored as plain QObject pointers, so using one as a track takes a cast. Clearing
    // the list does not delete them.
    QObjectList m_tracks;
};
