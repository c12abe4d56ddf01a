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
// field becomes "***". A personal field is named for what it holds, whatever the words around it
// and however they are joined ('_', '-', '.', spaces or capitals): an e-mail address, a phone
// number ("phone", "tel", "mobile"), a part of a person's name (first, last, middle, given, family,
// full name, surname), a login name, a postal address ("address", "street", "city", "region",
// "zip", "postal"), a birth date or year, or a social-network id. So "phone_number", "PhoneNumber",
// "Tel" and "mobile_phone" are all masked, while a sound's "name", "country" or "velocity" are
// not. A text that is an e-mail address is masked under any name, since login names may be one.
// Everything else, and the shape of a document, is logged as it is; an empty or null value stays
// visible as such, so a missing field can still be told apart.
class KyLogMask
{
public:
    // The texts of an answer are kept, or all masked but the identifiers and codes ("id", "type",
    // "status", "code"): an account form's refusal may quote what the user typed.
    enum Texts { Texts_Kept, Texts_Hidden };

    // Answers above this size are logged in short: their size, shape and first entries.
    static constexpr qint64 WholeAnswerBytes = 256 * 1024;

    static bool isMasked(const QString &name);
    static bool isMasked(const QByteArray &name) { return isMasked(QString::fromLatin1(name)); }

    static QString maskedValue(const QString &name, const QString &value);
    static QByteArray maskedValue(const QByteArray &name, const QByteArray &value);
    // Linear in the size of the value: new arrays and objects are built, none written in place.
    static QJsonValue masked(const QJsonValue &value, Texts texts = Texts_Kept);
    static QString maskedJson(const QJsonDocument &document, Texts texts = Texts_Kept);
    // The log form of a whole answer of `bytes` bytes (negative when not known): its masked JSON,
    // or, above WholeAnswerBytes, its size, its shape and its first entries, masked. Its cost does
    // not grow with the answer beyond that size.
    static QString answer(const QJsonDocument &document, qint64 bytes = -1, Texts texts = Texts_Kept);
    static QByteArray headerLine(const QByteArray &name, const QByteArray &value);
    // Named values for one log line: "name=value name=***".
    static QString fields(const QList<QPair<QString, QString>> &namedValues);
};
