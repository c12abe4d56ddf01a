/*
 * Compares the library's ze-vorods with the published list and downloads those that are missing or
 * older. checkUpdates stores the local versions and requests the list, takeProjects has it parsed
 * into m_projects, and takeUpProject then decides by index whether an entry needs a run. A
 * finished run reads the ze-vorod from the release, adds the slots and factory flags of its
 * project and emits updateReady. The base class does the requesting and the walking, so m_versions
 * and m_projects must both be set before takeUpProject is called.
 */
#include "KySoundsUpdateHandler.h"

#include "KyLogging.h"
#include "UpdateHandler.h"

#include <QJsonObject>

namespace {
// The first failed test of one attribute, or an empty text.
QString attributeFault(const QJsonObject &attributes)
{
    // Only these five are reported as missing. An absent slot or factory flag is caught by the
    // type test below, where its value is Undefined: without sound_default_slot_L the text is
    // "attribute 'sound_default_slot_L' not a number:".
    for (const char *key : {"sound_id", "name", "sound_type", "sound_category", "latest_version"}) {
        if (!attributes.contains(QLatin1String(key)))
            return QStringLiteral("attribute '%1' missing:").arg(QLatin1String(key));
    }
    const struct
    {
        const char *key;
        QJsonValue::Type type;
    } typed[] = {{"sound_id", QJsonValue::Double},
                 {"sound_default_slot_L", QJsonValue::Double},
                 {"sound_default_slot_S", QJsonValue::Double},
                 {"is_in_L_factory_sndbk", QJsonValue::Bool},
                 {"is_in_S_factory_sndbk", QJsonValue::Bool},
                 {"name", QJsonValue::String},
                 {"sound_type", QJsonValue::Double},
                 {"sound_category", QJsonValue::Double},
                 {"latest_version", QJsonValue::String}};
    for (const auto &entry : typed) {
        if (attributes.value(QLatin1String(entry.key)).type() != entry.type) {
            const char *kind = entry.type == QJsonValue::Double ? "number"
                               : entry.type == QJsonValue::Bool ? "boolean"
                                                                : "string";
            // The text ends in a colon because the caller logs the attributes right after it.
            return QStringLiteral("attribute '%1' not a %2:")
                .arg(QLatin1String(entry.key), QLatin1String(kind));
        }
    }
    return QString();
}
} // namespace

KySoundsUpdateHandler::KySoundsUpdateHandler(QObject *parent)
    : KyContentUpdateChecker(QStringLiteral("kysound"), parent)
{}

void KySoundsUpdateHandler::checkUpdates(const QMap<int, Version> &versions)
{
    m_requestedVersions = versions;
    // m_versions is replaced inside the callback and not here, because takeUpProject compares each
    // project of a walk against it.
    whenIdle([this, versions]() {
        qCDebug(LOG_CAT_UPDATE) << "official ze-vorods of the library:" << versions;
        m_versions = versions;
        requestProjects();
    });
}

QString KySoundsUpdateHandler::failureText() const
{
    return tr("ze-vorod update check failed");
}

Notification::Category KySoundsUpdateHandler::failureCategory() const
{
    return Notification::Sound;
}

QList<KySoundProjectInfo> KySoundsUpdateHandler::parseProjects(const QByteArray &reply)
{
    return readAndNotify<KySoundProjectInfo>(reply, &KySoundsUpdateHandler::readProjects);
}

