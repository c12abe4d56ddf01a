/*
 * Supplies the addresses of the outside pages, tells whether a URL belongs to the community site,
 * and decides what becomes of a download. communitySiteUrl() is the reference point: both the
 * origin check and the choice of downloads to open compare against it, so a change of its build
 * setting or of local mode changes their answers too. A failed download goes through
 * reportFailedDownload(), which gets its wording from downloadFailureText() and shows it as a
 * notification.
 */
#include "CommunityManager.h"

#include "KyLogPath.h"
#include "KyLogging.h"
#include "KyServerConfig.h"
#include "KyWriteFailure.h"
#include "Notification.h"
#include "NotificationHandler.h"

#include <QFileInfo>

#include <QStringList>

#include <cerrno>

// The outside sites of the community page. None is known to this build: neutral placeholders
// stand until the real addresses are given as build settings.
#ifndef KY_COMMUNITY_SITE_URL
#define KY_COMMUNITY_SITE_URL "https://community.velto.example/"
#endif
#ifndef KY_MAKER_SITE_URL
#define KY_MAKER_SITE_URL "https://www.velto.example/"
#endif
#ifndef KY_SCALES_APP_URL
#define KY_SCALES_APP_URL "https://ky-scales.example/"
#endif
#ifndef KY_CHAT_INVITATION_URL
#define KY_CHAT_INVITATION_URL "https://chat.example/invite/ky-community"
#endif

namespace {
// Under "--local" the local test service serves stand-in pages of the site at this path.
const char *const kLocalCommunityPath = "community/";

int portOf(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// Documents that the default application may open straight from a download; programs,
// scripts and desktop entries must never be started this way.
const QStringList &openableSuffixes()
{
    static const QStringList suffixes{QStringLiteral(".pdf")};
    return suffixes;
}
} // namespace

QString CommunityManager::communitySiteUrl()
{
    if (KyServerConfig::useLocalServer()) {
        const QUrl base = KyServerConfig::baseUrl();
        // resolved() follows the rules for relative links: a base ending in /api/ gives
        // /api/community/, while one ending in /api loses that last segment and gives /community/.
        // An unusable base gives an empty string, which isCommunityOrigin() then refuses for its
        // missing host.
        return base.isValid() && !base.isEmpty()
                   ? base.resolved(QUrl(QLatin1String(kLocalCommunityPath))).toString()
                   : QString();
    }
    return QStringLiteral(KY_COMMUNITY_SITE_URL);
}

QString CommunityManager::makerSiteUrl()
{
    return QStringLiteral(KY_MAKER_SITE_URL);
}

QString CommunityManager::scalesAppUrl()
{
    return QStringLiteral(KY_SCALES_APP_URL);
}

QString CommunityManager::chatInvitationUrl()
{
    return QStringLiteral(KY_CHAT_INVITATION_URL);
}

bool CommunityManager::isCommunityOrigin(const QUrl &url)
{
    const QUrl site(communitySiteUrl());
    if (!url.isValid() || !site.isValid() || site.host().isEmpty() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    // Plain http passes only in local mode; otherwise https is required before the site is
    // compared at all.
    if (scheme != QLatin1String("https") &&
        !(KyServerConfig::useLocalServer() && scheme == QLatin1String("http")))
        return false;
    return scheme == site.scheme().toLower() && url.host().compare(site.host(), Qt::CaseInsensitive) == 0 &&
           portOf(url) == portOf(site);
}

QString CommunityManager::downloadTarget(const QString &path, const QUrl &source)
{
    if (path.endsWith(QLatin1String(".kysound")))
        return QStringLiteral("sound");
    if (path.endsWith(QLatin1String(".kymusic")))
        return QStringLiteral("music");
    const QUrl site(communitySiteUrl());
    const bool fromSite =
        !site.host().isEmpty() && source.host().compare(site.host(), Qt::CaseInsensitive) == 0;
    // Opening a document depends on the host it came from; an empty answer means that none of the
    // three targets applies.
    if (!fromSite)
        return QString();
    for (const QString &suffix : openableSuffixes()) {
        if (path.endsWith(suffix, Qt::CaseInsensitive))
            return QStringLiteral("open");
    }
    return QString();
}

namespace {

// The web engine's interrupt reasons (QWebEngineDownloadItem::DownloadInterruptReason) that
// matter here.
constexpr int kFileFailed = 1;
constexpr int kFileAccessDenied = 2;
constexpr int kFileNoSpace = 3;
constexpr int kFileTooLarge = 6;
constexpr int kFirstNetworkReason = 20;
constexpr int kUserCanceled = 40;

} // namespace

QString CommunityManager::downloadFailureText(const QString &path, int interruptReason,
                                              const QString &reasonText)
{
    // Reasons 1 to 19 concern the file, so the folder itself is probed first. With reason 3 and an
    // empty probe the text is that of ENOSPC; with reason 1 and an empty probe the engine's own
    // text is returned. From 20 on the disk is not looked at.
    if (interruptReason >= kFileFailed && interruptReason < kFirstNetworkReason) {
        const QString folder = QFileInfo(path).absolutePath();
        const QString cause = KyWriteFailure::probe(folder);
        if (!cause.isEmpty())
            return cause;
        // The disk may have room again by now: the engine's reason still names the cause.
        if (interruptReason == kFileNoSpace || interruptReason == kFileTooLarge)
            return KyWriteFailure::describe(ENOSPC, folder);
        if (interruptReason == kFileAccessDenied)
            return KyWriteFailure::describe(EACCES, folder);
    }
    return reasonText;
}

void CommunityManager::reportFailedDownload(const QString &path, int interruptReason,
                                            const QString &reasonText)
{
    // Only reasons 1 to 39 are reported: 0 means no interruption, and 40 is the user's own cancel,
    // which needs no error message.
    if (interruptReason <= 0 || interruptReason >= kUserCanceled)
        return;
    const QString why = downloadFailureText(path, interruptReason, reasonText);
    qCWarning(LOG_CAT_NETWORK) << "Download of" << KyLogPath::of(path) << "failed:" << interruptReason << why;
    Notification *note = NotificationHandler::getInstance()->registerNewNotification(
        Notification::Community, tr("Downloading %1").arg(QFileInfo(path).fileName()), -1);
    if (!note)
        return;
    note->setDetails(tr("Failed: %1").arg(why));
    note->setType(Notification::Error);
    note->setDeleteAfterClosed(true);
    note->setHasCloseButton(true);
    note->open();
}
