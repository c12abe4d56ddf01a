/*
 * Holds a condition as one enumerated type and two 16-bit values, and converts it to and from an
 * 8-byte layout. The type takes bytes 0 to 3, the first value 4 and 5, and the second 6 and 7.
 * KyGameEvent embeds these bytes in its own record.
 */
#include "KyGameExitCondition.h"

#include "KyEnum.h"
#include "KyLogging.h"
#include "KyRecordAccess.h"

const QString KyGameExitCondition::KeyType = QStringLiteral("Type");
const QString KyGameExitCondition::KeyValue1 = QStringLiteral("Value1");
const QString KyGameExitCondition::KeyValue2 = QStringLiteral("Value2");

KyGameExitCondition::KyGameExitCondition()
{
    // Arguments follow the numeric children below: starting value, width of 4 bytes, upper bound
    // and lower bound.
    addChild(KeyType, new KyEnum<ArrangementStructs::ARRANGEMENT_EXITCONDITION>(
                          ArrangementStructs::ARRANGEMENTEXITCONDITION_NONE, 4,
                          ArrangementStructs::NUM_ARRANGEMENTEXITCONDITION, 0));
    addChild(KeyValue1, new KyNumeric(0, 2, 65535, 0));
    addChild(KeyValue2, new KyNumeric(0, 2, 65535, 0));
}

QSharedPointer<KyObject> KyGameExitCondition::clone() const
{
    return QSharedPointer<KyGameExitCondition>::create(*this);
}

QSharedPointer<KyGameExitCondition> KyGameExitCondition::fromStruct(const s_arrangement_exit_condition &s)
{
    auto condition = QSharedPointer<KyGameExitCondition>::create();
    // The raw number goes straight to the child instead of through setType, so that an unknown
    // number need not be cast to the enumeration first.
    bool ok = KyRecordAccess::setNumeric(*condition, KeyType, KyBytes::i32(s.data));
    ok = condition->setValue1(KyBytes::u16(s.data + 4)) && ok;
    ok = condition->setValue2(KyBytes::u16(s.data + 6)) && ok;
    if (!ok)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KyGameExitCondition::fromStruct():\n"
                                          << "An attribute was not properly set";
    // Returned even when a field was refused; the log entry is the only sign of it.
    return condition;
}

QByteArray KyGameExitCondition::toKyMusicBinary() const
{
    const int type = getType();
    const int value1 = getValue1();
    const int value2 = getValue2();
    // Without this test, a missing value of -1 would be written as 65535 in a two-byte field.
    if (type == -1 || value1 == -1 || value2 == -1)
        return QByteArray();
    QByteArray out(ARRANGEMENT_EXIT_CONDITION_SIZE, '\0');
    KyBytes::setU32(KyBytes::at(out, 0), static_cast<quint32>(type));
    KyBytes::setU16(KyBytes::at(out, 4), static_cast<quint32>(value1));
    KyBytes::setU16(KyBytes::at(out, 6), static_cast<quint32>(value2));
    return out;
}

bool KyGameExitCondition::setType(const ArrangementStructs::ARRANGEMENT_EXITCONDITION &type)
{
    return KyRecordAccess::setNumeric(*this, KeyType, static_cast<int>(type));
}
// Returns int and not the enumeration, which leaves room for -1 when no type is available.
int KyGameExitCondition::getType() const
{
    return KyRecordAccess::numeric(*this, KeyType);
}
bool KyGameExitCondition::setValue1(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyValue1, value);
}
int KyGameExitCondition::getValue1() const
{
    return KyRecordAccess::numeric(*this, KeyValue1);
}
bool KyGameExitCondition::setValue2(const int &value)
{
    return KyRecordAccess::setNumeric(*this, KeyValue2, value);
}
int KyGameExitCondition::getValue2() const
{
    return KyRecordAccess::numeric(*this, KeyValue2);
}

KY_DEFINE_DEBUG_OPERATORS(KyGameExitCondition)