// All or nothing: one bad entry rejects the whole reply, so a partial list is never returned.
// failure must not be null, as it is written without a test. An empty result is not a failure in
// itself, since a reply without resources gives one too.
QList<KySoundProjectInfo> KySoundsUpdateHandler::readProjects(const QByteArray &reply, QString *failure)
{
    QList<JsonApiResourceObject> resources;
    if (!readDocument(reply, &resources, failure))
        return {};
    QList<KySoundProjectInfo> result;
    for (const JsonApiResourceObject &resource : qAsConst(resources)) {
        if (resource.isNull()) {
            qCCritical(LOG_CAT_NETWORK) << "resource is null:";
            *failure = unexpectedResponseText();
            return {};
        }
        if (resource.type() != QLatin1String("kysound_projects")) {
            qCCritical(LOG_CAT_NETWORK)
                << "resource type incorrect (should be 'kysound_projects'):" << resource.type();
            *failure = unexpectedResponseText();
            return {};
        }
        const QJsonObject attributes = resource.attributes();
        const QString fault = attributeFault(attributes);
        if (!fault.isEmpty()) {
            qCCritical(LOG_CAT_NETWORK).noquote() << fault << attributes;
            *failure = unexpectedResponseText();
            return {};
        }
        bool ok = false;
        const QString versionText = attributes.value(QLatin1String("latest_version")).toString();
        const Version latest = Version::extractVersionFromStr(versionText, &ok);
        if (!ok) {
            qCCritical(LOG_CAT_NETWORK) << "attribute 'latest_version' format incorrect:" << versionText;
            *failure = unexpectedResponseText();
            return {};
        }
        KySoundProjectInfo info;
        // The types were checked above, so the defaults of these conversions matter only for
        // numbers: one that is not whole, or does not fit an int, reads as 0.
        info.soundId = attributes.value(QLatin1String("sound_id")).toInt();
        info.defaultSlotL = attributes.value(QLatin1String("sound_default_slot_L")).toInt();
        info.defaultSlotS = attributes.value(QLatin1String("sound_default_slot_S")).toInt();
        info.isInLFactorySndbk = attributes.value(QLatin1String("is_in_L_factory_sndbk")).toBool();
        info.isInSFactorySndbk = attributes.value(QLatin1String("is_in_S_factory_sndbk")).toBool();
        info.name = attributes.value(QLatin1String("name")).toString();
        info.soundType = attributes.value(QLatin1String("sound_type")).toInt();
        info.soundCategory = attributes.value(QLatin1String("sound_category")).toInt();
        info.latestVersion = latest;
        result.append(info);
    }
    return result;
}

void KySoundsUpdateHandler::takeProjects(QByteArray body)
{
    // readProjects is static and touches no member, so it can run apart from this object; the
    // result reaches m_projects only through the callback.
    readProjectsAway<KySoundProjectInfo>(std::move(body), &KySoundsUpdateHandler::readProjects,
                                         [this](const QList<KySoundProjectInfo> &projects) {
                                             // Stored before the signal, so that a receiver asking
                                             // for the projects finds the new list.
                                             m_projects = projects;
                                             emit kySoundProjectsReceived();
                                         });
}

// The index must lie within m_projects, since at() does not accept any other.
bool KySoundsUpdateHandler::takeUpProject(int index)
{
    const KySoundProjectInfo project = m_projects.at(index);
    // A ze-vorod the library lacks counts as version 0, so any higher published version makes it
    // due for download.
    const Version local = m_versions.value(project.soundId, Version(0));
    qCDebug(LOG_CAT_UPDATE) << "current=" << local << ", latest=" << project.latestVersion;
    // Equal versions need no run, and neither does a local one newer than the published one: local
    // 1.3 against latest 1.2 returns false.
    if (!(local < project.latestVersion))
        return false;
    // The run keeps its own project: a later list cannot give its sound another project's slots.
    startRun(VersionChecker::Project_KySound, project.name, local,
             [this, project](QList<VersionChecker::UpdateFile> files, Version, UpdateHandler *run) {
                 const VersionChecker::UpdateFile *soundFile = nullptr;
                 for (const VersionChecker::UpdateFile &file : qAsConst(files)) {
                     // The first file of this type is taken; further ones in the same release are
                     // ignored.
                     if (file.type == VersionChecker::KysoundFile) {
                         soundFile = &file;
                         break;
                     }
                 }
                 // Here and below, a release that cannot be used is only logged: updateReady is
                 // not emitted, so its receivers never get a null sound.
                 if (!soundFile) {
                     qCWarning(LOG_CAT_UPDATE) << "No ze-vorod file in the release of" << project.name;
                     return;
                 }
                 KySoundPtr sound = KySound::fromBinary(soundFile->data);
                 if (!sound) {
                     qCCritical(LOG_CAT_UPDATE) << "The ze-vorod of" << project.name << "does not read";
                     return;
                 }
                 // These four values come from the project list and replace whatever the binary
                 // gave, so they must be set before the sound is handed on.
                 sound->setDefaultSlotL(project.defaultSlotL);
                 sound->setDefaultSlotS(project.defaultSlotS);
                 sound->setIsInLFactorySndbk(project.isInLFactorySndbk);
                 sound->setIsInSFactorySndbk(project.isInSFactorySndbk);
                 emit updateReady(sound, run->currentLogs());
             });
    // True means that a run was started, not that its release will yield a ze-vorod.
    return true;
}
