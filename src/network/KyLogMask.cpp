#include "KyLogMask.h"

#include <QJsonArray>
#include <QJsonObject>

bool KyLogMask::isSecretKey(const QString &key)
{
    const QString lower = key.toLower();
    return lower.contains(QLatin1String("token")) || lower.contains(QLatin1String("password")) ||
           lower.contains(QLatin1String("secret")) || lower == QLatin1String("authorization");
}

bool KyLogMask::isSecretHeader(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    return lower == "authorization" || lower == "proxy-authorization" || lower == "cookie" ||
           lower == "set-cookie";
}

QJsonValue KyLogMask::masked(const QJsonValue &value)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (isSecretKey(it.key()))
                it.value() = QStringLiteral("***");
            else
                it.value() = masked(it.value());
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = masked(*it);
        return array;
    }
    return value;
}

QString KyLogMask::maskedJson(const QJsonDocument &document)
{
    if (document.isObject())
        return QString::fromUtf8(
            QJsonDocument(masked(document.object()).toObject()).toJson(QJsonDocument::Compact));
    if (document.isArray())
        return QString::fromUtf8(
            QJsonDocument(masked(document.array()).toArray()).toJson(QJsonDocument::Compact));
    return QString();
}

QByteArray KyLogMask::headerLine(const QByteArray &name, const QByteArray &value)
{
    if (isSecretHeader(name))
        return name + "->***";
    return name + "->" + value;
}
