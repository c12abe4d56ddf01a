#include "KyModelDisplayData.h"

#include <QObject>

KyModelDisplayData::KyModelDisplayData()
    : KyModelDisplayData(true, false, true, QObject::tr("error"), -1, QStringList(), -1, QString(), {})
{}

KyModelDisplayData::KyModelDisplayData(bool isNull, bool isEmpty, bool isCompatible,
                                       const QString &displayString, int databaseId, const QStringList &lists,
                                       int indexInDevice, const QString &deviceSerialNumber,
                                       const QMap<QString, QVariant> &otherData)
    : m_isNull(isNull)
    , m_isEmpty(isEmpty)
    , m_isCompatible(isCompatible)
    , m_displayString(displayString)
    , m_databaseId(databaseId)
    , m_lists(lists)
    , m_indexInDevice(indexInDevice)
    , m_deviceSerialNumber(deviceSerialNumber)
    , m_otherData(otherData)
{}

KyModelDisplayData::KyModelDisplayData(bool isNull, bool isEmpty, bool isCompatible,
                                       const QString &displayString, const QMap<QString, QVariant> &otherData)
    : KyModelDisplayData(isNull, isEmpty, isCompatible, displayString, -1, QStringList(), -1, QString(),
                         otherData)
{}

KyModelDisplayData::KyModelDisplayData(bool isNull, bool isEmpty, bool isCompatible,
                                       const QString &displayString, int databaseId, const QStringList &lists,
                                       const QMap<QString, QVariant> &otherData)
    : KyModelDisplayData(isNull, isEmpty, isCompatible, displayString, databaseId, lists, -1, QString(),
                         otherData)
{}

KyModelDisplayData::KyModelDisplayData(bool isNull, bool isEmpty, bool isCompatible,
                                       const QString &displayString, int indexInDevice,
                                       const QString &deviceSerialNumber,
                                       const QMap<QString, QVariant> &otherData)
    : KyModelDisplayData(isNull, isEmpty, isCompatible, displayString, -1, QStringList(), indexInDevice,
                         deviceSerialNumber, otherData)
{}

bool KyModelDisplayData::operator==(const KyModelDisplayData &other) const
{
    return m_isNull == other.m_isNull && m_isEmpty == other.m_isEmpty &&
           m_isCompatible == other.m_isCompatible && m_displayString == other.m_displayString &&
           m_databaseId == other.m_databaseId && m_lists == other.m_lists &&
           m_indexInDevice == other.m_indexInDevice && m_deviceSerialNumber == other.m_deviceSerialNumber &&
           m_otherData == other.m_otherData;
}

void KyModelDisplayData::registerMetaTypes()
{
    qRegisterMetaType<KyModelDisplayData>("KyModelDisplayData");
    qRegisterMetaType<QList<KyModelDisplayData>>("QList<KyModelDisplayData>");
}

// Linked in by anyone who builds a display data, so queued signals carrying it work
// without each worker remembering to register it.
namespace {
void registerDisplayDataMetaTypes()
{
    KyModelDisplayData::registerMetaTypes();
}
} // namespace
Q_CONSTRUCTOR_FUNCTION(registerDisplayDataMetaTypes)

QDebug operator<<(QDebug debug, const KyModelDisplayData &data)
{
    debug.nospace() << "KyModelDisplayData("
                    << "isNull:" << (data.isNull() ? "true" : "false")
                    << ", isEmpty:" << (data.isEmpty() ? "true" : "false")
                    << ", isCompatible:" << (data.isCompatible() ? "true" : "false")
                    << ", displayString:" << data.displayString() << ", databaseId:" << data.databaseId()
                    << ", lists:" << data.lists() << ", indexInDevice:" << data.indexInDevice()
                    << ", deviceSerialNumber:" << data.deviceSerialNumber()
                    << ", otherData:" << data.otherData() << ")";
    return debug.space();
}
