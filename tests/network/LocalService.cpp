#include "LocalService.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>

namespace {

// Tests that talk to the service download through the program, which keeps its downloads in the
// user's cache folder (or the temporary folder when that is refused): each test process gets a
// temporary folder and a cache folder of its own, removed when the process ends, so that no run
// leaves files in the shared ones and parallel runs never share a download.
void useOwnTemporaryFolder()
{
    static QTemporaryDir folder;
    static bool set = false;
    if (set || !folder.isValid())
        return;
    set = true;
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder.filePath(QStringLiteral("cache"))));
}

} // namespace

LocalService::LocalService(const QStringList &options)
    : m_options(options)
{
    useOwnTemporaryFolder();
    // A port below the range the system hands out to outgoing connections (32768 and up on
    // Linux): while a test has the service stopped, no other program's connection can take its
    // port, and start() finds it free again. A port another test's service holds is tried anew.
    for (int attempt = 0; attempt < 20 && m_port == 0; ++attempt)
        launch(20000 + int(QRandomGenerator::global()->bounded(12000)));
}

bool LocalService::launch(int port)
{
    m_process.setProgram(QStringLiteral("/usr/bin/python3"));
    m_process.setArguments(QStringList{QStringLiteral(KY_SOURCE_DIR "/tools/local-service/local_service.py"),
                                       QStringLiteral("--port"), QString::number(port),
                                       QStringLiteral("--data-dir"),
                                       m_dir.filePath(QStringLiteral("store"))} +
                           m_options);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    // Python and the service's modules can take well over ten seconds to load on a busy machine
    // (every test of the suite at once on two cores): the port line is waited for up to a minute.
    const QDeadlineTimer deadline(60000);
    if (!m_process.waitForStarted(int(deadline.remainingTime())))
        return false;
    while (!m_process.canReadLine() && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    int reported = 0;
    if (m_process.canReadLine()) {
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("PORT "))
            reported = line.mid(5).toInt();
    }
    // A service that could not take its port says nothing: it is not running, whatever port an
    // earlier start had.
    if (reported <= 0 || (port != 0 && reported != port)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return false;
    }
    m_port = reported;
    return true;
}

bool LocalService::stop()
{
    m_process.kill();
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(10000);
}

bool LocalService::start()
{
    if (m_process.state() != QProcess::NotRunning)
        return true;
    return launch(m_port);
}

LocalService::~LocalService()
{
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QUrl LocalService::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

QUrl LocalService::url(const QString &path) const
{
    return baseUrl().resolved(QUrl(path));
}

QJsonValue LocalService::control(const QString &what, const QJsonValue &payload)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url(QStringLiteral("_control/") + what));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body = payload.isArray() ? QJsonDocument(payload.toArray()).toJson()
                                              : QJsonDocument(payload.toObject()).toJson();
    QNetworkReply *reply = manager.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
    delete reply;
    return answer.isArray() ? QJsonValue(answer.array()) : QJsonValue(answer.object());
}

QJsonArray LocalService::requests()
{
    return control(QStringLiteral("requests")).toArray();
}

int LocalService::addUser(const QString &name, const QString &password, const QString &email)
{
    return control(QStringLiteral("user"),
                   QJsonObject{{"name", name}, {"password", password}, {"email", email}})
        .toObject()
        .value(QStringLiteral("id"))
        .toInt(-1);
}

QString LocalService::tokenFor(const QString &name, const QString &password)
{
    return control(QStringLiteral("token"), QJsonObject{{"username", name}, {"password", password}})
        .toObject()
        .value(QStringLiteral("token"))
        .toString();
}

QStringList LocalService::fieldNames(const QJsonObject &request)
{
    QStringList names;
    const QJsonArray parts = request.value(QStringLiteral("parts")).toArray();
    for (const QJsonValue &part : parts)
        names << part.toObject().value(QStringLiteral("name")).toString();
    return names;
}

QString LocalService::field(const QJsonObject &request, const QString &name)
{
    const QJsonArray parts = request.value(QStringLiteral("parts")).toArray();
    for (const QJsonValue &part : parts) {
        if (part.toObject().value(QStringLiteral("name")).toString() == name)
            return part.toObject().value(QStringLiteral("value")).toString();
    }
    return QString();
}

QString LocalService::header(const QJsonObject &request, const QString &name)
{
    const QJsonArray headers = request.value(QStringLiteral("headers")).toArray();
    for (const QJsonValue &header : headers) {
        const QJsonArray pair = header.toArray();
        if (pair.at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return pair.at(1).toString();
    }
    return QString();
}

bool LocalService::hasHeader(const QJsonObject &request, const QString &name)
{
    const QJsonArray headers = request.value(QStringLiteral("headers")).toArray();
    for (const QJsonValue &header : headers) {
        if (header.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
