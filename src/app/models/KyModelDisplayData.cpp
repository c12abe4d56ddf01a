/*
 * Stores the values of a row in typed slots and gives them a map-like face. Constructors and
 * insert route a value by its name: a readable number goes to its slot, a category text to its own
 * member, and the rest to the map m_rest. Bits in m_set tell which slots hold a value, and a name
 * lives in one place at a time, slot or map. Lookups, comparison and toMap rely on that. The outer
 * class adds the row's identity, and its shorter constructors fill in what a kind of row lacks.
 */
#include "KyModelDisplayData.h"

#include <QObject>

namespace {

// Indexed by the Field enum, so the order must match it. The assertion below checks just the
// count: two swapped names would still build and would read each other's values.
const char *const FieldNames[] = {"size",
                                  "isFromCommunity",
                                  "associatedGameId",
                                  "instrType",
                                  "userID",
                                  "id",
                                  "instrVersion",
                                  "defaultSlotL",
                                  "defaultSlotS",
                                  "isInLFactorySndbk",
                                  "isInSFactorySndbk",
                                  "isKyGame",
                                  "isKyArrg"};
static_assert(sizeof(FieldNames) / sizeof(FieldNames[0]) == KyModelDisplayData::OtherData::FieldCount,
              "one name for each field");

const QLatin1String CategoryName("category");

// The field of that name, or FieldCount.
KyModelDisplayData::OtherData::Field fieldOf(const QString &key)
{
    // A plain walk over a short table: "size" gives 0, the first field, and an unknown name runs
    // off the end.
    for (int i = 0; i < KyModelDisplayData::OtherData::FieldCount; ++i) {
        if (key == QLatin1String(FieldNames[i]))
            return KyModelDisplayData::OtherData::Field(i);
    }
    return KyModelDisplayData::OtherData::FieldCount;
}

} // namespace

// Goes through insert, so a map made by toMap lands in the same slots again.
KyModelDisplayData::OtherData::OtherData(const QMap<QString, QVariant> &map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        insert(it.key(), it.value());
}

// When a name comes twice, the later pair replaces the earlier one, whatever the types of the two.
KyModelDisplayData::OtherData::OtherData(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto &value : values)
        insert(value.first, value.second);
}

QString KyModelDisplayData::OtherData::fieldName(Field field)
{
    // FieldCount is no index into the table; it gives a null string.
    return field < FieldCount ? QLatin1String(FieldNames[field]) : QString();
}

QString KyModelDisplayData::OtherData::category() const
{
    if (m_set & CategoryBit)
        return m_category;
    // A category given as something other than text sits in the map and is converted here: the
    // number 5 reads as "5".
    return m_rest.isEmpty() ? QString() : m_rest.value(CategoryName).toString();
}

void KyModelDisplayData::OtherData::setCategory(const QString &category)
{
    m_category = category;
    // Set for an empty text too: such a row contains a category and differs from a row that was
    // given none.
    m_set |= CategoryBit;
    // Drops a category of another type kept earlier, or the name would be held twice.
    if (!m_rest.isEmpty())
        m_rest.remove(CategoryName);
}

bool KyModelDisplayData::OtherData::sameField(const OtherData &other, Field field) const
{
    // With anything in either map the field may be there as an unreadable value, so both sides go
    // through the lookup by name. Otherwise flags and integers settle it.
    if (!m_rest.isEmpty() || !other.m_rest.isEmpty())
        return value(fieldName(field)) == other.value(fieldName(field));
    // A missing value is not a zero: a row without a size differs from one whose size is 0.
    if (has(field) != other.has(field))
        return false;
    return !has(field) || m_values[field] == other.m_values[field];
}

bool KyModelDisplayData::OtherData::sameCategory(const OtherData &other) const
{
    if (!m_rest.isEmpty() || !other.m_rest.isEmpty())
        return value(CategoryName) == other.value(CategoryName);
    const bool mine = m_set & CategoryBit;
    return mine == bool(other.m_set & CategoryBit) && (!mine || m_category == other.m_category);
}

// Slots come first, then the map; a name found in neither gives an invalid variant.
QVariant KyModelDisplayData::OtherData::value(const QString &key) const
{
    const Field field = fieldOf(key);
    if (field != FieldCount && has(field))
        return m_values[field];
    if (key == CategoryName && (m_set & CategoryBit))
        return m_category;
    return m_rest.value(key);
}

