#include "KyCheckFailureNotice.h"

#include "KyLogging.h"
#include "NotificationHandler.h"

namespace {
// The failure to reach the server has been told since a check last reached it.
bool g_outageTold = false;
} // namespace

bool KyCheckFailureNotice::unreachable(QNetworkReply::NetworkError error)
{
    // Below the content errors come the network's and the proxy's: no answer of the server.
    return error != QNetworkReply::NoError && error != QNetworkReply::OperationCanceledError &&
           error < QNetworkReply::ContentAccessDenied;
}

Notification *KyCheckFailureNotice::forFailure(Notification::Category category, const QString &text,
                                               int seconds, bool unreachable)
{
    if (!unreachable) {
        reached();
        return NotificationHandler::getInstance()->registerNewNotification(category, text, seconds);
    }
    if (g_outageTold) {
        qCDebug(LOG_CAT_UPDATE) << "Server still out of reach, told already:" << text;
        return nullptr;
    }
    g_outageTold = true;
    return NotificationHandler::getInstance()->registerNewNotification(
        category, tr("Updates could not be checked"), seconds);
}

void KyCheckFailureNotice::reached()
{
    g_outageTold = false;
}
