/*
 * Declares a small keyed container for a type and its two values. The static reader builds it from
 * a record, and toKyMusicBinary produces the same 8 bytes again.
 */
#pragma once

#include "ArrangementStructs.h"
#include "KyContainer.h"
#include "KyMusicStructs.h"

// The condition that ends a game step.
class KyGameExitCondition : public KyContainer
{
public:
    static const QString KeyType;
    static const QString KeyValue1;
    static const QString KeyValue2;

    KyGameExitCondition();
    KyGameExitCondition(const KyGameExitCondition &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    int size() const override { return ARRANGEMENT_EXIT_CONDITION_SIZE; }

    static QSharedPointer<KyGameExitCondition> fromStruct(const s_arrangement_exit_condition &s);

    // Takes the enumeration, so callers cannot pass a plain int by accident.
    bool setType(const ArrangementStructs::ARRANGEMENT_EXITCONDITION &type);
    int getType() const;
    // Both values must fit 0 to 65535, as each is stored in two bytes.
    bool setValue1(const int &value);
    int getValue1() const;
    bool setValue2(const int &value);
    int getValue2() const;
};

KY_DECLARE_DEBUG_OPERATORS(KyGameExitCondition)
