/*
 * Converts one four-byte action between its raw record and a container with four named children.
 * fromBinary() checks the length and hands over to fromStruct(), which fills the children;
 * toKyMusicBinary() collects them again in the same byte order: type, item, command, value. The
 * accessors reach the children by key through KyRecordAccess, and writing takes a -1 from a getter
 * as a failure.
 */
#include "KyArrangementAction.h"

#include "KyEnum.h"
#include "KyLogging.h"
#include "KyRecordAccess.h"

const QString KyArrangementAction::KeyType = QStringLiteral("Type");
const QString KyArrangementAction::KeyItem = QStringLiteral("Item");
const QString KyArrangementAction::KeyCommand = QStringLiteral("Command");
const QString KyArrangementAction::KeyValue = QStringLiteral("Value");

KyArrangementAction::KyArrangementAction()
{
    addChild(KeyType, new KyEnum<ArrangementStructs::ARRANGEMENT_EVENTACTION>(
                          ArrangementStructs::ARRANGEMENTEVENTACTION_NONE, 1,
                          ArrangementStructs::NUM_ARRANGEMENTEVENTACTION, 0));
    addChild(KeyItem, new KyNumeric(0, 1, 255, 0));
    addChild(KeyCommand, new KyNumeric(0, 1, 255, 0));
    addChild(KeyValue, new KyNumeric(0, 1, 255, 0));
}

QSharedPointer<KyObject> KyArrangementAction::clone() const
{
    return QSharedPointer<KyArrangementAction>::create(*this);
}

QSharedPointer<KyArrangementAction> KyArrangementAction::fromStruct(const s_arrangement_event_action &s)
{
    auto action = QSharedPointer<KyArrangementAction>::create();
    // The raw byte is set by key because setType() takes the enum, not an int. In the lines below
    // the setter stands left of && so that it runs even after an earlier failure; with ok first,
    // one refused byte would leave the later fields at their defaults.
    bool ok = KyRecordAccess::setNumeric(*action, KeyType, s.data[0]);
    ok = action->setItem(s.data[1]) && ok;
    ok = action->setCommand(s.data[2]) && ok;
    ok = action->setValue(s.data[3]) && ok;
    // A refused value is only logged at debug level; the caller still receives the action.
    if (!ok)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KyArrangementAction::fromStruct():\n"
                                          << "An attribute was not properly set";
    return action;
}

QSharedPointer<KyArrangementAction> KyArrangementAction::fromBinary(const QByteArray &data)
{
    // Keeps the struct load inside the buffer. Longer input is accepted and its extra bytes are
    // ignored.
    if (data.size() < ARRANGEMENT_ACTION_SIZE) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyArrangementAction::fromBinary():\n"
                                      << "data too short:" << data.size();
        return {};
    }
    return fromStruct(KyBytes::load<s_arrangement_event_action>(data.constData()));
}

QByteArray KyArrangementAction::toKyMusicBinary() const
{
    const int values[4] = {getType(), getItem(), getCommand(), getValue()};
    QByteArray out(ARRANGEMENT_ACTION_SIZE, '\0');
    for (int i = 0; i < 4; ++i) {
        // Masked with 0xFF, a -1 would be written as 255, which looks like a real value, so one
        // unreadable field empties the whole result.
        if (values[i] == -1)
            return QByteArray();
        out[i] = static_cast<char>(values[i] & 0xFF);
    }
    return out;
}

bool KyArrangementAction::setType(const ArrangementStructs::ARRANGEMENT_EVENTACTION &type)
{
    return KyRecordAccess::setNumeric(*this, KeyType, static_cast<int>(type));
}
int KyArrangementAction::getType() const
{
    return KyRecordAccess::numeric(*this, KeyType);
}
bool KyArrangementAction::setItem(const int &item)
{
    return KyRecordAccess::setNumeric(*this, KeyItem, item);
}
int KyArrangementAction::getItem() const
{
    return KyRecordAccess::numeric(*this, KeyItem);
}
bool KyArrangementAction::setCommand(const int &command)
{
    return KyRecordAccess::setNumeric(*this, KeyCommand, command);
}
int KyArrangementAction::getCommand() const
{
    return KyRecordAccess::numeric(*this, KeyCommand);
}
bool KyArrangementAction::setValue(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyValue, value);
}
int KyArrangementAction::getValue() const
{
    return KyRecordAccess::numeric(*this, KeyValue);
}

KY_DEFINE_DEBUG_OPERATORS(KyArrangementAction)
