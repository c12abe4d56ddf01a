#pragma once

#include "JsonApiErrorObject.h"
#include "JsonApiResourceObject.h"

#include <QJsonDocument>

// A JSON:API answer, read strictly. Null means unusable; a usable document is
// either data (primaryData) or errors (isError, errorStr). isError is also true
// for a null document, so test isNull first.
class JsonApiDocument
{
public:
    explicit JsonApiDocument(const QJsonDocument &document);
    JsonApiDocument(const QList<JsonApiResourceObject> &resources, const QJsonObject &meta);
    JsonApiDocument(const QList<JsonApiErrorObject> &errors, const QJsonObject &meta);

    bool isNull() const { return m_null; }
    bool isError() const { return m_error; }
    QList<JsonApiResourceObject> primaryData() const { return m_primaryData; }
    QList<JsonApiErrorObject> errors() const { return m_errors; }
    QJsonObject meta() const { return m_meta; }

    QString errorStr() const;
    QJsonDocument toJsonDocument() const;

    bool operator==(const JsonApiDocument &other) const;
    bool operator!=(const JsonApiDocument &other) const { return !(*this == other); }

private:
    bool readData(const QJsonObject &object);
    bool readErrors(const QJsonObject &object);

    bool m_null;
    bool m_error;
    QList<JsonApiResourceObject> m_primaryData;
    QList<JsonApiErrorObject> m_errors;
    QJsonObject m_meta;
};

QDebug operator<<(QDebug dbg, const JsonApiDocument &document);
