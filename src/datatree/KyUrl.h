/*
 * Declares a tree leaf for a link, built on KyValue's storage and its checked assignment.
 */
#pragma once

#include "KyValue.h"

#include <QUrl>

class KyUrl;
using KyUrlPtr = QSharedPointer<KyUrl>;
using KyUrlConstPtr = QSharedPointer<const KyUrl>;

// A link from the web service; it has no instrument binary form.
class KyUrl : public KyValue
{
public:
    explicit KyUrl(const QUrl &url = QUrl());

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    QJsonValue toJson() const override;
    QDebug debugPrint(QDebug dbg) const override;
    QVariant checkValue(const QVariant &value, bool &accepted) const override;

    // Converts on each call, because checkValue also lets through other types that can become a
    // QUrl, such as strings.
    QUrl getUrl() const { return m_value.toUrl(); }
    bool setUrl(const QUrl &url) { return setValue(url); }
};

KY_DECLARE_DEBUG_OPERATORS(KyUrl)

Q_DECLARE_METATYPE(KyUrlPtr)
Q_DECLARE_METATYPE(KyUrlConstPtr)
