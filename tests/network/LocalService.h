#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

// Runs the local test web service on a free loopback port for the lifetime of the object and
// talks to its control endpoints.
class LocalService
{
public:
    // `options` go to the service's command line (e.g. "--demo", the start scripts/run makes).
    explicit LocalService(const QStringList &options = {});
    ~LocalService();

    bool isRunning() const { return m_port > 0; }
    // Stops the service at once, as a service that goes down does: the connections it holds
    // are cut without an answer. Its accounts, tokens and files stay for start(). False when
    // the service's process did not end.
    bool stop();
    // Starts it again on the same port with what it kept; false when it did not come up.
    bool start();
    int port() const { return m_port; }
    QUrl baseUrl() const;
    QUrl url(const QString &path) const;

    QJsonValue control(const QString &what, const QJsonValue &payload = QJsonObject());
    void reset() { control(QStringLiteral("reset")); }
    void behave(const QJsonObject &behaviour) { control(QStringLiteral("behave"), behaviour); }
    QJsonArray requests();
    // Creates an account and returns its id.
    int addUser(const QString &name, const QString &password, const QString &email);
    QString tokenFor(const QString &name, const QString &password);

    // Values of the form fields of a recorded request, in the order they were sent.
    static QStringList fieldNames(const QJsonObject &request);
    static QString field(const QJsonObject &request, const QString &name);
    static QString header(const QJsonObject &request, const QString &name);
    static bool hasHeader(const QJsonObject &request, const QString &name);

private:
    // Starts the process on `port` (0: a free one) and reads the port it took.
    bool launch(int port);

    QStringList m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
