#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

class QUrl;

// Log forms of what travels on the network and through the account forms. One rule, keyed by
// the field's name, serves JSON answers, form fields, header lists and link queries alike: the
// value of a credential (tokens, passwords, secrets, API and private keys, session ids, JWTs,
// authorisation and cookie headers) or of a personal field becomes "***". A field is named for
// what it holds, in English, French or German or their usual abbreviations, whatever the words
// around it, the accents and case, and however they are joined ('_', '-', '.', spaces or
// capitals): an e-mail address ("email", "courriel"), a phone or fax number ("phone", "tel",
// "cellphone", "msisdn", "fax"), a part of a person's name ("first_name", "prenom", "nom",
// "Vorname", "Nachname"), a login name, a postal address ("address", "adresse", "Strasse",
// "city", "ville", "zip", "PostCode", "PLZ"), a birth date or year ("dob", "yob", "Geburtstag"),
// or a social-network id. So "phone_number", "PhoneNumber", "Tel" and "Prénom" are all masked,
// while a sound's "name", "country" or "velocity" are not. The value of a typed contact
// ({"kind":"phone","value":...}) is masked as its kind's would be, and an e-mail address is masked
// wherever it stands in a value: alone, in a sentence, in a link's query. Everything else, and the
// shape of a document, is logged as it is; an empty or null value stays visible as such, so a
// missing field can still be told apart.
class KyLogMask
{
public:
    // The texts of an answer are kept, or all masked but the identifiers and codes ("id", "type",
    // "status", "code"): an account form's refusal may quote what the user typed.
    enum Texts { Texts_Kept, Texts_Hidden };

    // Answers above this size are logged in short: their size, shape and first entries. A log
    // file a user sends holds what happened, not the documents the service sent (the games
    // world's data, a catalogue).
    static constexpr qint64 WholeAnswerBytes = 4 * 1024;

    static bool isMasked(const QString &name);
    static bool isMasked(const QByteArray &name) { return isMasked(QString::fromUtf8(name)); }

    // Every e-mail address of the text made "***", the rest kept.
    static QString maskedText(const QString &text);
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
    // A reply's or a request's headers in one line: "Name->value; Name->***".
    static QByteArray headers(const QList<QPair<QByteArray, QByteArray>> &pairs);
    // A link as the log shows it: without a name and password before the host, the values of
    // masked names in its query made "***", and e-mail addresses anywhere made "***".
    static QString url(const QUrl &url);
    // Named values for one log line: "name=value name=***".
    static QString fields(const QList<QPair<QString, QString>> &namedValues);
};
