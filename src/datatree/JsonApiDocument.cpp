/*
 * Turns a JSON:API answer into resources or errors, and back into JSON. The constructor takes the
 * \"data\" route or the \"errors\" route, and the two flags record which one succeeded. On the
 * data route, relationship entries start as bare identifiers and are then filled from
 * \"included\"; toJsonDocument does the reverse, gathering the related resources into \"included\"
 * again.
 */
#include "JsonApiDocument.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QSet>

// Starts as null and error, so each early return leaves an unusable document. Good data clears
// both flags, good errors clear only m_null. When both members are present, \"data\" is taken and
// \"errors\" is not looked at.
JsonApiDocument::JsonApiDocument(const QJsonDocument &document)
    : m_null(true)
    , m_error(true)
{
    if (document.isEmpty() || !document.isObject())
        return;
    const QJsonObject object = document.object();
    if (object.isEmpty())
        return;
    if (object.contains(QLatin1String("data"))) {
        if (readData(object)) {
            m_error = false;
            m_null = false;
        }
    } else if (object.contains(QLatin1String("errors"))) {
        if (readErrors(object))
            m_null = false;
    }
}

// An empty list makes a null document here, whereas a parsed answer with an empty \"data\" array
// is usable.
JsonApiDocument::JsonApiDocument(const QList<JsonApiResourceObject> &resources, const QJsonObject &meta)
    : m_null(resources.isEmpty())
    , m_error(false)
    , m_primaryData(resources)
    , m_meta(meta)
{}

JsonApiDocument::JsonApiDocument(const QList<JsonApiErrorObject> &errors, const QJsonObject &meta)
    : m_null(errors.isEmpty())
    , m_error(true)
    , m_errors(errors)
    , m_meta(meta)
{}

// Needs \"data\" to be an array; a single object is refused. One bad element fails the whole
// reading, yet the resources appended before it stay in m_primaryData, so callers must test
// isNull.
bool JsonApiDocument::readData(const QJsonObject &object)
{
    const QJsonValue data = object.value(QLatin1String("data"));
    if (!data.isArray())
        return false;
    const QJsonArray array = data.toArray();
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return false;
        const JsonApiResourceObject resource(element.toObject());
        if (resource.isNull())
            return false;
        m_primaryData.append(resource);
    }

    const auto includedIt = object.constFind(QLatin1String("included"));
    if (includedIt == object.constEnd())
        return true;
    if (!includedIt->isArray())
        return false;
    // Each entry takes the last included resource of its type and id: a table of those, then one
    // walk over the entries, keeps the reading linear in the size of the answer.
    QHash<QPair<int, QString>, JsonApiResourceObject> byIdentity;
    const QJsonArray included = includedIt->toArray();
    byIdentity.reserve(included.size());
    bool valid = true;
    for (const QJsonValue &element : included) {
        // A non-object element converts to an empty object, which reads as a null resource, so
        // building it before the test does no harm.
        const JsonApiResourceObject resource(element.toObject());
        if (!element.isObject() || resource.isNull()) {
            valid = false;
            break;
        }
        byIdentity.insert(qMakePair(resource.id(), resource.type()), resource);
    }
    // A bad element ends the reading, but the entries named by the ones before it stay completed.
    if (!byIdentity.isEmpty()) {
        // Works on references, so the stored resources themselves change. Only the direct entries
        // of a primary resource are filled: if resource 1 names 7 and the included 7 names 9, the
        // entry for 7 gets its attributes and its link to 9, but 9 stays as it was read there.
        for (JsonApiResourceObject &primary : m_primaryData) {
            JsonApiResourceObject::Relationships &relationships = primary.relationships();
            for (auto it = relationships.begin(); it != relationships.end(); ++it) {
                const auto found = byIdentity.constFind(qMakePair(it->id(), it->type()));
                if (found == byIdentity.constEnd())
                    continue;
                it->setAttributes(found->attributes());
                it->setRelationships(found->relationships());
                it->setMeta(found->meta());
            }
        }
    }
    return valid;
}

// An element that is not an object is skipped, while an object that does not read as an error
// fails the document. An empty array succeeds and gives an error document without errors.
bool JsonApiDocument::readErrors(const QJsonObject &object)
{
    const QJsonValue errors = object.value(QLatin1String("errors"));
    if (!errors.isArray())
        return false;
    const QJsonArray array = errors.toArray();
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        const JsonApiErrorObject error(element.toObject());
        if (error.isNull())
            return false;
        m_errors.append(error);
    }
    return true;
}

QString JsonApiDocument::errorStr() const
{
    if (m_null || !m_error || m_errors.isEmpty())
        return QString();
    // One error is shown alone as \"title: detail\". Two or more become a heading followed by one
    // indented line for each.
    if (m_errors.size() == 1)
        return m_errors.first().toString();
    QString text = QCoreApplication::translate("QObject", "Errors:");
    for (const JsonApiErrorObject &error : m_errors)
        text += QCoreApplication::translate("JsonApiDocument", "\n  - %1").arg(error.toString());
    return text;
}

QJsonDocument JsonApiDocument::toJsonDocument() const
{
    if (m_null)
        return QJsonDocument();
    QJsonObject object;
    if (m_error) {
        QJsonArray errors;
        for (const JsonApiErrorObject &error : m_errors)
            errors.append(error.toJsonObject());
        object.insert(QStringLiteral("errors"), errors);
        return QJsonDocument(object);
    }
    QJsonArray data;
    QJsonArray included;
    // Shared by all primary resources: includedResources removes duplicates within one resource
    // only, so two resources naming the same one would otherwise write it twice. The first entry
    // met is the one written.
    QSet<QPair<int, QString>> written;
    for (const JsonApiResourceObject &primary : m_primaryData) {
        data.append(primary.toJsonObject());
        const QList<JsonApiResourceObject> related = primary.includedResources();
        for (const JsonApiResourceObject &resource : related) {
            const QPair<int, QString> identity(resource.id(), resource.type());
            if (written.contains(identity))
                continue;
            written.insert(identity);
            included.append(resource.toJsonObject());
        }
    }
    object.insert(QStringLiteral("data"), data);
    object.insert(QStringLiteral("included"), included);
    return QJsonDocument(object);
}

bool JsonApiDocument::operator==(const JsonApiDocument &other) const
{
    // The lists compare in order, so the same resources in another order make a different
    // document.
    return m_null == other.m_null && m_error == other.m_error && m_primaryData == other.m_primaryData &&
           m_errors == other.m_errors && m_meta == other.m_meta;
}

QDebug operator<<(QDebug dbg, const JsonApiDocument &document)
{
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "JsonApiDocument(" << document.toJsonDocument() << ")";
    return dbg;
}
