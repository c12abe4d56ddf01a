/*
 * Presents a step's action as a keyed container, with accessors over its children and conversions
 * from and to the raw record. The constructor creates the children under the same keys that the
 * accessors look up, so both must change together.
 */
#pragma once

#include "ArrangementStructs.h"
#include "KyContainer.h"
#include "KyMusicStructs.h"

// One action of a game step: type, item, command and value bytes.
class KyArrangementAction : public KyContainer
{
public:
    static const QString KeyType;
    static const QString KeyItem;
    static const QString KeyCommand;
    static const QString KeyValue;

    KyArrangementAction();
    KyArrangementAction(const KyArrangementAction &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    // Fixed whatever the fields hold, even when toKyMusicBinary() returns an empty array because a
    // field could not be read.
    int size() const override { return ARRANGEMENT_ACTION_SIZE; }

    static QSharedPointer<KyArrangementAction> fromStruct(const s_arrangement_event_action &s);
    // Null for fewer than four bytes.
    static QSharedPointer<KyArrangementAction> fromBinary(const QByteArray &data);

    bool setType(const ArrangementStructs::ARRANGEMENT_EVENTACTION &type);
    int getType() const;
    bool setItem(const int &item);
    int getItem() const;
    bool setCommand(const int &command);
    int getCommand() const;
    bool setValue(const int &value);
    int getValue() const;
};

KY_DECLARE_DEBUG_OPERATORS(KyArrangementAction)
