#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where the web service and the update server are, and the client credentials of the web
// service. Set once by the shell at start (server mode, developer mode) and read from the web and
// GUI threads. The addresses of the production and development services are build settings; the
// local test service's address comes from the environment (KY_LOCAL_SERVICE_URL) or a setter.
class KyServerConfig
{
public:
    enum ServerMode { ServerMode_Production = 0, ServerMode_Development = 1, ServerMode_Local = 2 };

    // From the two start options; the local-server option wins over developer mode.
    static void setModes(bool devMode, bool localMode);
    static ServerMode serverMode();
    static bool devModeActivated();
    static bool useLocalServer();

    // Base address of the current mode, ending with "/".
    static QUrl baseUrl();
    static QUrl apiUrl(const QString &path);
    static void setLocalBaseUrl(const QUrl &url);
    // The local mode sends the password to its address: only this computer over http, or
    // https. Empty when the local address is fine (or the mode is off), else what is wrong.
    static QString localServiceProblem();
    static bool localAddressAllowed(const QUrl &url);

    // The client secret of the current mode. Each mode's secret is a setting
    // ("network/clientSecret/<mode>") whose default is the value the service was issued with.
    static QString clientSecret();
    static QString clientId() { return QStringLiteral("2"); }

    // The locale name sent as "lang"; the shell keeps it in step with the translation service.
    static void setLocaleName(const QString &locale);
    static QString localeName();
};
