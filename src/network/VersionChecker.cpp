/*
 * Asks the web service which releases exist for a project and works out which files to fetch, the
 * change log and the warnings. launch builds the query from the local version, serial number and
 * authorization level, so these are set before it; send puts the request out, also for repeats
 * after a rate limit. A good answer goes through checkVersion to readReleases on another thread
 * and ends in finished, as does an answer that cannot be read, after a message box. Network
 * failures and cancels end in failed. abort, the rate-limit wait and the reading share m_reply,
 * m_waitLoop, m_reading and m_canceled, which tell where a check stands.
 */
#include "VersionChecker.h"

#include "JsonApiDocument.h"
#include "KyAnswerReader.h"
#include "KyLogMask.h"
#include "KyLogging.h"
#include "KyReplyLimits.h"
#include "KyServerConfig.h"
#include "MessageDialog.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMap>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>
#include <QTextDocument>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace {
// Created on first use by managerInstance and shared by every checker; it has no parent, so no
// checker's end takes it away from the others.
QNetworkAccessManager *s_manager = nullptr;

// What the log needs from one release, kept by version until all of them are read. The texts are
// held as the server wrote them and escaped when the log is built.
struct Release
{
    QString changelog;
    QString authorization;
    QString warningTitle;
    QString warningText;
};

QString unexpectedResultText()
{
    // A free function has no tr of its own; going through VersionChecker keeps the text in that
    // class's translation context.
    return VersionChecker::tr(
        "The server returned an unexpected result. Please try again. If the problem remains, "
        "please contact support.");
}

// The file type the server marks a file with; false when the file is to be dropped.
bool fileTypeOf(const QStringList &texts, VersionChecker::FileType *type)
{
    // The order of this table decides, not the order of the server's texts: the first entry found
    // among them wins. A file marked both Firmware and SoftwareInstaller meets the -1 entry first
    // and is dropped without a warning, while one marked SoftwareUpdater and SoftwareInstaller is
    // kept as an updater. On false, *type is left untouched.
    static const QList<QPair<QString, int>> order{
        {QStringLiteral("SoftwareUpdater"), VersionChecker::SoftwareUpdater},
        {QStringLiteral("SoftwareInstaller"), -1},
        {QStringLiteral("Firmware"), VersionChecker::Firmware},
        {QStringLiteral("Keyboard"), VersionChecker::Keyboard},
        {QStringLiteral("Dsp"), VersionChecker::Dsp},
        {QStringLiteral("FlashExternalDsp"), VersionChecker::FlashExternalDsp},
        {QStringLiteral("Soundbank"), VersionChecker::Soundbank},
        {QStringLiteral("LeftInstrumentMapping"), VersionChecker::LeftInstrumentMapping},
        {QStringLiteral("RightInstrumentMapping"), VersionChecker::RightInstrumentMapping},
        {QStringLiteral("KysoundFile"), VersionChecker::KysoundFile},
        {QStringLiteral("KygameFile"), VersionChecker::KygameFile},
        {QStringLiteral("KygameMusicFile"), VersionChecker::KygameMusicFile},
        {QStringLiteral("KygameSoundFile"), VersionChecker::KygameSoundFile}};
    for (const auto &entry : order) {
        if (texts.contains(entry.first)) {
            if (entry.second < 0)
                return false;
            *type = VersionChecker::FileType(entry.second);
            return true;
        }
    }
    qCWarning(LOG_CAT_NETWORK) << "Unhandled file types found:" << texts;
    return false;
}

// Compares field by field, suffix included. It marks the installed release in the log and lets the
// game sounds of one release gather in the result.
bool sameVersion(const Version &a, const Version &b)
{
    return a.major == b.major && a.minor == b.minor && a.patch == b.patch && a.suffix == b.suffix;
}

QString osName()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("MacOS");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#else
    return QStringLiteral("Linux");
#endif
}

// On macOS the number is Qt's own integer for the system version, not a dotted text; elsewhere it
// is the product version text Qt reports.
QString osVersion()
{
#if defined(Q_OS_MACOS)
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QString::number(int(QSysInfo::MacintoshVersion));
    QT_WARNING_POP
#else
    return QSysInfo::productVersion();
#endif
}

QString architecture()
{
    const QString cpu = QSysInfo::currentCpuArchitecture();
    // Only the x86_64 name is translated; any other, such as arm64, is sent as Qt gives it.
    return cpu == QLatin1String("x86_64") ? QStringLiteral("x64") : cpu;
}
} // namespace

