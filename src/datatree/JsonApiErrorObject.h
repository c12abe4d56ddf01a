/*
 * Carries the fields of one error together with a null flag settled at construction. There are no
 * setters, so an existing object changes only by assignment of another.
 */
#pragma once

#include <QDebug>
#include <QJsonObject>
#include <QString>

// One error of a JSON:API error answer.
class JsonApiErrorObject
{
public:
    JsonApiErrorObject();
    explicit JsonApiErrorObject(const QJsonObject &object);
    JsonApiErrorObject(int id, int status, const QString &code, const QString &title, const QString &detail,
                       const QJsonObject &meta);

    bool isNull() const { return m_null; }
    int id() const { return m_id; }
    int status() const { return m_status; }
    QString code() const { return m_code; }
    QString title() const { return m_title; }
    QString detail() const { return m_detail; }
    QJsonObject meta() const { return m_meta; }

    // "title: detail", for the user.
    QString toString() const;
    QJsonObject toJsonObject() const;

    bool operator==(const JsonApiErrorObject &other) const;
    bool operator!=(const JsonApiErrorObject &other) const { return !(*this == other); }

private:
    // Returns false when the object must be null. Fields may already be filled by then, so isNull
    // has to be tested before they are used.
    bool read(const QJsonObject &object);

    bool m_null;
    // -1, like m_status, in a default-built error.
    int m_id;
    int m_status;
    QString m_code;
    QString m_title;
    QString m_detail;
    QJsonObject m_meta;
};

QDebug operator<<(QDebug dbg, const JsonApiErrorObject &error);
