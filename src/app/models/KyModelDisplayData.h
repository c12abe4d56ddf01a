#pragma once

#include <QDebug>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

// What a list row shows before its record is loaded: workers send these, the full record
// is fetched on demand.
class KyModelDisplayData
{
public:
    KyModelDisplayData();
    KyModelDisplayData(bool isNull, bool isEmpty, bool isCompatible, const QString &displayString,
                       int databaseId, const QStringList &lists, int indexInDevice,
                       const QString &deviceSerialNumber, const QMap<QString, QVariant> &otherData);
    // Neither stored locally nor on an instrument.
    KyModelDisplayData(bool isNull, bool isEmpty, bool isCompatible, const QString &displayString,
                       const QMap<QString, QVariant> &otherData);
    // A row of the local library.
    KyModelDisplayData(bool isNull, bool isEmpty, bool isCompatible, const QString &displayString,
                       int databaseId, const QStringList &lists, const QMap<QString, QVariant> &otherData);
    // A slot of an instrument.
    KyModelDisplayData(bool isNull, bool isEmpty, bool isCompatible, const QString &displayString,
                       int indexInDevice, const QString &deviceSerialNumber,
                       const QMap<QString, QVariant> &otherData);

    bool isNull() const { return m_isNull; }
    void setIsNull(bool value) { m_isNull = value; }
    bool isEmpty() const { return m_isEmpty; }
    void setIsEmpty(bool value) { m_isEmpty = value; }
    bool isCompatible() const { return m_isCompatible; }
    void setIsCompatible(bool value) { m_isCompatible = value; }
    QString displayString() const { return m_displayString; }
    void setDisplayString(const QString &value) { m_displayString = value; }
    int databaseId() const { return m_databaseId; }
    void setDatabaseId(int value) { m_databaseId = value; }
    QStringList lists() const { return m_lists; }
    void setLists(const QStringList &value) { m_lists = value; }
    int indexInDevice() const { return m_indexInDevice; }
    void setIndexInDevice(int value) { m_indexInDevice = value; }
    QString deviceSerialNumber() const { return m_deviceSerialNumber; }
    void setDeviceSerialNumber(const QString &value) { m_deviceSerialNumber = value; }
    QMap<QString, QVariant> otherData() const { return m_otherData; }
    QMap<QString, QVariant> &otherData() { return m_otherData; }
    void setOtherData(const QMap<QString, QVariant> &value) { m_otherData = value; }

    bool operator==(const KyModelDisplayData &other) const;
    bool operator!=(const KyModelDisplayData &other) const { return !(*this == other); }

    // Registers "KyModelDisplayData" and "QList<KyModelDisplayData>" for queued signals.
    static void registerMetaTypes();

private:
    bool m_isNull;
    bool m_isEmpty;
    bool m_isCompatible;
    QString m_displayString;
    int m_databaseId;
    QStringList m_lists;
    int m_indexInDevice;
    QString m_deviceSerialNumber;
    QMap<QString, QVariant> m_otherData;
};

Q_DECLARE_METATYPE(KyModelDisplayData)

QDebug operator<<(QDebug debug, const KyModelDisplayData &data);
