/*
 * Finds the va-rezes for which the server has a newer version than the library and passes their
 * downloaded releases to the database. checkUpdates notes the stored versions in m_versions, the
 * base class fetches the list that takeProjects puts in m_projects, and takeUpProject compares the
 * two for each step of the walk. A finished download goes through readRelease, which sends
 * updateReady only for a release that reads and carries the expected id.
 */
#include "KyGamesUpdateHandler.h"

#include "KyGameMetadata.h"
#include "KyLogging.h"
#include "KyMusicMetadata.h"
#include "ThreadLocal.h"
#include "UpdateHandler.h"

#include <QJsonObject>

KyGamesUpdateHandler::KyGamesUpdateHandler(QObject *parent)
    : KyContentUpdateChecker(QStringLiteral("kygame"), parent)
{
    // A queued connection can carry an argument only if its type is registered with the
    // meta-object system.
    qRegisterMetaType<KyGamePtr>("KyGamePtr");
    qRegisterMetaType<QList<KySoundPtr>>("QList<KySoundPtr>");
    ThreadLocal *database = ThreadLocal::getInstance();
    // With `database` as the context object, the lambda runs in the thread that object lives in.
    // The change log, the fourth argument, is not stored.
    connect(this, &KyGamesUpdateHandler::updateReady, database,
            [database](KyGamePtr game, KyMusicPtr music, QList<KySoundPtr> sounds, QString) {
                database->updateGameFile(game, music, sounds);
            });
}

// The percentage counts the projects already passed: at position 1 of 4 it is 25, at position 4 it
// is 100, and fractions are cut off, so 1 of 3 gives 33. Outside a walk, before its first step or
// with an empty list, where the division would have no meaning, it is -1.
int KyGamesUpdateHandler::updateProgressValue() const
{
    if (state() != State_Updating || position() == -1 || m_projects.isEmpty())
        return -1;
    return int(double(position()) * 100.0 / double(m_projects.size()));
}

void KyGamesUpdateHandler::afterStateChange()
{
    // Leaving State_Updating turns the value back to -1 without any step of the walk, so the
    // change has to be announced here too.
    emit updateProgressValueChanged(updateProgressValue());
}

void KyGamesUpdateHandler::afterStep()
{
    emit updateProgressValueChanged(updateProgressValue());
}

void KyGamesUpdateHandler::checkUpdates(const QList<KyGameDisplayData> &games)
{
    // The list is captured by value because the lambda may run only after the current walk.
    // Clearing m_versions inside it, not before, leaves that walk the versions it is still
    // comparing with.
    whenIdle([this, games]() {
        m_versions.clear();
        for (const KyGameDisplayData &game : games) {
            qCDebug(LOG_CAT_UPDATE) << "stored va-reze" << game.gameId << game.version;
            m_versions.insert(game.gameId, game.version);
        }
        requestProjects();
    });
}

QString KyGamesUpdateHandler::failureText() const
{
    return tr("va-reze update check failed");
}

Notification::Category KyGamesUpdateHandler::failureCategory() const
{
    return Notification::World;
}

// Reads on the caller's thread and starts no walk; a check takes the way through takeProjects
// instead.
QList<KyGameProjectInfo> KyGamesUpdateHandler::parseProjects(const QByteArray &reply)
{
    return readAndNotify<KyGameProjectInfo>(reply, &KyGamesUpdateHandler::readProjects);
}

// All or nothing: a single faulty resource refuses the whole answer with an empty list. It runs
// away from the window's thread during a check, so it reports through `failure` and leaves the
// notification to its caller.
QList<KyGameProjectInfo> KyGamesUpdateHandler::readProjects(const QByteArray &reply, QString *failure)
{
    QList<JsonApiResourceObject> resources;
    if (!readDocument(reply, &resources, failure))
        return {};
    QList<KyGameProjectInfo> result;
    for (const JsonApiResourceObject &resource : qAsConst(resources)) {
        QString fault;
        QJsonValue offending;
        const QJsonObject attributes = resource.attributes();
        if (resource.isNull()) {
            fault = QStringLiteral("resource is null:");
        } else if (resource.type() != QLatin1String("kygame_projects")) {
            fault = QStringLiteral("resource type incorrect (should be 'kygame_projects'):");
            offending = resource.type();
        } else {
            // Presence is tested before the types, and the first fault found is the one logged;
            // the tests below are skipped once `fault` is set.
            for (const char *key : {"game_id", "name", "latest_version"}) {
                if (!attributes.contains(QLatin1String(key))) {
                    fault = QStringLiteral("attribute '%1' missing:").arg(QLatin1String(key));
                    offending = attributes;
                    break;
                }
            }
            // A number is required: a game_id sent as the string "12" is refused, not converted.
            if (fault.isEmpty() && !attributes.value(QLatin1String("game_id")).isDouble()) {
                fault = QStringLiteral("attribute 'game_id' not a number:");
                offending = attributes.value(QLatin1String("game_id"));
            } else if (fault.isEmpty() && !attributes.value(QLatin1String("name")).isString()) {
                fault = QStringLiteral("attribute 'name' not a string:");
                offending = attributes.value(QLatin1String("name"));
            } else if (fault.isEmpty() && !attributes.value(QLatin1String("latest_version")).isString()) {
                fault = QStringLiteral("attribute 'latest_version' not a string:");
                offending = attributes.value(QLatin1String("latest_version"));
            }
        }
        Version latest;
        // Only an attribute already known to be a string gets here; its text may still not be a
        // version, which `ok` tells.
        if (fault.isEmpty()) {
            bool ok = false;
            latest = Version::extractVersionFromStr(
                attributes.value(QLatin1String("latest_version")).toString(), &ok);
            if (!ok) {
                fault = QStringLiteral("attribute 'latest_version' format incorrect:");
                offending = attributes.value(QLatin1String("latest_version"));
            }
        }
        if (!fault.isEmpty()) {
            qCCritical(LOG_CAT_NETWORK).noquote() << fault << offending;
            *failure = unexpectedResponseText();
            return {};
        }
        KyGameProjectInfo info;
        // toInt gives the default for a number that is not whole, so 12.5 would become 0.
        info.gameId = attributes.value(QLatin1String("game_id")).toInt(0);
        info.name = attributes.value(QLatin1String("name")).toString();
        info.latestVersion = latest;
        result.append(info);
    }
    return result;
}

