/*
 * Declares a step as a keyed container with typed access on top. The class holds no data members
 * of its own: the setters and getters work on children found through the static keys. Objects come
 * from the constructor, with starting values, or from the two static readers, and toKyMusicBinary
 * turns them back into bytes.
 */
#pragma once

#include "KyArrangementAction.h"
#include "KyArray.h"
#include "KyContainer.h"
#include "KyGameEventMessage.h"
#include "KyGameExitCondition.h"
#include "KyMusicStructs.h"
#include "KyNumericArray.h"

// One step of a game or an arrangement, mirrored from s_arrangement_event.
class KyGameEvent : public KyContainer
{
public:
    // A key and the child type stored under it belong together, since the getters ask for a fixed
    // type.
    static const QString KeyIntroMessage;
    static const QString KeyWaitForLoopStart;
    static const QString KeyResetAtStart;
    static const QString KeyNextEvent;
    static const QString KeyBackwardEvent;
    static const QString KeyForwardEvent;
    static const QString KeyCheckpointEvent;
    static const QString KeyFilledEvent;
    static const QString KeyActions;
    static const QString KeyExitCondition;
    static const QString KeyLeds;

    KyGameEvent();
    KyGameEvent(const KyGameEvent &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    // Constant, because unused action slots still take up room in the record.
    int size() const override { return ARRANGEMENT_EVENT_SIZE; }

    // Null when a nested record cannot be parsed or the action count exceeds
    // ARRANGEMENT_MAX_ACTIONS.
    static QSharedPointer<KyGameEvent> fromStruct(const s_arrangement_event &s);
    // Null for fewer than 492 bytes.
    static QSharedPointer<KyGameEvent> fromBinary(const QByteArray &data);

    bool setWaitForLoopStart(const int &value);
    // The int getters can return -1, which lies outside the children's range and makes
    // toKyMusicBinary fail.
    int getWaitForLoopStart() const;
    bool setNextEvent(const int &value);
    int getNextEvent() const;
    bool setBackwardEvent(const int &value);
    int getBackwardEvent() const;
    bool setForwardEvent(const int &value);
    int getForwardEvent() const;
    bool setResetAtStart(const bool &value);
    bool getResetAtStart() const;
    bool setCheckpointEvent(const bool &value);
    bool getCheckpointEvent() const;
    bool setFilledEvent(const bool &value);
    bool getFilledEvent() const;

    QSharedPointer<KyGameEventMessage> getIntroMessage();
    QSharedPointer<const KyGameEventMessage> getIntroMessage() const;
    void setIntroMessage(const QSharedPointer<KyGameEventMessage> &message);
    QSharedPointer<KyArray<KyArrangementAction>> getActions();
    QSharedPointer<const KyArray<KyArrangementAction>> getActions() const;
    // The writer refuses more than ARRANGEMENT_MAX_ACTIONS entries, so keep to that limit when
    // building the array.
    void setActions(const QSharedPointer<KyArray<KyArrangementAction>> &actions);
    QSharedPointer<KyGameExitCondition> getExitCondition();
    QSharedPointer<const KyGameExitCondition> getExitCondition() const;
    void setExitCondition(const QSharedPointer<KyGameExitCondition> &condition);
    QSharedPointer<KyArray<KyNumeric>> getLeds();
    QSharedPointer<const KyArray<KyNumeric>> getLeds() const;
    void setLeds(const QSharedPointer<KyArray<KyNumeric>> &leds);
};

KY_DECLARE_DEBUG_OPERATORS(KyGameEvent)
