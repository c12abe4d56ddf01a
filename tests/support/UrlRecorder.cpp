/*
 * Routes addresses opened through QDesktopServices into one list, in order of arrival, until
 * take() empties it.
 */
#include "UrlRecorder.h"

#include <QDesktopServices>

void UrlRecorder::handle(const QStringList &schemes)
{
    // Qt looks the slot up by this string at run time, so renaming open() would still compile but
    // record nothing.
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

QStringList UrlRecorder::take()
{
    QStringList taken;
    for (const QUrl &url : qAsConst(m_urls))
        taken << url.toString();
    m_urls.clear();
    return taken;
}

void UrlRecorder::open(const QUrl &url)
{
    m_urls << url;
}
