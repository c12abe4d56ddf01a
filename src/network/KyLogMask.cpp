#include "KyLogMask.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

namespace {
const QString kMask = QStringLiteral("***");

QString normalised(const QString &name)
{
    QString plain;
    plain.reserve(name.size());
    for (const QChar c : name) {
        if (c != QLatin1Char('_') && c != QLatin1Char('-') && c != QLatin1Char(' '))
            plain += c.toLower();
    }
    return plain;
}

bool isCredential(const QString &plain)
{
    static const QSet<QString> names{QStringLiteral("authorization"), QStringLiteral("proxyauthorization"),
                                     QStringLiteral("cookie"),        QStringLiteral("setcookie"),
                                     QStringLiteral("psw"),           QStringLiteral("pswconf")};
    return plain.contains(QLatin1String("token")) || plain.contains(QLatin1String("password")) ||
           plain.contains(QLatin1String("secret")) || names.contains(plain);
}

bool isPersonal(const QString &plain)
{
    // The account's fields as the web service, the profile record and the forms name them.
    static const QSet<QString> names{QStringLiteral("email"),        QStringLiteral("mail"),
                                     QStringLiteral("emailconf"),    QStringLiteral("emailconfirmation"),
                                     QStringLiteral("phone"),        QStringLiteral("phonenumber"),
                                     QStringLiteral("mobile"),       QStringLiteral("firstname"),
                                     QStringLiteral("lastname"),     QStringLiteral("surname"),
                                     QStringLiteral("fullname"),     QStringLiteral("zip"),
                                     QStringLiteral("zipcode"),      QStringLiteral("postcode"),
                                     QStringLiteral("postalcode"),   QStringLiteral("birthdayyear"),
                                     QStringLiteral("birthyear"),    QStringLiteral("birthday"),
                                     QStringLiteral("birthdate"),    QStringLiteral("dateofbirth"),
                                     QStringLiteral("facebookid"),   QStringLiteral("instagramid"),
                                     QStringLiteral("youtubeid"),    QStringLiteral("snapchatid"),
                                     QStringLiteral("twitterid"),    QStringLiteral("linkedinid"),
                                     QStringLiteral("address"),      QStringLiteral("street"),
                                     QStringLiteral("streetaddress")};
    return names.contains(plain);
}

bool hidden(const QJsonValue &value)
{
    return !(value.isNull() || value.isUndefined() || (value.isString() && value.toString().isEmpty()));
}
} // namespace

bool KyLogMask::isMasked(const QString &name)
{
    const QString plain = normalised(name);
    return isCredential(plain) || isPersonal(plain);
}

QString KyLogMask::maskedValue(const QString &name, const QString &value)
{
    return value.isEmpty() || !isMasked(name) ? value : kMask;
}

QByteArray KyLogMask::maskedValue(const QByteArray &name, const QByteArray &value)
{
    return value.isEmpty() || !isMasked(name) ? value : kMask.toLatin1();
}

QJsonValue KyLogMask::masked(const QJsonValue &value)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (isMasked(it.key())) {
                if (hidden(it.value()))
                    it.value() = kMask;
            } else {
                it.value() = masked(it.value());
            }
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
    return name + "->" + maskedValue(name, value);
}

QString KyLogMask::fields(const QList<QPair<QString, QString>> &namedValues)
{
    QStringList parts;
    for (const auto &pair : namedValues)
        parts << pair.first + QLatin1Char('=') + maskedValue(pair.first, pair.second);
    return parts.join(QLatin1Char(' '));
}
