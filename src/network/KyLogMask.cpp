#include "KyLogMask.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <initializer_list>

namespace {
const QString kMask = QStringLiteral("***");

// The short form of a large answer: how deep its shape goes, how many fields of an object it
// names, how many lists it samples and how many entries of each, and the most an entry or a name
// takes before it is given by its shape or cut.
constexpr int ShapeDepth = 2;
constexpr int ShapeFields = 12;
constexpr int SampledLists = 3;
constexpr int SampledEntries = 3;
constexpr qint64 EntryBytes = 1024;
constexpr int NameChars = 64;

// A letter as field names are compared: lower case, without its accent ("Prénom" reads as
// "prenom"), the German sharp s as "ss" ("Straße" as "strasse").
void appendPlain(QString &word, QChar c)
{
    const QChar lower = c.toLower();
    if (lower == QChar(0x00DF)) {
        word += QLatin1String("ss");
        return;
    }
    if (lower.decompositionTag() == QChar::Canonical) {
        const QString parts = lower.decomposition();
        if (!parts.isEmpty()) {
            word += parts.at(0);
            return;
        }
    }
    word += lower;
}

// The words of a field name, plain (above): split at '_', '-', '.' and spaces, and where a
// capital starts a word ("phoneNumber", "FacebookID", "EMail").
QStringList words(const QString &name)
{
    QStringList result;
    QString word;
    const auto endWord = [&] {
        if (!word.isEmpty())
            result << word;
        word.clear();
    };
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.') || c.isSpace()) {
            endWord();
            continue;
        }
        if (c.isUpper() && !word.isEmpty()) {
            const QChar previous = name.at(i - 1);
            const bool lowerNext = i + 1 < name.size() && name.at(i + 1).isLower();
            if (previous.isLower() || previous.isDigit() || (previous.isUpper() && lowerNext))
                endWord();
        }
        appendPlain(word, c);
    }
    endWord();
    return result;
}

// How a kind of field is told from its name's plain words and their join ("post_code" is "post",
// "code" and "postcode"): the join holds one of `inJoined`, or is one of `whole`, or a word is
// one of `wordsExact` or starts with one of `wordStarts`. The lists hold the names in English,
// French and German and their usual abbreviations.
struct NameRule
{
    QStringList inJoined;
    QSet<QString> whole;
    QSet<QString> wordsExact;
    QStringList wordStarts;

    bool matches(const QStringList &nameWords, const QString &joined) const
    {
        if (whole.contains(joined))
            return true;
        for (const QString &part : inJoined) {
            if (joined.contains(part))
                return true;
        }
        for (const QString &word : nameWords) {
            if (wordsExact.contains(word))
                return true;
            for (const QString &start : wordStarts) {
                if (word.startsWith(start))
                    return true;
            }
        }
        return false;
    }
};

QStringList latin(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromLatin1(text);
    return list;
}

QSet<QString> latinSet(std::initializer_list<const char *> texts)
{
    const QStringList list = latin(texts);
    return QSet<QString>(list.cbegin(), list.cend());
}

// Tokens, passwords, keys and session ids ("x-api-key", "privateKey", "sessionId", "jwt",
// "Bearer", "mot_de_passe", "Passwort").
const NameRule &credentialRule()
{
    static const NameRule rule{
        latin({"token", "password", "passwort", "passwd", "passphrase", "motdepasse", "kennwort", "secret",
               "credential", "apikey", "privatekey", "secretkey", "accesskey", "sessionkey", "sessionid",
               "sessid"}),
        latinSet({"authorization", "proxyauthorization", "setcookie", "psw", "pswconf", "pass", "session"}),
        latinSet({"jwt", "bearer", "cookie", "cookies", "pwd", "mdp", "auth"}),
        {}};
    return rule;
}

