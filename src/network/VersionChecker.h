#pragma once

#include "KyProfile.h"
#include "Version.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QStringList>

class QEventLoop;
class QNetworkAccessManager;

// Asks the update server which releases of one project this user may install, and turns the
// answer into the newest version, the files to download, a change log and the warnings.
// Lives on the GUI thread; every exchange with the update server shares managerInstance().
class VersionChecker : public QObject
{
    Q_OBJECT
public:
    enum Project {
        Project_KyRareziv = 0,
        Project_KyZidur = 1,
        Project_KyZidurSoundbank = 2,
        Project_KyZidurS = 3,
        Project_KyZidurSSoundbank = 4,
        Project_KySound = 7,
        Project_KyGame = 8,
        Project_None = 9
    };
    Q_ENUM(Project)

    enum AuthorizationLevel {
        Authorization_All = 0,
        Authorization_EarlyAccess = 1,
        Authorization_Beta = 2,
        Authorization_Temp = 3,
        Authorization_Test = 4,
        Authorization_Dev = 5
    };
    Q_ENUM(AuthorizationLevel)

    enum FileType {
        Dsp = 0,
        Firmware = 1,
        FlashExternalDsp = 2,
        Keyboard = 3,
        SoftwareUpdater = 5,
        Soundbank = 6,
        LeftInstrumentMapping = 7,
        RightInstrumentMapping = 8,
        KysoundFile = 9,
        KygameFile = 10,
        KygameSoundFile = 11,
        KygameMusicFile = 12
    };
    Q_ENUM(FileType)

    struct UpdateFilePart
    {
        QString hash;
        int size = 0;
        int minRange = 0;
        int maxRange = 0;
        QByteArray data;
    };

    struct UpdateFile
    {
        int id = 0;
        QString hash;
        FileType type = Firmware;
        Version version;
        int size = 0;
        QByteArray data;
        QList<UpdateFilePart> parts;
    };

    VersionChecker(Project project, const QString &projectName, QObject *parent = nullptr);
    ~VersionChecker() override;

    static QNetworkAccessManager *managerInstance();
    static QString projectToString(Project project);
    static QString authToString(AuthorizationLevel level);
    static AuthorizationLevel roleToAuth(KyProfile::Role role);
    static int linuxUpdateFileFormat();

    void setAuthorizationLevel(AuthorizationLevel level) { m_authorizationLevel = level; }
    void setLocalVersion(const Version &version);
    void setSerialNumber(const QString &serialNumber);
    // A rate-limited check is repeated at most this many times before it fails.
    void setMaxRateLimitRetries(int retries) { m_maxRateLimitRetries = retries; }

public slots:
    void launch(VersionChecker::Project compatProject = Project_None,
                const Version &compatVersion = Version(), bool ignoreMilestones = false);
    void abort();

signals:
    void finished(bool newVersionAvailable, Version version, QList<VersionChecker::UpdateFile> files,
                  QString log, QStringList warningMessages);
    void failed(QNetworkReply::NetworkError error, QString errorStr);

private slots:
    void checkVersion();
    void errorMessage(QNetworkReply::NetworkError error);

private:
    // What a versions answer says, read away from the window's thread.
    struct Reading
    {
        bool readable = false;
        // Why it is not, for the user.
        QString informative;
        bool newVersionAvailable = false;
        Version best;
        QList<UpdateFile> files;
        QString log;
        QStringList warnings;
    };
    static Reading readReleases(const QByteArray &body, const Version &localVersion);

    void send(const QNetworkRequest &request);
    void unreadable(const QString &informativeText);
    // A cancel heard while no request was pending (a rate-limit wait, the reading of the answer)
    // ends the check now: true when it did.
    bool endedByCancel();

    QNetworkReply *m_reply = nullptr;
    Project m_project;
    QString m_projectName;
    AuthorizationLevel m_authorizationLevel = Authorization_All;
    Version m_localVersion;
    // -1 when the instrument's serial number has no numeric tail: the query then has none.
    int m_serialNumber = 0;

    int m_maxRateLimitRetries = 5;
    int m_rateLimitRetries = 0;
    bool m_canceled = false;
    // The answer is being read; a check launched since makes its end go unheard.
    bool m_reading = false;
    quint64 m_generation = 0;
    QEventLoop *m_waitLoop = nullptr;
};

QDebug operator<<(QDebug dbg, const VersionChecker::UpdateFilePart &part);
QDebug operator<<(QDebug dbg, const VersionChecker::UpdateFile &file);

Q_DECLARE_METATYPE(VersionChecker::UpdateFilePart)
Q_DECLARE_METATYPE(VersionChecker::UpdateFile)
