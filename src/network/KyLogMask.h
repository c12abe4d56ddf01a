#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkRequest>
#include <QString>

// Log forms of what travels on the network, with every credential masked: token and password
// members at any depth of a JSON document, and the values of credential headers.
class KyLogMask
{
public:
    static bool isSecretKey(const QString &key);
    static bool isSecretHeader(const QByteArray &name);
    static QJsonValue masked(const QJsonValue &value);
    static QString maskedJson(const QJsonDocument &document);
    static QByteArray headerLine(const QByteArray &name, const QByteArray &value);
};