// What names, reaches or places a person: e-mail, phone, fax, name parts, login names, postal
// addresses, birth dates, social-network ids. A sound's "name", "country", "velocity" or
// "microphone" are no such thing; nor are French "nombre" or a sound's "nom_fr".
const NameRule &personalRule()
{
    static const NameRule rule{
        latin({// e-mail
               "mail", "courriel",
               // name parts
               "firstname", "lastname", "middlename", "givenname", "familyname", "fullname", "maidenname",
               "surname", "forename", "prenom", "vorname", "nachname", "familienname", "zuname",
               "benutzername", "anmeldename",
               // postal address
               "address", "adress", "anschrift", "street", "strasse", "hausnummer", "wohnort", "postcode",
               "postalcode", "zipcode", "codepostal", "postleitzahl",
               // birth
               "birth", "geburt", "naissance", "anniversaire",
               // phone and fax
               "telephon", "telefon", "cellphone", "smartphone", "msisdn", "telefax", "telecopie"}),
        latinSet({"login",
                  "username",
                  "loginname",
                  "userlogin",
                  "identifiant",
                  "pseudo",
                  "fname",
                  "lname",
                  "mname",
                  "nom",
                  "nomfamille",
                  "nomdefamille",
                  "nomdusage",
                  "nomdenaissance",
                  "nomcomplet",
                  "nomutilisateur",
                  "nomdutilisateur",
                  "mel",
                  "cp",
                  "ort",
                  "stadt",
                  "facebookid",
                  "instagramid",
                  "youtubeid",
                  "snapchatid",
                  "twitterid",
                  "linkedinid"}),
        latinSet({"tel", "fax", "dob", "yob", "bday", "plz", "addr", "rue", "ville", "villes", "handy",
                  "portable", "gsm"}),
        // At the start of a word only, so that "microphone", "velocity" or "telemetry" stay readable.
        latin({"phone", "mobil", "city", "cities", "region", "zip", "postal"})};
    return rule;
}

bool isLocalPartChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('%') ||
           c == QLatin1Char('+') || c == QLatin1Char('-');
}

bool isDomainChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-');
}

// The length of the '@' of an address at `i`: 1 for the sign, 3 for its form in a link ("%40"),
// 0 when none stands there.
int atSignAt(const QString &text, int i)
{
    if (text.at(i) == QLatin1Char('@'))
        return 1;
    if (text.at(i) == QLatin1Char('%') && i + 2 < text.size() && text.at(i + 1) == QLatin1Char('4') &&
        text.at(i + 2) == QLatin1Char('0'))
        return 3;
    return 0;
}

// Every e-mail address of a text made "***", wherever it stands: alone, in a sentence, in a
// link's query (its '@' written "%40"), before a line feed. One pass: no character is read more
// than twice, however many '@' the text holds.
QString withoutAddresses(const QString &text)
{
    if (!text.contains(QLatin1Char('@')) && !text.contains(QLatin1String("%40")))
        return text;
    QString result;
    int copied = 0;
    // The local part of an address is not looked for before here: what was read already.
    int floor = 0;
    int i = 0;
    while (i < text.size()) {
        const int sign = atSignAt(text, i);
        if (!sign) {
            ++i;
            continue;
        }
        int start = i;
        while (start > floor && isLocalPartChar(text.at(start - 1)))
            --start;
        int end = i + sign;
        bool letter = false;
        while (end < text.size() && isDomainChar(text.at(end))) {
            letter = letter || text.at(end).isLetter();
            ++end;
        }
        // A full stop or a dash after an address ends the sentence, not the address.
        while (end > i + sign &&
               (text.at(end - 1) == QLatin1Char('.') || text.at(end - 1) == QLatin1Char('-')))
            --end;
        bool named = false;
        for (int k = start; k < i && !named; ++k)
            named = text.at(k).isLetterOrNumber();
        if (named && letter && end > i + sign) {
            result += text.midRef(copied, start - copied);
            result += kMask;
            copied = end;
            i = end;
        } else {
            i += sign;
        }
        floor = i;
    }
    if (copied == 0)
        return text;
    result += text.midRef(copied);
    return result;
}

// A value that says something when shown: an empty or null one is left visible.
bool hasContent(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return false;
    case QJsonValue::String:
        return !value.toString().isEmpty();
    case QJsonValue::Array:
        return !value.toArray().isEmpty();
    case QJsonValue::Object:
        return !value.toObject().isEmpty();
    default:
        return true;
    }
}

// One walk over a value: every array and object is built anew, each element appended once, so
// that the cost grows with the value (writing through an element reference copies the whole
// array). The decisions on names are kept for the walk, answers repeating the same few.
class Masker
{
public:
    explicit Masker(KyLogMask::Texts texts)
        : m_texts(texts)
    {}

