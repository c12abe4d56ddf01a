/*
 * Chooses the web service's address, client secret and locale name for the running mode. One
 * process-wide ConfigState, seeded from the command line on first use, holds the modes, the local
 * address and the locale; it is reached through state() and guarded by its mutex. serverMode()
 * turns the two flags into one mode, from which baseUrl() and clientSecret() pick their values.
 * The mutex is not recursive, so serverMode() must be called before the caller takes the lock
 * itself.
 */
#include "KyServerConfig.h"

#include "KyLogging.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

#ifndef KY_WEB_PRODUCTION_URL
#define KY_WEB_PRODUCTION_URL "https://service.di-zorurev.example/"
#endif
#ifndef KY_WEB_DEVELOPMENT_URL
#define KY_WEB_DEVELOPMENT_URL "https://dev.service.di-zorurev.example/"
#endif
#ifndef KY_WEB_LOCAL_URL
#define KY_WEB_LOCAL_URL "http://127.0.0.1:8787/"
#endif

namespace {
struct ConfigState
{
    QMutex mutex;
    bool devMode = false;
    bool localMode = false;
    // Set by setLocalBaseUrl(); while it is empty, and so invalid, the environment or the build's
    // default decides.
    QUrl localUrl;
    QString locale;
};

ConfigState &state()
{
    // Until the shell says otherwise, the modes are those of the program's own options.
    static ConfigState s;
    // Runs once, under the language's own guard for static initialisation, so it writes the flags
    // without the mutex. QCoreApplication must exist by then, or arguments() is empty and both
    // flags stay false.
    static const bool fromArguments = [] {
        const QStringList arguments = QCoreApplication::arguments();
        s.devMode = arguments.contains(QStringLiteral("--dev"));
        s.localMode = arguments.contains(QStringLiteral("--local"));
        return true;
    }();
    Q_UNUSED(fromArguments)
    return s;
}

// QUrl::resolved() replaces whatever follows the last slash of the base path: api/x resolved on
// /test gives /api/x, but on /test/ it gives /test/api/x.
QUrl withTrailingSlash(QUrl url)
{
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

QUrl localUrlFromEnvironment()
{
    const QByteArray fromEnv = qgetenv("KY_LOCAL_SERVICE_URL");
    return withTrailingSlash(
        QUrl(fromEnv.isEmpty() ? QStringLiteral(KY_WEB_LOCAL_URL) : QString::fromUtf8(fromEnv)));
}
} // namespace

void KyServerConfig::setModes(bool devMode, bool localMode)
{
    QMutexLocker lock(&state().mutex);
    state().devMode = devMode;
    state().localMode = localMode;
}

KyServerConfig::ServerMode KyServerConfig::serverMode()
{
    QMutexLocker lock(&state().mutex);
    if (state().localMode)
        return ServerMode_Local;
    return state().devMode ? ServerMode_Development : ServerMode_Production;
}

bool KyServerConfig::devModeActivated()
{
    QMutexLocker lock(&state().mutex);
    return state().devMode;
}

bool KyServerConfig::useLocalServer()
{
    QMutexLocker lock(&state().mutex);
    return state().localMode;
}

QUrl KyServerConfig::baseUrl()
{
    switch (serverMode()) {
    case ServerMode_Local: {
        // serverMode() released the mutex when it returned. The two helpers called below take no
        // lock, so they may run under this one.
        QMutexLocker lock(&state().mutex);
        if (state().localUrl.isValid())
            return state().localUrl;
        const QUrl local = localUrlFromEnvironment();
        if (!localAddressAllowed(local)) {
            // No address at all rather than one the password must not go to.
            qCCritical(LOG_CAT_NETWORK) << "Local service address refused:" << local;
            return QUrl();
        }
        return local;
    }
    case ServerMode_Development:
        return QUrl(QStringLiteral(KY_WEB_DEVELOPMENT_URL));
    case ServerMode_Production:
        break;
    }
    return QUrl(QStringLiteral(KY_WEB_PRODUCTION_URL));
}

QUrl KyServerConfig::apiUrl(const QString &path)
{
    return baseUrl().resolved(QUrl(QStringLiteral("api/") + path));
}

void KyServerConfig::setLocalBaseUrl(const QUrl &url)
{
    QMutexLocker lock(&state().mutex);
    // An invalid URL clears the override, which brings the environment's address back.
    state().localUrl = url.isValid() ? withTrailingSlash(url) : QUrl();
}

bool KyServerConfig::localAddressAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QString KyServerConfig::localServiceProblem()
{
    QUrl url;
    {
        QMutexLocker lock(&state().mutex);
        if (!state().localMode)
            return QString();
        url = state().localUrl.isValid() ? state().localUrl : localUrlFromEnvironment();
    }
    if (localAddressAllowed(url))
        return QString();
    return QCoreApplication::translate("KyServerConfig",
                                       "The local service address %1 is refused: with \"--local\", the "
                                       "address must be this computer (127.0.0.1, ::1 or localhost) or "
                                       "use https.")
        .arg(url.toDisplayString());
}

QString KyServerConfig::clientSecret()
{
    QString key;
    QString fallback;
    switch (serverMode()) {
    case ServerMode_Development:
        key = QStringLiteral("network/clientSecret/development");
        fallback = QStringLiteral("Tg4Mw8Qs1Vb6Xk3Rn9Zc2Hy7Lp5Dj0Fa8Ue4Ko6W");
        break;
    case ServerMode_Local:
        key = QStringLiteral("network/clientSecret/local");
        fallback = QStringLiteral("Pn7Rv2Kx9Lq4Wt6Zm1Hc8Fb3Yd5Gs0Ja7Ue2Xo9N");
        break;
    case ServerMode_Production:
        key = QStringLiteral("network/clientSecret/production");
        fallback = QStringLiteral("Pn7Rv2Kx9Lq4Wt6Zm1Hc8Fb3Yd5Gs0Ja7Ue2Xo9N");
        break;
    }
    // Read at each call, so a changed setting counts from the next one. The fallback serves only
    // when the key is absent.
    return QSettings().value(key, fallback).toString();
}

void KyServerConfig::setLocaleName(const QString &locale)
{
    QMutexLocker lock(&state().mutex);
    state().locale = locale;
}

QString KyServerConfig::localeName()
{
    QMutexLocker lock(&state().mutex);
    // An empty name means none was set: Qt's default locale then answers, in a form such as en_US.
    return state().locale.isEmpty() ? QLocale().name() : state().locale;
}
