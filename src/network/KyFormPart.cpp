/*
 * Builds form fields as plain bytes from a text value or a file's contents, lets a candidate
 * boundary be searched for in them, and converts them to QHttpPart on request.
 */
#include "KyFormPart.h"

#include "KyLogPath.h"
#include "KyLogging.h"
#include "Util.h"

#include <QFile>
#include <QMimeDatabase>
#include <QNetworkRequest>

KyFormPart KyFormPart::text(const QString &name, const QString &value)
{
    KyFormPart part;
    part.m_disposition = "form-data; name=\"" + name.toUtf8() + "\"";
    part.m_body = value.toUtf8();
    return part;
}

bool KyFormPart::file(const QString &name, const QString &path, KyFormPart *part)
{
    QFile file(path);
    // Checked before anything is written to part, so a failed open leaves the caller's object as
    // it was.
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(LOG_CAT_NETWORK) << "Can't open file" << KyLogPath::of(path);
        return false;
    }
    part->m_disposition = "form-data; name=\"" + name.toUtf8() + "\"; filename=\"" +
                          Util::formFileName(name, path).toUtf8() + "\"";
    part->m_contentType = QMimeDatabase().mimeTypeForFile(path).name().toUtf8();
    part->m_body = file.readAll();
    return true;
}

bool KyFormPart::contains(const QByteArray &boundary) const
{
    // The field name and file name sit in the disposition, so they can clash with the boundary
    // just as the body can.
    return m_disposition.contains(boundary) || m_body.contains(boundary);
}

QHttpPart KyFormPart::toHttpPart() const
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", m_disposition);
    // Only file() sets a type, so a text field carries no Content-Type header.
    if (!m_contentType.isEmpty())
        part.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromUtf8(m_contentType));
    part.setBody(m_body);
    return part;
}
