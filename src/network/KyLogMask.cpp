#include "KyLogMask.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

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

// The words of a field name in lower case: split at '_', '-', '.' and spaces, and where a capital
// starts a word ("phoneNumber", "FacebookID", "EMail").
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
        word += c.toLower();
    }
    endWord();
    return result;
}

bool isCredential(const QString &joined)
{
    static const QSet<QString> names{QStringLiteral("authorization"), QStringLiteral("proxyauthorization"),
                                     QStringLiteral("cookie"),        QStringLiteral("setcookie"),
                                     QStringLiteral("psw"),           QStringLiteral("pswconf")};
    return joined.contains(QLatin1String("token")) || joined.contains(QLatin1String("password")) ||
           joined.contains(QLatin1String("secret")) || names.contains(joined);
}

bool isPersonal(const QStringList &nameWords, const QString &joined)
{
    static const QStringList nameParts{
        QStringLiteral("firstname"),  QStringLiteral("lastname"),   QStringLiteral("middlename"),
        QStringLiteral("givenname"),  QStringLiteral("familyname"), QStringLiteral("fullname"),
        QStringLiteral("maidenname"), QStringLiteral("surname"),    QStringLiteral("forename")};
    static const QSet<QString> wholeNames{QStringLiteral("login"),      QStringLiteral("username"),
                                          QStringLiteral("loginname"),  QStringLiteral("userlogin"),
                                          QStringLiteral("facebookid"), QStringLiteral("instagramid"),
                                          QStringLiteral("youtubeid"),  QStringLiteral("snapchatid"),
                                          QStringLiteral("twitterid"),  QStringLiteral("linkedinid")};
    // Anywhere in a word: "user_email", "emails", "address_line1", "streetaddress", "date_of_birth".
    static const QStringList inWords{QStringLiteral("mail"), QStringLiteral("address"),
                                     QStringLiteral("street"), QStringLiteral("birth")};
    // At the start of a word only, so that "microphone", "velocity" or "telemetry" stay readable.
    static const QStringList wordStarts{
        QStringLiteral("phone"), QStringLiteral("mobile"), QStringLiteral("telephon"),
        QStringLiteral("city"),  QStringLiteral("cities"), QStringLiteral("region"),
        QStringLiteral("zip"),   QStringLiteral("postal"), QStringLiteral("postcode")};
    if (wholeNames.contains(joined))
        return true;
    for (const QString &part : nameParts) {
        if (joined.contains(part))
            return true;
    }
    for (const QString &word : nameWords) {
        if (word == QLatin1String("tel"))
            return true;
        for (const QString &piece : inWords) {
            if (word.contains(piece))
                return true;
        }
        for (const QString &start : wordStarts) {
            if (word.startsWith(start))
                return true;
        }
    }
    return false;
}

// One address, nothing around it: what a login name or a form field holds, not a sentence or a
// link.
bool isEmailAddress(const QString &text)
{
    const int at = text.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == text.size() - 1 || text.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return false;
    for (const QChar c : text) {
        if (c.isSpace() || c == QLatin1Char('/'))
            return false;
    }
    return true;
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
            QJsonObject result;
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                const QString key = it.key();
                const QJsonValue member = it.value();
                if (masked(key))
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
            if (!text.isEmpty() &&
                ((m_texts == KyLogMask::Texts_Hidden && !identifier) || isEmailAddress(text)))
                return kMask;
            return value;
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
    return isCredential(joined) || isPersonal(nameWords, joined);
}

QString KyLogMask::maskedValue(const QString &name, const QString &value)
{
    return value.isEmpty() || !(isMasked(name) || isEmailAddress(value)) ? value : kMask;
}

QByteArray KyLogMask::maskedValue(const QByteArray &name, const QByteArray &value)
{
    return value.isEmpty() || !(isMasked(name) || isEmailAddress(QString::fromLatin1(value)))
               ? value
               : kMask.toLatin1();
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
