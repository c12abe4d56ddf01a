/*
 * Declares a tree leaf that wraps a Version, with typed access on top of KyValue's variant.
 */
#pragma once

#include "KyValue.h"
#include "Version.h"

class KyVersion;
using KyVersionPtr = QSharedPointer<KyVersion>;
using KyVersionConstPtr = QSharedPointer<const KyVersion>;

// A Version in the tree; written everywhere as its text (variable length, so its
// size is -1).
class KyVersion : public KyValue
{
public:
    KyVersion();
    // Explicit, so a plain Version does not silently become a tree value.
    explicit KyVersion(const Version &version);

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    QByteArray toMidiBinary() const override;
    QJsonValue toJson() const override;
    QHttpPart toHttpPart(const QString &name) const override;
    QDebug debugPrint(QDebug dbg) const override;
    QVariant checkValue(const QVariant &value, bool &accepted) const override;

    bool setVersion(const Version &version);
    // Returns a copy, so changing the result leaves the stored version alone; use setVersion to
    // store a change.
    Version getVersion() const;
    // This and the two getters below fetch the whole version again on each call, so take
    // getVersion once when several parts are needed.
    int major() const { return getVersion().major; }
    int minor() const { return getVersion().minor; }
    int patch() const { return getVersion().patch; }
};

KY_DECLARE_DEBUG_OPERATORS(KyVersion)

Q_DECLARE_METATYPE(KyVersionPtr)
Q_DECLARE_METATYPE(KyVersionConstPtr)