bool KyModelDisplayData::OtherData::contains(const QString &key) const
{
    const Field field = fieldOf(key);
    if (field != FieldCount && has(field))
        return true;
    if (key == CategoryName && (m_set & CategoryBit))
        return true;
    return m_rest.contains(key);
}

void KyModelDisplayData::OtherData::insert(const QString &key, const QVariant &value)
{
    const Field field = fieldOf(key);
    if (field != FieldCount) {
        bool ok = false;
        // Whatever converts counts as a number: the text "12" is stored as 12, and toMap gives
        // back an integer, not the text.
        const int number = value.toInt(&ok);
        if (value.isValid() && ok) {
            set(field, number);
            return;
        }
        // Kept as given: the typed readers see no value, as they saw none they could read.
        clear(field);
    } else if (key == CategoryName && value.userType() == QMetaType::QString) {
        setCategory(value.toString());
        return;
    } else if (key == CategoryName) {
        // The old text stays in m_category but can't be read without its flag, so lookups now
        // reach the map.
        m_set &= ~CategoryBit;
    }
    m_rest.insert(key, value);
}

int KyModelDisplayData::OtherData::remove(const QString &key)
{
    // Asked before anything is cleared, as the answer is the return value: 1 or 0, like the count
    // QMap gives.
    const bool had = contains(key);
    const Field field = fieldOf(key);
    if (field != FieldCount)
        clear(field);
    if (key == CategoryName)
        m_set &= ~CategoryBit;
    m_rest.remove(key);
    return had ? 1 : 0;
}

// Starts from the leftover values and adds those slots whose bit is set, so absent fields get no
// entry.
QMap<QString, QVariant> KyModelDisplayData::OtherData::toMap() const
{
    QMap<QString, QVariant> map = m_rest;
    for (int i = 0; i < FieldCount; ++i) {
        if (has(Field(i)))
            map.insert(QLatin1String(FieldNames[i]), m_values[size_t(i)]);
    }
    if (m_set & CategoryBit)
        map.insert(CategoryName, m_category);
    return map;
}

bool KyModelDisplayData::OtherData::operator==(const OtherData &other) const
{
    // The bits must match first; after that, testing one side's flags is enough for both.
    if (m_set != other.m_set || m_rest != other.m_rest)
        return false;
    for (int i = 0; i < FieldCount; ++i) {
        // clear() leaves the old number in its slot. Size set to 3 and then cleared must equal a
        // fresh object, so unset slots are skipped.
        if (has(Field(i)) && m_values[size_t(i)] != other.m_values[size_t(i)])
            return false;
    }
    return !(m_set & CategoryBit) || m_category == other.m_category;
}

// A null row, with -1 for both the database id and the device index. Its text is translated at
// construction and doesn't follow a later change of language.
KyModelDisplayData::KyModelDisplayData()
    : KyModelDisplayData(true, false, true, QObject::tr("error"), -1, QStringList(), -1, QString(), {})
{}

// The other constructors end up here, so a new member needs its default in those that don't take
// it.
KyModelDisplayData::KyModelDisplayData(bool isNull, bool isEmpty, bool isCompatible,
                                       const QString &displayString, int databaseId, const QStringList &lists,
                                       int indexInDevice, const QString &deviceSerialNumber,
                                       const OtherData &otherData)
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
                                       const QString &displayString, const OtherData &otherData)
    : KyModelDisplayData(isNull, isEmpty, isCompatible, displayString, -1, QStringList(), -1, QString(),
                         otherData)
{}

KyModelDisplayData::KyModelDisplayData(bool isNull, bool isEmpty, bool isCompatible,
                                       const QString &displayString, int databaseId, const QStringList &lists,
                                       const OtherData &otherData)
    : KyModelDisplayData(isNull, isEmpty, isCompatible, displayString, databaseId, lists, -1, QString(),
                         otherData)
{}

// Told from the library overload by what follows the integer: a string makes it a device index, a
// string list a database id.
KyModelDisplayData::KyModelDisplayData(bool isNull, bool isEmpty, bool isCompatible,
                                       const QString &displayString, int indexInDevice,
                                       const QString &deviceSerialNumber, const OtherData &otherData)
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
// Runs during static initialisation, before main in a program that links it, so it must not lean
// on static objects of other source files.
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
                    << ", otherData:" << data.otherData().toMap() << ")";
    // Turns automatic spacing back on for whatever the caller streams next.
    return debug.space();
}
