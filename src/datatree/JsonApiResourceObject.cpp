/*
 * Reads one JSON:API resource with its relationships and writes it back. Each relationship entry
 * is itself a resource, so reading, comparing and copying recurse through them. A failure at any
 * depth makes the outermost resource null. Writing goes one level only: relationships come out as
 * bare type and id pairs, and includedResources hands over the full entries for the caller to
 * write elsewhere.
 */
#include "JsonApiResourceObject.h"

#include <QJsonArray>
#include <QSet>

namespace {

// Sets ok on both paths, so the caller may reuse one variable over a loop. The constructor used
// here calls read again, which is how nested relationships are followed.
JsonApiResourceObject readRelated(const QJsonValue &value, bool &ok)
{
    if (!value.isObject()) {
        ok = false;
        return JsonApiResourceObject();
    }
    JsonApiResourceObject related(value.toObject());
    ok = !related.isNull();
    return related;
}

} // namespace

JsonApiResourceObject::JsonApiResourceObject()
    : m_null(true)
    , m_id(-1)
{}

JsonApiResourceObject::JsonApiResourceObject(const QJsonObject &object)
    : JsonApiResourceObject()
{
    m_null = !read(object);
}

// Values given directly are checked for a negative id and an empty type, which read does not
// refuse.
JsonApiResourceObject::JsonApiResourceObject(int id, const QString &type, const QJsonObject &attributes,
                                             const Relationships &relationships, const QJsonObject &meta)
    : m_null(id < 0 || type.isEmpty())
    , m_id(id)
    , m_type(type)
    , m_attributes(attributes)
    , m_relationships(relationships)
    , m_meta(meta)
{}

// Fills the fields as it goes and stops at the first wrong one, so a null resource may hold part
// of its content. \"id\" and \"type\" are required; \"attributes\", \"relationships\" and \"meta\"
// may be absent, but must be objects when present.
bool JsonApiResourceObject::read(const QJsonObject &object)
{
    const auto idIt = object.constFind(QLatin1String("id"));
    const auto typeIt = object.constFind(QLatin1String("type"));
    if (idIt == object.constEnd() || typeIt == object.constEnd())
        return false;
    // The id must be a JSON number: 12 is read, \"12\" makes the resource null.
    if (!idIt->isDouble())
        return false;
    m_id = idIt->toInt();
    if (!typeIt->isString())
        return false;
    m_type = typeIt->toString();

    const auto attributesIt = object.constFind(QLatin1String("attributes"));
    if (attributesIt != object.constEnd()) {
        if (!attributesIt->isObject())
            return false;
        m_attributes = attributesIt->toObject();
    }

    const auto relationshipsIt = object.constFind(QLatin1String("relationships"));
    if (relationshipsIt != object.constEnd()) {
        if (!relationshipsIt->isObject())
            return false;
        const QJsonObject relationships = relationshipsIt->toObject();
        for (auto it = relationships.constBegin(); it != relationships.constEnd(); ++it) {
            if (!it->isObject())
                return false;
            const QJsonObject relationship = it->toObject();
            const auto dataIt = relationship.constFind(QLatin1String("data"));
            if (dataIt == relationship.constEnd())
                return false;
            bool ok = false;
            if (dataIt->isObject()) {
                const JsonApiResourceObject related = readRelated(*dataIt, ok);
                if (!ok)
                    return false;
                m_relationships.insert(it.key(), related);
            } else if (dataIt->isArray()) {
                // A to-many relationship becomes several entries under one key. An empty array
                // adds none, so its name is not kept and toJsonObject will not write it.
                const QJsonArray array = dataIt->toArray();
                for (const QJsonValue &element : array) {
                    const JsonApiResourceObject related = readRelated(element, ok);
                    if (!ok)
                        return false;
                    m_relationships.insert(it.key(), related);
                }
            } else {
                // Anything else, JSON null included, makes the whole resource null.
                return false;
            }
        }
    }

    const auto metaIt = object.constFind(QLatin1String("meta"));
    if (metaIt != object.constEnd()) {
        if (!metaIt->isObject())
            return false;
        m_meta = metaIt->toObject();
    }
    return true;
}

QList<JsonApiResourceObject> JsonApiResourceObject::includedResources() const
{
    QList<JsonApiResourceObject> result;
    // Names are walked in key order and one resource may stand under several of them. The first
    // entry met is kept, even if a later one with the same identity carries more attributes.
    QSet<QPair<int, QString>> seen;
    for (auto it = m_relationships.constBegin(); it != m_relationships.constEnd(); ++it) {
        const QPair<int, QString> identity(it->m_id, it->m_type);
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        result.append(*it);
    }
    return result;
}

QJsonObject JsonApiResourceObject::toJsonObject() const
{
    QJsonObject object;
    if (m_null)
        return object;
    object.insert(QStringLiteral("type"), m_type);
    object.insert(QStringLiteral("id"), m_id);
    object.insert(QStringLiteral("attributes"), m_attributes);
    if (!m_relationships.isEmpty()) {
        // The entries of one name lie next to each other in the store: each name's identifiers are
        // gathered in one array and written once, the only entry of a name in the to-one form.
        QJsonObject relationships;
        auto it = m_relationships.constBegin();
        // The inner loop does the advancing. It takes at least one step, as name was just read
        // from the same entry, so the outer loop ends.
        while (it != m_relationships.constEnd()) {
            const QString name = it.key();
            QJsonArray identifiers;
            for (; it != m_relationships.constEnd() && it.key() == name; ++it)
                identifiers.append(
                    QJsonObject{{QStringLiteral("type"), it->m_type}, {QStringLiteral("id"), it->m_id}});
            // Entries read from [1, 2] are stored newest first and come out as [2, 1]. An array
            // that held one element comes out as a single object.
            const QJsonValue data = identifiers.size() == 1 ? identifiers.first() : QJsonValue(identifiers);
            relationships.insert(name, QJsonObject{{QStringLiteral("data"), data}});
        }
        object.insert(QStringLiteral("relationships"), relationships);
    }
    if (!m_meta.isEmpty())
        object.insert(QStringLiteral("meta"), m_meta);
    return object;
}

bool JsonApiResourceObject::operator==(const JsonApiResourceObject &other) const
{
    // The relationship counts are compared here because the loop below tests only its own end and
    // moves the other iterator along with it.
    if (m_null != other.m_null || m_id != other.m_id || m_type != other.m_type ||
        m_attributes != other.m_attributes || m_meta != other.m_meta ||
        m_relationships.size() != other.m_relationships.size())
        return false;
    auto mine = m_relationships.constBegin();
    auto theirs = other.m_relationships.constBegin();
    for (; mine != m_relationships.constEnd(); ++mine, ++theirs) {
        // Entries under one name are compared in store order, so the same ones inserted in another
        // order are unequal. The value comparison recurses into this operator.
        if (mine.key() != theirs.key() || !(*mine == *theirs))
            return false;
    }
    return true;
}

QDebug operator<<(QDebug dbg, const JsonApiResourceObject &resource)
{
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "JsonApiResourceObject(" << resource.toJsonObject() << ")";
    return dbg;
}