void KyGamesUpdateHandler::takeProjects(QByteArray body)
{
    readProjectsAway<KyGameProjectInfo>(std::move(body), &KyGamesUpdateHandler::readProjects,
                                        [this](const QList<KyGameProjectInfo> &projects) {
                                            // Runs back on the window's thread just before the
                                            // walk, which reads m_projects. A refused answer comes
                                            // as an empty list, so it replaces the former projects
                                            // and the signal is sent in that case too.
                                            m_projects = projects;
                                            emit kyGameProjectsReceived();
                                        });
}

bool KyGamesUpdateHandler::takeUpProject(int index)
{
    // A copy, since the lambda below outlives this call and m_projects may change.
    const KyGameProjectInfo project = m_projects.at(index);
    // A va-reze the library does not hold counts as version 0, so any release above that is
    // downloaded.
    const Version local = m_versions.value(project.gameId, Version(0));
    qCDebug(LOG_CAT_UPDATE) << "current=" << local << ", latest=" << project.latestVersion;
    // An equal or newer local version is left alone, and false lets the walk move on at once.
    if (!(local < project.latestVersion))
        return false;
    startRun(VersionChecker::Project_KyGame, project.name, local,
             [this, project](QList<VersionChecker::UpdateFile> files, Version, UpdateHandler *run) {
                 // The log is read while the run still exists; startRun has only scheduled its
                 // deletion.
                 readRelease(project, files, run->currentLogs());
             });
    return true;
}

// Collects the parts of one release before anything is sent, so a release dropped on the way
// leaves the library untouched. Returning early does not stop the walk: startRun takes the next
// step after this call in either case.
void KyGamesUpdateHandler::readRelease(const KyGameProjectInfo &project,
                                       const QList<VersionChecker::UpdateFile> &files, const QString &logs)
{
    KyGamePtr game;
    KyMusicPtr music;
    QList<KySoundPtr> sounds;
    for (const VersionChecker::UpdateFile &file : files) {
        switch (file.type) {
        case VersionChecker::KygameFile:
            game = KyGame::fromKyGameBinary(file.data);
            break;
        case VersionChecker::KygameMusicFile: {
            // Only ze-vorods from the release's own sound files are passed on; whatever fromBinary
            // puts in `bundled` is not.
            QVector<KySoundPtr> bundled;
            music = KyMusic::fromBinary(file.data, bundled);
            break;
        }
        case VersionChecker::KygameSoundFile: {
            KySoundPtr sound = KySound::fromBinary(file.data);
            if (!sound) {
                // The library stores a va-reze with every one of its sounds or not at all.
                qCCritical(LOG_CAT_UPDATE)
                    << "A ze-vorod of the va-reze" << project.name << "does not read: the release is dropped";
                return;
            }
            sounds.append(sound);
            break;
        }
        default:
            break;
        }
    }
    // Covers both a release without a va-reze file and one whose file does not read.
    if (!game) {
        qCWarning(LOG_CAT_UPDATE) << "No readable va-reze in the release of" << project.name;
        return;
    }
    const QSharedPointer<KyMusicMetadata> metadata = game->getMetadata();
    const QSharedPointer<KyGameMetadata> gameMetadata = metadata ? metadata->getGameMetadata() : nullptr;
    // Missing metadata gives -1, which differs from an id of 0 or more, so such a va-reze is
    // dropped by the same test as one with a wrong id.
    const int gameId = gameMetadata ? gameMetadata->getGameId() : -1;
    if (gameId != project.gameId) {
        // Stored under its own id, it would replace another va-reze of the library.
        qCCritical(LOG_CAT_UPDATE) << "The va-reze of" << project.name << "carries the game id" << gameId
                                   << "instead of" << project.gameId << ": the release is dropped";
        return;
    }
    emit updateReady(game, music, sounds, logs);
}
