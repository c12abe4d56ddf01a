#pragma once

#include <QDebug>
#include <QJsonObject>
#include <QList>
#include <QMultiMap>
#include <QString>

// One resource of a JSON:API answer, read strictly: a numeric id, a type, and
// every relationship carrying "data". Relationship entries under one name are
// kept newest first (QMultiMap order), so a to-many array reads back reversed.
class JsonApiResourceObject
{
public:
    using Relationships = QMultiMap<QString, JsonApiResourceObject>;

    JsonApiResourceObject();
    explicit JsonApiResourceObject(const QJsonObject &object);
    JsonApiResourceObject(int id, const QString &type, const QJsonObject &attributes,
                          const Relationships &relationships, const QJsonObject &meta);

    bool isNull() const { return m_null; }
    int id() const { return m_id; }
    QString type() const { return m_type; }
    QJsonObject attributes() const { return m_attributes; }
    QJsonObject meta() const { return m_meta; }
    Relationships &relationships() { return m_relationships; }
    Relationships relationships() const { return m_relationships; }

    void setAttributes(const QJsonObject &attributes) { m_attributes = attributes; }
    void setRelationships(const Relationships &relationships) { m_relationships = relationships; }
    void setMeta(const QJsonObject &meta) { m_meta = meta; }

    // Every relationship entry in store order, each (id, type) once.
    QList<JsonApiResourceObject> includedResources() const;
    QJsonObject toJsonObject() const;

    bool operator==(const JsonApiResourceObject &other) const;
    bool operator!=(const JsonApiResourceObject &other) const { return !(*this == other); }

private:
    bool read(const QJsonObject &object);

    bool m_null;
    int m_id;
    QString m_type;
    QJsonObject m_attributes;
    Relationships m_relationships;
    QJsonObject m_meta;
};

QDebug operator<<(QDebug dbg, const JsonApiResourceObject &resource);
