#pragma once

#include "KyBinaryData.h"
#include "KyBoolean.h"
#include "KyContainer.h"
#include "KyNumeric.h"
#include "KyString.h"

// The record-accessor convention of the format records in one place: a setter
// hands the value to the child's own check and reports whether it was taken
// unchanged; a getter falls back to -1, a null text, false or an empty array
// when the child is missing.
namespace KyRecordAccess {
inline int numeric(const KyContainer &record, const QString &key)
{
    const auto child = record.getChildAs<KyNumeric>(key);
    return child ? child->getNumeric() : -1;
}
inline bool setNumeric(KyContainer &record, const QString &key, int value)
{
    const auto child = record.getChildAs<KyNumeric>(key);
    return child && child->setNumeric(value);
}
inline QString string(const KyContainer &record, const QString &key)
{
    const auto child = record.getChildAs<KyString>(key);
    return child ? child->getString() : QString();
}
inline bool setString(KyContainer &record, const QString &key, const QString &value)
{
    const auto child = record.getChildAs<KyString>(key);
    return child && child->setString(value);
}
inline bool boolean(const KyContainer &record, const QString &key)
{
    const auto child = record.getChildAs<KyBoolean>(key);
    return child && child->getBoolean();
}
inline bool setBoolean(KyContainer &record, const QString &key, bool value)
{
    const auto child = record.getChildAs<KyBoolean>(key);
    return child && child->setBoolean(value);
}
inline QByteArray binary(const KyContainer &record, const QString &key)
{
    const auto child = record.getChildAs<KyBinaryData>(key);
    return child ? child->getBinaryData() : QByteArray();
}
inline bool setBinary(KyContainer &record, const QString &key, const QByteArray &value)
{
    const auto child = record.getChildAs<KyBinaryData>(key);
    return child && child->setBinaryData(value);
}
} // namespace KyRecordAccess
