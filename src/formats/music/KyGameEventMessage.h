/*
 * Declares a keyed container of three short texts with a fixed binary size. Callers use the
 * numbered accessors, and the key-based helpers stay private.
 */
#pragma once

#include "KyContainer.h"
#include "KyMusicStructs.h"

// The three-line message a game step shows on the instrument.
class KyGameEventMessage : public KyContainer
{
public:
    static const QString KeyLine1;
    static const QString KeyLine2;
    static const QString KeyLine3;

    KyGameEventMessage();
    KyGameEventMessage(const KyGameEventMessage &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    // Does not depend on the text, because short lines are padded.
    int size() const override { return ARRANGEMENT_MSG_SIZE; }

    static QSharedPointer<KyGameEventMessage> fromStruct(const s_arrangement_msg &s);

    // The result is false when the line's child is missing or refuses the text.
    bool setLine1(const QString &line);
    bool setLine2(const QString &line);
    bool setLine3(const QString &line);
    QString getLine1() const;
    QString getLine2() const;
    QString getLine3() const;

private:
    bool setLine(const QString &key, const QString &line);
    QString getLine(const QString &key) const;
};

KY_DECLARE_DEBUG_OPERATORS(KyGameEventMessage)
