#include "JsonApiResourceObject.h"

#include <QJsonArray>

namespace {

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

JsonApiResourceObject::JsonApiResourceObject(int id, const QString &type, const QJsonObject &attributes,
                                             const Relationships &relationships, const QJsonObject &meta)
    : m_null(id < 0 || type.isEmpty())
    , m_id(id)
    , m_type(type)
    , m_attributes(attributes)
    , m_relationships(relationships)
    , m_meta(meta)
{}

bool JsonApiResourceObject::read(const QJsonObject &object)
{
    const auto idIt = object.constFind(QLatin1String("id"));
    const auto typeIt = object.constFind(QLatin1String("type"));
    if (idIt == object.constEnd() || typeIt == object.constEnd())
        return false;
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
                const QJsonArray array = dataIt->toArray();
                for (const QJsonValue &element : array) {
                    const JsonApiResourceObject related = readRelated(element, ok);
                    if (!ok)
                        return false;
                    m_relationships.insert(it.key(), related);
                }
            } else {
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
    for (auto it = m_relationships.constBegin(); it != m_relationships.constEnd(); ++it) {
        bool seen = false;
        for (const JsonApiResourceObject &earlier : qAsConst(result)) {
            if (earlier.m_id == it->m_id && earlier.m_type == it->m_type) {
                seen = true;
                break;
            }
        }
        if (!seen)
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
        QJsonObject relationships;
        for (auto it = m_relationships.constBegin(); it != m_relationships.constEnd(); ++it) {
            const QJsonObject identifier{{QStringLiteral("type"), it->m_type},
                                         {QStringLiteral("id"), it->m_id}};
            QJsonObject relationship = relationships.value(it.key()).toObject();
            const QJsonValue data = relationship.value(QLatin1String("data"));
            if (data.isUndefined()) {
                relationship.insert(QStringLiteral("data"), identifier);
            } else {
                QJsonArray array = data.isArray() ? data.toArray() : QJsonArray{data};
                array.append(identifier);
                relationship.insert(QStringLiteral("data"), array);
            }
            relationships.insert(it.key(), relationship);
        }
        object.insert(QStringLiteral("relationships"), relationships);
    }
    if (!m_meta.isEmpty())
        object.insert(QStringLiteral("meta"), m_meta);
    return object;
}

bool JsonApiResourceObject::operator==(const JsonApiResourceObject &other) const
{
    if (m_null != other.m_null || m_id != other.m_id || m_type != other.m_type ||
        m_attributes != other.m_attributes || m_meta != other.m_meta ||
        m_relationships.size() != other.m_relationships.size())
        return false;
    auto mine = m_relationships.constBegin();
    auto theirs = other.m_relationships.constBegin();
    for (; mine != m_relationships.constEnd(); ++mine, ++theirs) {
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
