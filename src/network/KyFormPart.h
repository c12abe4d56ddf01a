#pragma once

#include <QByteArray>
#include <QHttpPart>
#include <QString>

// One field of a multipart form, kept readable until the form is sent so that the boundary can be
// chosen free of every byte the user put into it (a QHttpPart cannot be read back).
class KyFormPart
{
public:
    static KyFormPart text(const QString &name, const QString &value);
    // The whole file is read; false when it cannot be opened.
    static bool file(const QString &name, const QString &path, KyFormPart *part);

    bool contains(const QByteArray &boundary) const;
    QHttpPart toHttpPart() const;

private:
    QByteArray m_disposition;
    QByteArray m_contentType;
    QByteArray m_body;
};