    QJsonValue walk(const QJsonValue &value, bool identifier = false)
    {
        switch (value.type()) {
        case QJsonValue::Object: {
            const QJsonObject object = value.toObject();
            const bool contact = isTypedContact(object);
            QJsonObject result;
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                const QString key = it.key();
                const QJsonValue member = it.value();
                if (masked(key) || (contact && isContactValue(key)))
                    result.insert(key, hasContent(member) ? QJsonValue(kMask) : member);
                else
                    result.insert(key, walk(member, isIdentifier(key)));
            }
            return result;
        }
        case QJsonValue::Array: {
            QJsonArray result;
            for (const QJsonValue &element : value.toArray())
                result.append(walk(element));
            return result;
        }
        case QJsonValue::String: {
            const QString text = value.toString();
            if (text.isEmpty())
                return value;
            if (m_texts == KyLogMask::Texts_Hidden && !identifier)
                return kMask;
            const QString shown = withoutAddresses(text);
            return shown.isSharedWith(text) ? value : QJsonValue(shown);
        }
        default:
            return value;
        }
    }

private:
    bool masked(const QString &name)
    {
        const auto found = m_names.constFind(name);
        if (found != m_names.constEnd())
            return *found;
        const bool result = KyLogMask::isMasked(name);
        m_names.insert(name, result);
        return result;
    }

    // A typed contact ({"kind":"phone","value":"+33 6..."}): what its kind names is personal, and
    // its value holds it.
    bool isTypedContact(const QJsonObject &object)
    {
        static const QStringList kindNames =
            latin({"kind", "type", "label", "name", "field", "key", "category"});
        for (const QString &name : kindNames) {
            const auto found = object.constFind(name);
            if (found != object.constEnd() && found->isString() && masked(found->toString()))
                return true;
        }
        return false;
    }

    static bool isContactValue(const QString &name)
    {
        return name == QLatin1String("value") || name == QLatin1String("values") ||
               name == QLatin1String("text") || name == QLatin1String("content") ||
               name == QLatin1String("number");
    }

    static bool isIdentifier(const QString &name)
    {
        return name == QLatin1String("id") || name == QLatin1String("type") ||
               name == QLatin1String("status") || name == QLatin1String("code");
    }

    KyLogMask::Texts m_texts;
    QHash<QString, bool> m_names;
};

QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // A single value is written as the one element of a list, without the brackets.
    const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(list.mid(1, list.size() - 2));
}

// The size of the value written as compact JSON, counted only until it passes `limit`.
qint64 writtenSize(const QJsonValue &value, qint64 limit)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString().size() + 2;
    case QJsonValue::Array: {
        qint64 size = 2;
        for (const QJsonValue &element : value.toArray()) {
            size += writtenSize(element, limit - size) + 1;
            if (size > limit)
                break;
        }
        return size;
    }
    case QJsonValue::Object: {
        qint64 size = 2;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            size += it.key().size() + 4;
            size += writtenSize(it.value(), limit - size);
            if (size > limit)
                break;
        }
        return size;
    }
    default:
        return 8;
    }
}

QString quotedName(const QString &name)
{
    return QLatin1Char('"') +
           (name.size() > NameChars ? name.left(NameChars) + QStringLiteral("...") : name) + QLatin1Char('"');
}

// Types, list sizes and field names, never a value.
QString shape(const QJsonValue &value, int depth = 0)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (depth >= ShapeDepth)
            return QStringLiteral("{%1 fields}").arg(object.size());
        QStringList members;
        for (auto it = object.constBegin(); it != object.constEnd() && members.size() < ShapeFields; ++it)
            members << quotedName(it.key()) + QLatin1Char(':') + shape(it.value(), depth + 1);
        if (object.size() > members.size())
            members << QStringLiteral("...%1 more").arg(object.size() - members.size());
        return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    case QJsonValue::Array:
        return QStringLiteral("[%1]").arg(value.toArray().size());
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    default:
        return QStringLiteral("null");
    }
}

// The lists a reader looks at first: the answer itself, or its members and theirs ("data",
// "included", "data.releases"), in the order of their names.
QList<QPair<QString, QJsonArray>> sampledLists(const QJsonValue &root)
{
    QList<QPair<QString, QJsonArray>> lists;
    if (root.isArray()) {
        lists.append({QString(), root.toArray()});
        return lists;
    }
    const QJsonObject object = root.toObject();
    for (auto it = object.constBegin(); it != object.constEnd() && lists.size() < SampledLists; ++it) {
        if (it.value().isArray())
            lists.append({it.key(), it.value().toArray()});
    }
    for (auto it = object.constBegin(); it != object.constEnd() && lists.size() < SampledLists; ++it) {
        const QJsonObject inner = it.value().toObject();
        for (auto in = inner.constBegin(); in != inner.constEnd() && lists.size() < SampledLists; ++in) {
            if (in.value().isArray())
                lists.append({it.key() + QLatin1Char('.') + in.key(), in.value().toArray()});
        }
    }
    return lists;
}

