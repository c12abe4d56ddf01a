#include "KyPasswordHash.h"

#include <QCryptographicHash>

namespace {
QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
} // namespace

QString KyPasswordHash::hash(const QString &password)
{
    return sha256Hex(password.toUtf8());
}

QString KyPasswordHash::legacyHash(const QString &password)
{
    for (const QChar c : password) {
        if (c.unicode() > 0xff)
            return QString();
    }
    return sha256Hex(password.toLatin1());
}

KyPasswordHash::Match KyPasswordHash::match(const QString &password, const QString &storedHash)
{
    if (storedHash.isEmpty())
        return Match_None;
    if (storedHash == hash(password))
        return Match_Current;
    const QString legacy = legacyHash(password);
    if (!legacy.isNull() && storedHash == legacy)
        return Match_Legacy;
    return Match_None;
}
