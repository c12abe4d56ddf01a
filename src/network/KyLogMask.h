#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// Log forms of what travels on the network and through the account forms. One rule, keyed by
// the field's name, serves JSON answers, form fields and header lists alike: the value of a
// credential (tokens, passwords, secrets, authorisation and cookie headers) or of a personal
// field (e-mail, phone, first and last name, post code, birth year, social-network ids,
// addresses) becomes "***". Names are compared without case and without '_', '-' or spaces, so
// that the web service's "phone_number", the profile record's "PhoneNumber" and the form's
// "phoneNumber" are one name. Everything else, and the shape of a document, is logged as it is;
// an empty or null value stays visible as such, so a missing field can still be told apart.
class KyLogMask
{
public:
    static bool isMasked(const QString &name);
    static bool isMasked(const QByteArray &name) { return isMasked(QString::fromLatin1(name)); }

    static QString maskedValue(const QString &name, const QString &value);
    static QByteArray maskedValue(const QByteArray &name, const QByteArray &value);
    static QJsonValue masked(const QJsonValue &value);
    static QString maskedJson(const QJsonDocument &document);
    static QByteArray headerLine(const QByteArray &name, const QByteArray &value);
    // Named values for one log line: "name=value name=***".
    static QString fields(const QList<QPair<QString, QString>> &namedValues);
};
