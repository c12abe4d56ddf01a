/*
 * Reads one error strictly from JSON, or takes it from ready values, and writes it back. Reading
 * starts from the null state, and the null flag is lifted only when every required member has its
 * expected type. The status accepts two forms on the way in but is always written as a number.
 */
#include "JsonApiErrorObject.h"

#include <QCoreApplication>

JsonApiErrorObject::JsonApiErrorObject()
    : m_null(true)
    , m_id(-1)
    , m_status(-1)
{}

JsonApiErrorObject::JsonApiErrorObject(const QJsonObject &object)
    : JsonApiErrorObject()
{
    m_null = !read(object);
}

// A negative number or an empty text makes the error null, though the values given are still
// stored. This is stricter than reading from JSON, which checks the types and not whether a text
// is empty.
JsonApiErrorObject::JsonApiErrorObject(int id, int status, const QString &code, const QString &title,
                                       const QString &detail, const QJsonObject &meta)
    : m_null(id < 0 || status < 0 || code.isEmpty() || title.isEmpty() || detail.isEmpty())
    , m_id(id)
    , m_status(status)
    , m_code(code)
    , m_title(title)
    , m_detail(detail)
    , m_meta(meta)
{}

namespace {

// JSON:API writes an error's status as a text ("422"); the service has written it as a number.
// Both are read; a text must be the decimal digits of an int, nothing else.
bool readStatus(const QJsonValue &value, int *status)
{
    // toInt gives 0 for a JSON number that is not a whole int, such as 422.5.
    if (value.isDouble()) {
        *status = value.toInt();
        return true;
    }
    if (!value.isString())
        return false;
    const QString text = value.toString();
    if (text.isEmpty())
        return false;
    // toInt alone would also take a sign or surrounding spaces, so \"+422\" and \" 422\" are
    // refused here.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    *status = text.toInt(&ok);
    // Digits alone can still overflow: \"99999999999\" passes the loop and fails here.
    return ok;
}

} // namespace

bool JsonApiErrorObject::read(const QJsonObject &object)
{
    static const char *const required[] = {"id", "status", "code", "title", "detail"};
    // Presence only: a member holding JSON null passes this loop and is refused by the type checks
    // below.
    for (const char *key : required) {
        if (!object.contains(QLatin1String(key)))
            return false;
    }
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue status = object.value(QLatin1String("status"));
    const QJsonValue code = object.value(QLatin1String("code"));
    const QJsonValue title = object.value(QLatin1String("title"));
    const QJsonValue detail = object.value(QLatin1String("detail"));
    int statusValue = 0;
    if (!id.isDouble() || !readStatus(status, &statusValue) || !code.isString() || !title.isString() ||
        !detail.isString())
        return false;
    // The fields are set only after all five have passed. A bad \"meta\" further down still
    // returns false with them filled in.
    m_id = id.toInt();
    m_status = statusValue;
    m_code = code.toString();
    m_title = title.toString();
    m_detail = detail.toString();
    const auto metaIt = object.constFind(QLatin1String("meta"));
    if (metaIt != object.constEnd()) {
        if (!metaIt->isObject())
            return false;
        m_meta = metaIt->toObject();
    }
    return true;
}

QString JsonApiErrorObject::toString() const
{
    // Both texts go into one arg call, so a \"%2\" inside the title is not taken for a
    // placeholder.
    return QCoreApplication::translate("JsonApiErrorObject", "%1: %2").arg(m_title, m_detail);
}

QJsonObject JsonApiErrorObject::toJsonObject() const
{
    QJsonObject object;
    // A null error gives an empty object, which reads back as null.
    if (m_null)
        return object;
    object.insert(QStringLiteral("id"), m_id);
    object.insert(QStringLiteral("status"), m_status);
    object.insert(QStringLiteral("code"), m_code);
    object.insert(QStringLiteral("title"), m_title);
    object.insert(QStringLiteral("detail"), m_detail);
    if (!m_meta.isEmpty())
        object.insert(QStringLiteral("meta"), m_meta);
    return object;
}

bool JsonApiErrorObject::operator==(const JsonApiErrorObject &other) const
{
    return m_null == other.m_null && m_id == other.m_id && m_status == other.m_status &&
           m_code == other.m_code && m_title == other.m_title && m_detail == other.m_detail &&
           m_meta == other.m_meta;
}

QDebug operator<<(QDebug dbg, const JsonApiErrorObject &error)
{
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "JsonApiErrorObject(" << error.toJsonObject() << ")";
    return dbg;
}