QString summary(const QJsonValue &root, qint64 bytes, KyLogMask::Texts texts)
{
    QString text = bytes >= 0
                       ? QStringLiteral("answer of %1 bytes").arg(bytes)
                       : QStringLiteral("answer of more than %1 bytes").arg(KyLogMask::WholeAnswerBytes);
    text += QStringLiteral(", logged in short: ") + shape(root);
    Masker masker(texts);
    for (const auto &list : sampledLists(root)) {
        if (list.second.isEmpty())
            continue;
        QStringList entries;
        for (int i = 0; i < SampledEntries && i < list.second.size(); ++i) {
            const QJsonValue entry = list.second.at(i);
            entries << (writtenSize(entry, EntryBytes) > EntryBytes ? shape(entry)
                                                                    : compact(masker.walk(entry)));
        }
        const QString of = list.first.isNull() ? QString() : QStringLiteral(" of ") + quotedName(list.first);
        text += QStringLiteral("; first entries%1: ").arg(of) + entries.join(QLatin1Char(' '));
    }
    return text;
}
} // namespace

bool KyLogMask::isMasked(const QString &name)
{
    const QStringList nameWords = words(name);
    const QString joined = nameWords.join(QString());
    return credentialRule().matches(nameWords, joined) || personalRule().matches(nameWords, joined);
}

QString KyLogMask::maskedText(const QString &text)
{
    return withoutAddresses(text);
}

QString KyLogMask::maskedValue(const QString &name, const QString &value)
{
    if (value.isEmpty())
        return value;
    return isMasked(name) ? kMask : withoutAddresses(value);
}

QByteArray KyLogMask::maskedValue(const QByteArray &name, const QByteArray &value)
{
    if (value.isEmpty())
        return value;
    if (isMasked(name))
        return kMask.toLatin1();
    // Headers and forms carry UTF-8 in practice.
    const QString text = QString::fromUtf8(value);
    const QString shown = withoutAddresses(text);
    return shown.isSharedWith(text) ? value : shown.toUtf8();
}

QByteArray KyLogMask::headers(const QList<QPair<QByteArray, QByteArray>> &pairs)
{
    QByteArray line;
    for (const auto &pair : pairs) {
        if (!line.isEmpty())
            line += "; ";
        line += headerLine(pair.first, pair.second);
    }
    return line;
}

QString KyLogMask::url(const QUrl &url)
{
    // A name and password before the host are never written.
    const QUrl bare = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    QString shown = bare.toString(QUrl::FullyEncoded);
    if (url.hasQuery()) {
        QStringList items;
        for (const QString &item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
            const int equals = item.indexOf(QLatin1Char('='));
            const QString name = item.left(equals);
            const bool hidden =
                equals >= 0 && equals + 1 < item.size() && isMasked(QUrl::fromPercentEncoding(name.toUtf8()));
            items << (hidden ? name + QLatin1Char('=') + kMask : item);
        }
        shown += QLatin1Char('?') + items.join(QLatin1Char('&'));
    }
    if (url.hasFragment())
        shown += QLatin1Char('#') + url.fragment(QUrl::FullyEncoded);
    return withoutAddresses(shown);
}

QJsonValue KyLogMask::masked(const QJsonValue &value, Texts texts)
{
    return Masker(texts).walk(value);
}

QString KyLogMask::maskedJson(const QJsonDocument &document, Texts texts)
{
    if (document.isObject())
        return compact(masked(document.object(), texts));
    if (document.isArray())
        return compact(masked(document.array(), texts));
    return QString();
}

QString KyLogMask::answer(const QJsonDocument &document, qint64 bytes, Texts texts)
{
    const QJsonValue root = document.isObject()  ? QJsonValue(document.object())
                            : document.isArray() ? QJsonValue(document.array())
                                                 : QJsonValue();
    if (root.isNull())
        return QString();
    const bool large =
        bytes >= 0 ? bytes > WholeAnswerBytes : writtenSize(root, WholeAnswerBytes) > WholeAnswerBytes;
    return large ? summary(root, bytes, texts) : maskedJson(document, texts);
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