VersionChecker::VersionChecker(Project project, const QString &projectName, QObject *parent)
    : QObject(parent)
    , m_project(project)
    , m_projectName(projectName)
{}

VersionChecker::~VersionChecker()
{
    // A rate-limit wait runs a nested loop inside errorMessage. Quitting it lets that call return,
    // where its guarded pointer shows that the checker is gone.
    if (m_waitLoop)
        m_waitLoop->quit();
    if (m_reply) {
        // abort emits errorOccurred and finished at once, which would run this object's slots
        // during its destruction, so the connections are cut first. Those slots normally release
        // the reply, hence the explicit deleteLater.
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

// The manager belongs to the thread of the first caller, so later calls have to come from that
// same thread.
QNetworkAccessManager *VersionChecker::managerInstance()
{
    if (!s_manager)
        s_manager = new QNetworkAccessManager();
    return s_manager;
}

QString VersionChecker::projectToString(Project project)
{
    switch (project) {
    case Project_KyRareziv:
        return QStringLiteral("di-zorurev");
    case Project_KyZidur:
        return QStringLiteral("di-radud");
    case Project_KyZidurSoundbank:
        return QStringLiteral("di-radud Soundbank");
    case Project_KyZidurS:
        return QStringLiteral("di-ridev I");
    case Project_KyZidurSSoundbank:
        return QStringLiteral("di-ridev I Soundbank");
    default:
        return QString();
    }
}

// A level without a case of its own becomes "all", the same word readReleases looks for when it
// decides whether a release needs a label in the log.
QString VersionChecker::authToString(AuthorizationLevel level)
{
    switch (level) {
    case Authorization_EarlyAccess:
        return QStringLiteral("earlyaccess");
    case Authorization_Beta:
        return QStringLiteral("beta");
    case Authorization_Temp:
        return QStringLiteral("temp");
    case Authorization_Test:
        return QStringLiteral("test");
    case Authorization_Dev:
        return QStringLiteral("dev");
    default:
        return QStringLiteral("all");
    }
}

VersionChecker::AuthorizationLevel VersionChecker::roleToAuth(KyProfile::Role role)
{
    // Switching on the int lets a value outside the enum reach the default, where it is logged and
    // given the level open to everybody rather than a wider one.
    switch (int(role)) {
    case KyProfile::None:
    case KyProfile::Default:
        return Authorization_All;
    case KyProfile::EarlyAccess:
        return Authorization_EarlyAccess;
    case KyProfile::Beta:
        return Authorization_Beta;
    case KyProfile::Temp:
        return Authorization_Temp;
    case KyProfile::Test:
        return Authorization_Test;
    case KyProfile::Dev:
        return Authorization_Dev;
    default:
        qCCritical(LOG_CAT_UPDATE) << "Unknown role" << role;
        return Authorization_All;
    }
}

// Returns 1 for .deb and 2 for .rpm. The installed tools decide if exactly one is there; otherwise
// the stored choice does, and without one the user is asked. With dpkg alone the result is 1,
// whatever the settings hold.
int VersionChecker::linuxUpdateFileFormat()
{
    const auto present = [](const QString &tool) {
        QProcess which;
        which.setStandardOutputFile(QProcess::nullDevice());
        which.setStandardErrorFile(QProcess::nullDevice());
        which.start(QStringLiteral("which"), {tool});
        // A tool counts as present only if "which" ended normally with code 0. If it cannot be
        // started or takes over ten seconds, the tool counts as missing. The call blocks its
        // thread meanwhile.
        return which.waitForFinished(10000) && which.exitStatus() == QProcess::NormalExit &&
               which.exitCode() == 0;
    };
    const bool hasRpm = present(QStringLiteral("rpm"));
    const bool hasDpkg = present(QStringLiteral("dpkg"));
    if (hasRpm != hasDpkg)
        return hasDpkg ? 1 : 2;
    QSettings settings;
    const QString stored = settings.value(QStringLiteral("linuxUpdateFileFormat")).toString();
    if (stored == QLatin1String(".deb"))
        return 1;
    if (stored == QLatin1String(".rpm"))
        return 2;

    // Without a window to ask in, .deb is used but not stored, so a later call can still ask.
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    if (!modal)
        return 1;
    modal->setTitle(hasRpm ? tr("Both dpkg and rpm have been found on your system.")
                           : tr("We can't find dpkg or rpm on your system."));
    modal->setOneBodyData(QStringLiteral("text"),
                          tr("Which format do you want to use to install di-zorurev's updates?"));
    modal->setButtons({tr(".deb"), tr(".rpm")});
    modal->setDefaultButton(-1);
    modal->setDeleteAfterClose(true);
    modal->setCloseOnButtonClicked(true);
    modal->popup();
    // 0 stands for the first button, .deb; any other result counts as .rpm. The choice is stored,
    // so the question is not put again while it stands. The window deletes itself after closing
    // and must not be used past this line.
    const bool deb = modal->exec() == 0;
    settings.setValue(QStringLiteral("linuxUpdateFileFormat"),
                      deb ? QStringLiteral(".deb") : QStringLiteral(".rpm"));
    return deb ? 1 : 2;
}

// The value serves twice: it goes into the query, and the answer is compared with it when it
// arrives. Set it before launch.
void VersionChecker::setLocalVersion(const Version &version)
{
    qCDebug(LOG_CAT_UPDATE) << "local version" << version;
    m_localVersion = version;
}

void VersionChecker::setSerialNumber(const QString &serialNumber)
{
    qCDebug(LOG_CAT_UPDATE) << "serial number" << serialNumber;
    int digits = 0;
    // These widths must match the padding in launch. For Project_KyZidur, "AB00012345" has the
    // tail "00012345", is kept as 12345, and is padded back to eight digits in the query.
    if (m_project == Project_KyZidur)
        digits = 8;
    else if (m_project == Project_KyZidurS)
        digits = 7;
    if (digits == 0) {
        qCCritical(LOG_CAT_UPDATE) << "Serial number conversion to int failed :" << serialNumber;
        return;
    }
    // Only a tail of decimal digits has a numeric form for the query; any other serial (a
    // simulated instrument's, or one with letters at its end) is left out of it rather than sent
    // as zeros, which would name another instrument.
    const QString tail = serialNumber.right(digits);
    // all_of is true for an empty range, so an empty tail is ruled out first. The explicit range
    // accepts ASCII digits only, where QChar::isDigit would also take those of other scripts.
    const bool numeric = !tail.isEmpty() && std::all_of(tail.cbegin(), tail.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (!numeric) {
        qCDebug(LOG_CAT_UPDATE) << "Serial number without a numeric tail, not sent :" << serialNumber;
        // launch sends a serial only from 0 upwards, so -1 also wipes out the one set earlier for
        // another instrument.
        m_serialNumber = -1;
        return;
    }
    // At most eight digits get here, so the largest value, 99999999, fits an int.
    m_serialNumber = tail.toInt();
}

// Starts a check and returns at once; the outcome comes through finished or failed. The
// compatibility pair is sent only if a project is named and its version is valid, since one has no
// meaning without the other.
void VersionChecker::launch(Project compatProject, const Version &compatVersion, bool ignoreMilestones)
{
    qCDebug(LOG_CAT_UPDATE) << "launch version check of" << m_projectName;
    // An answer still being read for an earlier launch carries the old number, so its result is
    // discarded on arrival instead of being reported as this check's.
    ++m_generation;
    m_reading = false;
    m_canceled = false;
    m_rateLimitRetries = 0;

    // Every value is percent-encoded, so a project name cannot add or change a parameter.
    QList<QPair<QString, QString>> items{
        {QStringLiteral("project"), m_projectName},
        {QStringLiteral("auth"), authToString(m_authorizationLevel)},
        {QStringLiteral("version"), m_localVersion.toString()},
        {QStringLiteral("ignoreMilestones"), ignoreMilestones ? QStringLiteral("1") : QStringLiteral("0")}};
    if (m_project == Project_KyRareziv) {
        items << qMakePair(QStringLiteral("os"), osVersion())
              << qMakePair(QStringLiteral("os_name"), osName())
              << qMakePair(QStringLiteral("arch"), architecture());
    }
    if (m_serialNumber >= 0 && (m_project == Project_KyZidurS || m_project == Project_KyZidur)) {
        // The number lost its leading zeros in toInt; the padding restores them, so 42 goes out as
        // "0000042" for Project_KyZidurS and "00000042" for Project_KyZidur.
        const int width = m_project == Project_KyZidurS ? 7 : 8;
        items << qMakePair(QStringLiteral("serial_number"),
                           QStringLiteral("%1").arg(m_serialNumber, width, 10, QLatin1Char('0')));
    }
    if (compatProject != Project_None && compatVersion.isValid()) {
        items << qMakePair(QStringLiteral("compat_project"), projectToString(compatProject))
              << qMakePair(QStringLiteral("compat_version"), compatVersion.toString());
    }
    items << qMakePair(QStringLiteral("lang"), KyServerConfig::localeName());

    QUrlQuery query;
    // The encoded form is pure ASCII, so fromLatin1 loses nothing: "di-ridev I" becomes
    // "di-ridev%20I", and an ampersand would become "%26".
    for (const auto &item : qAsConst(items))
        query.addQueryItem(item.first, QString::fromLatin1(QUrl::toPercentEncoding(item.second)));
    QUrl url = KyServerConfig::apiUrl(QStringLiteral("json/versions"));
    url.setQuery(query);
    qCDebug(LOG_CAT_UPDATE) << "Update url :" << KyLogMask::url(url);
    QNetworkRequest request(url);
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    send(request);
}

// On a failure both signals fire, errorOccurred first: errorMessage reports it, and checkVersion
// then passes over any reply that has an error. m_reply has to name the newest request, since
// abort acts on it.
void VersionChecker::send(const QNetworkRequest &request)
{
    m_reply = managerInstance()->get(request);
    KyReplyLimits::watch(m_reply, KyReplyLimits::Answer_VersionList);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &VersionChecker::errorMessage);
    connect(m_reply, &QNetworkReply::finished, this, &VersionChecker::checkVersion);
}

// A check is in one of three stages, and each is stopped in its own way: reading sets a flag,
// waiting sets the flag and ends the loop, and a request in flight is aborted, which makes
// errorMessage report the cancel. With no check running, nothing happens.
void VersionChecker::abort()
{
    if (m_reading) {
        // Heard while the answer is read: the check ends as cancelled once it is.
        m_canceled = true;
        return;
    }
    if (m_waitLoop) {
        // Heard during a rate-limit wait: the request is not sent again.
        m_canceled = true;
        m_waitLoop->quit();
        return;
    }
    if (m_reply)
        m_reply->abort();
}

// Clears the flag as it reports, so a cancel is announced once. True tells the caller that the
// check is over and that it must not emit an outcome of its own.
bool VersionChecker::endedByCancel()
{
    if (!m_canceled)
        return false;
    m_canceled = false;
    emit failed(QNetworkReply::OperationCanceledError, tr("Checking canceled."));
    return true;
}

// The box tells the user what went wrong, while listeners get finished without a new version, not
// failed. They cannot tell this case from an up-to-date installation by the first argument alone.
void VersionChecker::unreadable(const QString &informativeText)
{
    MessageDialog::critical(tr("Version check failed"), tr("Version check failed"), informativeText,
                            QString());
    emit finished(false, Version(), {}, QString(), {});
}

void VersionChecker::checkVersion()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    qCDebug(LOG_CAT_UPDATE) << "checkVersion";
    if (!reply)
        return;
    // A newer request may already be in m_reply, so it is cleared only if it still names this
    // reply.
    if (reply == m_reply)
        m_reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        return;
    qCDebug(LOG_CAT_UPDATE).noquote() << "reply headers:" << KyLogMask::headers(reply->rawHeaderPairs());

    // Read and walked away from the window's thread, which goes on meanwhile; a cancel heard
    // then ends the check as cancelled.
    m_reading = true;
    // Copied, so that the reading on the other thread uses no member of this object.
    const Version local = m_localVersion;
    const quint64 generation = m_generation;
    KyAnswerReader::read<Reading>(
        this, reply->readAll(), [local](const QByteArray &body) { return readReleases(body, local); },
        [this, generation](Reading reading) {
            // This test comes before m_reading is touched: after another launch the flags belong
            // to the newer check, and a late answer must not reset them.
            if (generation != m_generation)
                return;
            m_reading = false;
            if (endedByCancel())
                return;
            if (!reading.readable) {
                unreadable(reading.informative);
                return;
            }
            emit finished(reading.newVersionAvailable, reading.best, reading.files, reading.log,
                          reading.warnings);
        });
}

// Works from its arguments alone, which lets it run on another thread. It merges all releases into
// one list of the newest file of each type, then builds the log and warnings. The releases may
// come in any order, as each step compares versions.
VersionChecker::Reading VersionChecker::readReleases(const QByteArray &body, const Version &localVersion)
{
    // Everything gathered so far is dropped, so a single malformed release, file or part refuses
    // the whole answer.
    const auto refuse = [](const QString &informativeText) {
        Reading refused;
        refused.informative = informativeText;
        return refused;
    };
    // Starting from the local version means that only a strictly newer release counts as an
    // update; if the server lists nothing newer, best stays the local one.
    Version best = localVersion;
    bool newVersionAvailable = false;
    QMap<Version, Release> releases;
    QList<UpdateFile> result;
    QString log;
    QStringList warnings;

    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCCritical(LOG_CAT_UPDATE) << "error parsing json:" << parseError.errorString();
        return refuse(
            tr("The server returned an unexpected response. Please verify your internet connexion."));
    }
    // A large answer is logged in short: its size, shape and first releases.
    qCDebug(LOG_CAT_UPDATE).noquote() << KyLogMask::answer(json);
    const JsonApiDocument document(json);
    if (document.isNull()) {
        qCCritical(LOG_CAT_NETWORK).noquote() << "unable to parse json result:" << KyLogMask::answer(json);
        return refuse(
            tr("The server returned an unexpected response. Please verify your internet connexion."));
    }
    if (document.isError()) {
        qCCritical(LOG_CAT_NETWORK) << "result:" << document.errorStr();
        // The box reads markup in its text; the server's words are shown as written.
        return refuse(Qt::convertFromPlainText(tr("Server error: %1").arg(document.errorStr())));
    }
    const QList<JsonApiResourceObject> data = document.primaryData();
    for (const JsonApiResourceObject &resource : data) {
        if (resource.isNull()) {
            return refuse(
                tr("The server returned an unexpected response. Please verify your internet connexion."));
        }
        const QJsonObject attributes = resource.attributes();
        const Version version(attributes.value(QLatin1String("major")).toInt(),
                              attributes.value(QLatin1String("minor")).toInt(),
                              attributes.value(QLatin1String("patch")).toInt(),
                              attributes.value(QLatin1String("suffix")).toString());
        Release release;
        release.changelog = attributes.value(QLatin1String("changelog")).toString();
        release.authorization = attributes.value(QLatin1String("authorization")).toString();
        const QJsonValue warning = attributes.value(QLatin1String("warning"));
        if (warning.isObject()) {
            release.warningTitle = warning.toObject().value(QLatin1String("title")).toString();
            release.warningText = warning.toObject().value(QLatin1String("text")).toString();
        }

        // Keyed by type, so within one release a later file replaces an earlier one of the same
        // type. Game sounds are the exception: a release may bring several, and all are kept.
        QMap<int, UpdateFile> releaseFiles;
        QList<UpdateFile> releaseGameSounds;
        const QJsonArray files = attributes.value(QLatin1String("update_files")).toArray();
        for (const QJsonValue &fileValue : files) {
            if (!fileValue.isObject()) {
                return refuse(tr("Not an object"));
            }
            const QJsonObject fileObject = fileValue.toObject();
            UpdateFile file;
            file.id = fileObject.value(QLatin1String("id")).toInt();
            file.hash = fileObject.value(QLatin1String("hash")).toString();
            file.size = fileObject.value(QLatin1String("size")).toInt();
            QStringList typeTexts;
            for (const QJsonValue &text : fileObject.value(QLatin1String("update_file_type")).toArray())
                typeTexts << text.toString();
            // Skipped before its parts are read, so malformed parts in a dropped file do not
            // refuse the answer.
            if (!fileTypeOf(typeTexts, &file.type))
                continue;
            file.version = version;
            for (const QJsonValue &partValue :
                 fileObject.value(QLatin1String("update_file_parts")).toArray()) {
                if (!partValue.isObject()) {
                    return refuse(tr("Not an object"));
                }
                const QJsonObject partObject = partValue.toObject();
                UpdateFilePart part;
                part.size = partObject.value(QLatin1String("size")).toInt();
                part.minRange = partObject.value(QLatin1String("min_range")).toInt();
                part.maxRange = partObject.value(QLatin1String("max_range")).toInt();
                part.hash = partObject.value(QLatin1String("hash")).toString();
                file.parts << part;
            }
            if (file.type == KygameSoundFile)
                releaseGameSounds << file;
            else
                releaseFiles.insert(file.type, file);
        }
        QList<UpdateFile> ownFiles = releaseFiles.values();
        ownFiles << releaseGameSounds;
        // A release with no usable file, for instance just a SoftwareInstaller, is left out of the
        // log and cannot become best.
        if (ownFiles.isEmpty())
            continue;
        releases.insert(version, release);

        // Keeps the newest file of each type across releases. If 1.2.0 brings Firmware and Dsp and
        // 1.3.0 only Firmware, the result holds Firmware 1.3.0 and Dsp 1.2.0. The local version
        // plays no part here, and at equal versions the file already held stays.
        for (const UpdateFile &file : qAsConst(ownFiles)) {
            int existing = -1;
            for (int i = 0; i < result.size(); ++i) {
                if (result.at(i).type == file.type) {
                    existing = i;
                    break;
                }
            }
            if (existing < 0) {
                result << file;
            } else if (result.at(existing).version < file.version) {
                // The sounds held share one version, so the first newer one removes them all and
                // the rest of its release is appended below. With three sounds from 1.2.0 and two
                // from 1.3.0, the two remain. Going backwards keeps removeAt from shifting entries
                // not yet visited.
                if (file.type == KygameSoundFile) {
                    for (int i = result.size() - 1; i >= 0; --i) {
                        if (result.at(i).type == KygameSoundFile)
                            result.removeAt(i);
                    }
                    result << file;
                } else {
                    result[existing] = file;
                }
            } else if (file.type == KygameSoundFile &&
                       sameVersion(result.at(existing).version, file.version)) {
                result << file;
            }
        }
        if (best < version) {
            best = version;
            newVersionAvailable = true;
        }
    }

    // The server's texts go into rich text: escaped, their line breaks kept.
    for (auto it = releases.constEnd(); it != releases.constBegin();) {
        // The map sorts versions upwards, so walking back from its end puts the newest first:
        // 1.2.0, 1.1.0, 1.0.0. The step comes before the use because constEnd lies past the last
        // entry.
        --it;
        const bool current = sameVersion(it.key(), localVersion);
        log += QStringLiteral("<h4>") + tr("Version %1").arg(it.key().toString());
        if (current)
            log += tr(" (current)");
        if (it.value().authorization != QLatin1String("all"))
            log += tr(" <span style=\"color:grey;\"><i>(%1)</i></span>")
                       .arg(it.value().authorization.toHtmlEscaped());
        log += QStringLiteral("</h4>");
        // Escaping comes before the line breaks are replaced, otherwise the inserted tags would be
        // escaped too. "a<b", a line feed and "c" become "a&lt;b<br/>c".
        log +=
            QStringLiteral("<p style=\"font-size:12px; margin-left:15px;\">%1</p>")
                .arg(it.value().changelog.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br/>")));
        // A warning needs both a title and a text. As the walk goes from newest to oldest,
        // prepending leaves the list oldest first. Passing both texts in one arg call keeps a "%2"
        // inside the title from being taken for a placeholder.
        if (!current && !it.value().warningTitle.isEmpty() && !it.value().warningText.isEmpty()) {
            warnings.prepend(QStringLiteral("<h3 style=\"color:red\">%1</h3><p>%2</p>")
                                 .arg(it.value().warningTitle.toHtmlEscaped(),
                                      it.value().warningText.toHtmlEscaped().replace(
                                          QLatin1Char('\n'), QLatin1String("<br/>"))));
        }
    }
    Reading reading;
    reading.readable = true;
    reading.newVersionAvailable = newVersionAvailable;
    reading.best = best;
    reading.files = result;
    reading.log = log;
    reading.warnings = warnings;
    return reading;
}

// Turns a failed reply into one failed signal with a text for the user, or waits and sends the
// request again if the server limits the rate. The tests go from the most specific cause to the
// most general, so their order matters.
void VersionChecker::errorMessage(QNetworkReply::NetworkError error)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    qCDebug(LOG_CAT_UPDATE) << error << reply->errorString();
    if (reply == m_reply)
        m_reply = nullptr;
    reply->deleteLater();

    // Checked ahead of the cancel test, so a reply that broke a limit is reported with that cause
    // even if its error code says cancelled.
    if (const KyReplyLimits::Breach breach = KyReplyLimits::breachOf(reply)) {
        emit failed(KyReplyLimits::errorOf(breach), KyReplyLimits::failureText(reply));
        return;
    }
    if (error == QNetworkReply::OperationCanceledError) {
        emit failed(error, tr("Checking canceled."));
        return;
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status means that an HTTP answer arrived, whose body may explain the refusal; without one,
    // the failure lies in the connection itself.
    if (statusAttribute.isValid()) {
        const int status = statusAttribute.toInt();
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        const QByteArray body = reply->readAll();
        const bool rateLimited = status == 429 && reply->hasRawHeader("X-RateLimit-Limit") &&
                                 reply->hasRawHeader("X-RateLimit-Remaining") &&
                                 reply->hasRawHeader("Retry-After");
        if (!body.isEmpty() && rateLimited && m_rateLimitRetries < m_maxRateLimitRetries) {
            // Never sooner than a second, later each time, and never without end.
            ++m_rateLimitRetries;
            // A Retry-After that is not a plain number, such as a date, reads as 0 and leaves the
            // delay to the backoff, which doubles from 1 s up to 64 s. On the third retry, "2"
            // gives max(2000, 4000) = 4000 ms, while "30" gives 30000 ms. The delay is capped at
            // one hour.
            const qint64 announced = qMax(0LL, reply->rawHeader("Retry-After").trimmed().toLongLong());
            const qint64 backoff = 1000LL << qMin(m_rateLimitRetries - 1, 6);
            const int delay = int(qMin<qint64>(qMax(announced * 1000, backoff), 3600 * 1000));
            qCDebug(LOG_CAT_UPDATE) << "rate limited, waiting" << delay << "ms";
            const QNetworkRequest request = reply->request();
            // Events go on being handled in the nested loop, so this object may be deleted during
            // the wait. The pointer must be tested before any member is used again, m_waitLoop
            // included. The request is copied beforehand because the retry needs it after the
            // wait.
            QPointer<VersionChecker> self(this);
            QEventLoop loop;
            m_waitLoop = &loop;
            QTimer::singleShot(delay, Qt::PreciseTimer, &loop, &QEventLoop::quit);
            loop.exec();
            if (!self)
                return;
            m_waitLoop = nullptr;
            if (endedByCancel())
                return;
            send(request);
            return;
        }
        if (!body.isEmpty()) {
            QJsonParseError parseError;
            const QJsonDocument json = QJsonDocument::fromJson(body, &parseError);
            qCDebug(LOG_CAT_NETWORK).noquote() << KyLogMask::answer(json, body.size());
            if (parseError.error != QJsonParseError::NoError) {
                qCCritical(LOG_CAT_NETWORK) << "error parsing json:" << parseError.errorString();
                emit failed(error, unexpectedResultText());
                return;
            }
            const JsonApiDocument document(json);
            // A body that is valid JSON but not an error document explains nothing, so the general
            // text is shown in its place.
            if (document.isNull() || !document.isError()) {
                qCCritical(LOG_CAT_NETWORK).noquote()
                    << "error parsing json:" << KyLogMask::answer(json, body.size());
                emit failed(error, unexpectedResultText());
                return;
            }
            emit failed(error, tr("Version check failed: %1").arg(document.errorStr()));
            return;
        }
        emit failed(error,
                    tr("Problem with network (%1: %2). Verify your connection. If the problem remains, "
                       "please contact support.")
                        .arg(QString::number(status), reason));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qCCritical(LOG_CAT_UPDATE) << reply->errorString();
        emit failed(error,
                    tr("Problem with network (%1). Verify your connection. If the problem remains, please "
                       "contact support.")
                        .arg(reply->errorString()));
        return;
    }
    emit failed(error,
                tr("Problem with network. Verify your connection. If the problem remains, please contact "
                   "support."));
}

QDebug operator<<(QDebug dbg, const VersionChecker::UpdateFilePart &part)
{
    // The saver puts the caller's spacing back at the end, so nospace here does not leak into the
    // rest of the log line.
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "UpdateFilePart("
                  << "hash:" << part.hash << ", size:" << part.size << ", minRange:" << part.minRange
                  << ", maxRange:" << part.maxRange << ")";
    return dbg;
}

QDebug operator<<(QDebug dbg, const VersionChecker::UpdateFile &file)
{
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "UpdateFile("
                  << "id:" << file.id << ", hash:" << file.hash << ", type:" << int(file.type)
                  << ", version:" << file.version;
    // The nested printers restore their own spacing; keep ours between them.
    dbg.nospace() << ", size:" << file.size << ", parts:" << file.parts;
    dbg.nospace() << ")";
    return dbg;
}
