#pragma once

#include <QDebug>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <initializer_list>
#include <utility>

// What a list row shows before its record is loaded: workers send these, the full record
// is fetched on demand.
class KyModelDisplayData
{
public:
    // The values a row shows beside its name. Rows are read, filtered and sorted by the
    // tens of thousands: each known value sits in a fixed, typed place, and only values of
    // other names fall back to a map.
    class OtherData
    {
    public:
        // The whole-number values, by their names in the map form ("size", "userID"...).
        enum Field : quint8 {
            Size,
            IsFromCommunity,
            AssociatedGameId,
            InstrType,
            UserID,
            Id,
            InstrVersion,
            DefaultSlotL,
            DefaultSlotS,
            IsInLFactorySndbk,
            IsInSFactorySndbk,
            IsKyGame,
            IsKyArrg,
            FieldCount
        };

        OtherData() = default;
        OtherData(const QMap<QString, QVariant> &map);
        OtherData(std::initializer_list<std::pair<QString, QVariant>> values);

        bool has(Field field) const { return m_set & bit(field); }
        // The value, or fallback when the row was given none.
        int value(Field field, int fallback) const { return has(field) ? m_values[field] : fallback; }
        void set(Field field, int value)
        {
            m_values[field] = value;
            m_set |= bit(field);
            if (!m_rest.isEmpty())
                m_rest.remove(fieldName(field));
        }
        void clear(Field field) { m_set &= ~bit(field); }
        // The ze-vorod category as the instrument stores it; empty when the row has none.
        QString category() const;
        void setCategory(const QString &category);
        // Whether the field holds the same value (or is missing) in both.
        bool sameField(const OtherData &other, Field field) const;
        bool sameCategory(const OtherData &other) const;

        // The map form, for values of any name.
        QVariant value(const QString &key) const;
        bool contains(const QString &key) const;
        void insert(const QString &key, const QVariant &value);
        int remove(const QString &key);
        QMap<QString, QVariant> toMap() const;
        operator QMap<QString, QVariant>() const { return toMap(); }

        static QString fieldName(Field field);

        bool operator==(const OtherData &other) const;
        bool operator!=(const OtherData &other) const { return !(*this == other); }

    private:
        // The category's flag follows the whole-number fields.
        static constexpr quint32 CategoryBit = 1u << FieldCount;
        static constexpr quint32 bit(Field field) { return 1u << field; }

        quint32 m_set = 0;
        std::array<int, FieldCount> m_values{};
        QString m_category;
        // Values of other names, and values of known names that are not of their type.
        QMap<QString, QVariant> m_rest;
    };

    KyModelDisplayData();
    KyModelDisplayData(bool isNull, bool isEmpty, bool isCompatible, const QString &displayString,
                       int databaseId, const QStringList &lists, int indexInDevice,
                       const QString &deviceSerialNumber, const OtherData &otherData);
    // Neither stored locally nor on an instrument.
    KyModelDisplayData(bool isNull, bool isEmpty, bool isCompatible, const QString &displayString,
                       const OtherData &otherData);
    // A row of the local library.
    KyModelDisplayData(bool isNull, bool isEmpty, bool isCompatible, const QString &displayString,
                       int databaseId, const QStringList &lists, const OtherData &otherData);
    // A slot of an instrument.
    KyModelDisplayData(bool isNull, bool isEmpty, bool isCompatible, const QString &displayString,
                       int indexInDevice, const QString &deviceSerialNumber, const OtherData &otherData);

    bool isNull() const { return m_isNull; }
    void setIsNull(bool value) { m_isNull = value; }
    bool isEmpty() const { return m_isEmpty; }
    void setIsEmpty(bool value) { m_isEmpty = value; }
    bool isCompatible() const { return m_isCompatible; }
    void setIsCompatible(bool value) { m_isCompatible = value; }
    const QString &displayString() const { return m_displayString; }
    void setDisplayString(const QString &value) { m_displayString = value; }
    int databaseId() const { return m_databaseId; }
    void setDatabaseId(int value) { m_databaseId = value; }
    const QStringList &lists() const { return m_lists; }
    void setLists(const QStringList &value) { m_lists = value; }
    int indexInDevice() const { return m_indexInDevice; }
    void setIndexInDevice(int value) { m_indexInDevice = value; }
    const QString &deviceSerialNumber() const { return m_deviceSerialNumber; }
    void setDeviceSerialNumber(const QString &value) { m_deviceSerialNumber = value; }
    const OtherData &otherData() const { return m_otherData; }
    OtherData &otherData() { return m_otherData; }
    void setOtherData(const OtherData &value) { m_otherData = value; }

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
    OtherData m_otherData;
};

Q_DECLARE_METATYPE(KyModelDisplayData)

QDebug operator<<(QDebug debug, const KyModelDisplayData &data);
