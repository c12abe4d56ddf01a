/*
 * Converts the identity fields of a sound between child records and the 64 bytes of `info_instr`.
 * Most of the work runs through one field table, which builds the children, reads them and writes
 * them; the category and the layer and size values are coded by hand around it. Reading goes
 * through `fromKyMusicBinary()`. Both writers start from `toStruct()`, and `toBinary()` then
 * patches in the counts and sizes that depend on the rest of the sound. The category map links
 * program change numbers, names and instrument types.
 */
#include "KyInstrumentInfo.h"

#include "KyEnum.h"
#include "KyLogging.h"

#include <climits>

KY_TEXT_ACCESSOR_IMPL(KyInstrumentInfo, NameForDevice)
KY_NUMERIC_ACCESSOR_IMPL(KyInstrumentInfo, Octave)
KY_NUMERIC_ACCESSOR_IMPL(KyInstrumentInfo, UserID)
KY_NUMERIC_ACCESSOR_IMPL(KyInstrumentInfo, ID)
KY_FLAG_ACCESSOR_IMPL(KyInstrumentInfo, ActiveNoteOff)
KY_TEXT_ACCESSOR_IMPL(KyInstrumentInfo, Category)
KY_NUMERIC_ACCESSOR_IMPL(KyInstrumentInfo, RelativeVolume)
KY_NUMERIC_ACCESSOR_IMPL(KyInstrumentInfo, InstrVersion)
KY_NUMERIC_ACCESSOR_IMPL(KyInstrumentInfo, HardInstrVersion)
KY_NUMERIC_ACCESSOR_IMPL(KyInstrumentInfo, SoftInstrVersion)
const QString KyInstrumentInfo::KeyInstrType = QStringLiteral("InstrType");

namespace {
// Bytes coded by hand, with no row in the field table. They must stay clear of the table's ranges:
// the category text takes bytes 29 to 40, right before RelativeVolume at 41.
constexpr int OffsetProgramChange = 12;
constexpr int OffsetCategoryText = 29;
constexpr int OffsetFormatFlag = 42;
constexpr int OffsetLayerCount = 43;
// The two sizes at 44 and 46 are 16 bits wide, the one at 48 is 32 bits wide and ends at byte 51,
// just before InstrType.
constexpr int OffsetIpBytes = 44;
constexpr int OffsetSpBytes = 46;
constexpr int OffsetSampleBytes = 48;
} // namespace

// Category is absent from the table's structure columns: it is written twice
// (program change and text) and read from the program change only.
const KyField KyInstrumentInfo::fields[] = {
    {&KyInstrumentInfo::KeyNameForDevice, 0, 12, false, 0, 0, 12, KyField::Text},
    {&KyInstrumentInfo::KeyOctave, 15, 1, false, 2, 0, 4, KyField::Numeric},
    {&KyInstrumentInfo::KeyUserID, 16, 4, true, 0, INT_MIN, INT_MAX, KyField::Numeric},
    {&KyInstrumentInfo::KeyID, 20, 4, true, 0, INT_MIN, INT_MAX, KyField::Numeric},
    {&KyInstrumentInfo::KeyActiveNoteOff, 28, 1, false, 1, 0, 1, KyField::FlagInverted},
    {&KyInstrumentInfo::KeyCategory, -1, 12, false, 0, 0, 12, KyField::Text},
    {&KyInstrumentInfo::KeyRelativeVolume, 41, 1, false, 127, 0, 127, KyField::Numeric},
    {&KyInstrumentInfo::KeyInstrType, 52, 1, false, 0, 0, 3, KyField::Enum},
    {&KyInstrumentInfo::KeyInstrVersion, 60, 4, true, 0, INT_MIN, INT_MAX, KyField::Numeric},
    {&KyInstrumentInfo::KeyHardInstrVersion, 56, 2, false, 0, 0, 0xFFFF, KyField::Numeric},
    {&KyInstrumentInfo::KeySoftInstrVersion, 58, 2, false, 0, 0, 0xFFFF, KyField::Numeric},
};
// Has to be computed here, where the initializer fixes the array's length; the header declares
// `fields` without one.
const int KyInstrumentInfo::fieldCount = int(sizeof(fields) / sizeof(fields[0]));

// Numbers and names must stay unique, since both lookups stop at the first match. Names must also
// fit the 12 bytes of the text field and the Category child. The order of the rows is the order
// `getCategoriesFromType()` returns.
const QVector<KyInstrumentInfo::CategoryEntry> KyInstrumentInfo::categoryMap = {
    {0, QStringLiteral("system"), -1},     {1, QStringLiteral("percussions"), 1},
    {2, QStringLiteral("mallet"), 0},      {3, QStringLiteral("hammer"), 0},
    {4, QStringLiteral("el. piano"), 0},   {5, QStringLiteral("bass"), 0},
    {6, QStringLiteral("ac. guitar"), 0},  {7, QStringLiteral("el. guitar"), 0},
    {8, QStringLiteral("dist guitar"), 0}, {9, QStringLiteral("plucked"), 0},
    {10, QStringLiteral("strings"), 0},    {11, QStringLiteral("reeds"), 0},
    {12, QStringLiteral("pipe organ"), 0}, {13, QStringLiteral("el. organ"), 0},
    {14, QStringLiteral("wind"), 0},       {15, QStringLiteral("flute"), 0},
    {16, QStringLiteral("brass"), 0},      {17, QStringLiteral("el. percu"), 1},
    {18, QStringLiteral("perc synth"), 0}, {19, QStringLiteral("mod bass"), 0},
    {20, QStringLiteral("club bass"), 0},  {21, QStringLiteral("synth bass"), 0},
    {22, QStringLiteral("soft pad"), 0},   {23, QStringLiteral("bright pad"), 0},
    {24, QStringLiteral("soft lead"), 0},  {25, QStringLiteral("hard lead"), 0},
    {26, QStringLiteral("pure sound"), 0}, {27, QStringLiteral("choir"), 0},
    {28, QStringLiteral("samples"), 2},    {29, QStringLiteral("synth brass"), 0},
    {30, QStringLiteral("other"), 0},      {255, QStringLiteral("unknown"), -1},
};

// Linear search by number. A number outside the map, such as 31, gives "unknown", so a record read
// with 31 is written back by `toStruct()` as 255.
QString KyInstrumentInfo::getCategoryNameFromProgramChange(int programChange)
{
    for (const CategoryEntry &entry : categoryMap) {
        if (entry.programChange == programChange)
            return entry.name;
    }
    return QStringLiteral("unknown");
}

// The match is exact and case-sensitive: "bass" gives 5, while "Bass" falls through to 255, the
// same result as "unknown".
int KyInstrumentInfo::getProgramChangeFromCategoryName(const QString &name)
{
    for (const CategoryEntry &entry : categoryMap) {
        if (entry.name == name)
            return entry.programChange;
    }
    return UnknownProgramChange;
}

// Type 1 gives "percussions" and "el. percu". The two entries without a type, "system" and
// "unknown", come back for -1.
QStringList KyInstrumentInfo::getCategoriesFromType(int type)
{
    QStringList names;
    for (const CategoryEntry &entry : categoryMap) {
        if (entry.type == type)
            names << entry.name;
    }
    return names;
}

KyInstrumentInfo::KyInstrumentInfo()
{
    KyFields::addChildren(*this, fields, fieldCount);
    // `addChildren()` skips Enum rows, so this child is added by hand. Without it InstrType would
    // be missing and `KyFields::write()` would fail, because its row has an offset.
    addChild(KeyInstrType, new KyEnum<InstrMapping::INSTRUMENT_TYPE>(InstrMapping::INSTR_HARMONIC, 1, 3, 0));
}

QSharedPointer<KyObject> KyInstrumentInfo::clone() const
{
    return QSharedPointer<KyInstrumentInfo>::create(*this);
}

InstrMapping::INSTRUMENT_TYPE KyInstrumentInfo::getInstrType() const
{
    // With the child missing, the fallback -1 is cast as it is, so the result may be a value that
    // names no instrument type.
    return static_cast<InstrMapping::INSTRUMENT_TYPE>(KyFields::getNumeric(*this, KeyInstrType));
}

bool KyInstrumentInfo::setInstrType(const InstrMapping::INSTRUMENT_TYPE &value)
{
    return KyFields::setNumeric(*this, KeyInstrType, static_cast<int>(value));
}

// Corrected values are logged but do not stop the load, so the result is never null. The format
// flag, layer count and sizes are not kept in the record; `toBinary()` receives or computes them
// anew.
QSharedPointer<KyInstrumentInfo> KyInstrumentInfo::fromKyMusicBinary(const info_instr &data)
{
    auto info = QSharedPointer<KyInstrumentInfo>::create();
    bool allSet = KyFields::read(*info, fields, fieldCount, data.bytes);
    // `&=` does not short-circuit, so the category is set even when an earlier field was
    // corrected.
    allSet &= info->setCategory(getCategoryNameFromProgramChange(data.bytes[OffsetProgramChange]));
    if (!allSet)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KyInstrumentInfo::fromKyMusicBinary():\n"
                                          << "an attribute was not properly set";
    return info;
}

// Fills everything the record itself knows. The layer count and the three sizes stay zero for the
// caller to complete. On false, `out` may be blank or partly written and must not be used.
bool KyInstrumentInfo::toStruct(info_instr &out, bool formatFlag) const
{
    // `KyFields::write()` expects zeroed bytes, and the reset also clears those no row covers,
    // such as 13 and 14.
    out = info_instr();
    const QString category = getCategory();
    // Category has offset -1, so the table write never checks it; a missing text has to be caught
    // here.
    if (category.isNull())
        return false;
    if (!KyFields::write(*this, fields, fieldCount, out.bytes))
        return false;
    out.bytes[OffsetProgramChange] = static_cast<quint8>(getProgramChangeFromCategoryName(category));
    KyFields::putText(out.bytes + OffsetCategoryText, 12, category);
    out.bytes[OffsetFormatFlag] = formatFlag ? 1 : 0;
    return true;
}

// The record on its own: format flag, layer count and sizes are zero, and an unknown category
// keeps 255. An empty array signals failure.
QByteArray KyInstrumentInfo::toKyMusicBinary() const
{
    info_instr s;
    if (!toStruct(s, false))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(s.bytes), info_instr::Size);
}

// Header for a complete sound, with counts and sizes that must match the data written with it. An
// empty array signals failure.
QByteArray KyInstrumentInfo::toBinary(unsigned char layerCount, int sampleCount, unsigned int sampleDataBytes,
                                      bool formatFlag) const
{
    info_instr s;
    if (!toStruct(s, formatFlag))
        return QByteArray();
    // Program change 255 marks an empty slot for every reader, on the instrument
    // too: a sound written with it would vanish. Keep the content under "other".
    if (s.bytes[OffsetProgramChange] == UnknownProgramChange) {
        qCWarning(LOG_CAT_KY_OBJECT) << "KyInstrumentInfo::toBinary():\n"
                                     << "category" << getCategory() << "is not a known category,"
                                     << "the sound is written with the category \"other\"";
        // Only the output bytes change; the record keeps its own category. Number and text are
        // replaced together so that they agree, and the zero padding wipes the tail of a longer
        // old name.
        s.bytes[OffsetProgramChange] = OtherProgramChange;
        KyFields::putText(s.bytes + OffsetCategoryText, 12,
                          getCategoryNameFromProgramChange(OtherProgramChange));
    }
    // The format flag adds 2 bytes to the IP size. With 2 layers, 10 samples and the flag set, the
    // IP size is 4 + 60 + 2 = 66 and the SP size is 84 * 10 = 840.
    const quint32 f = formatFlag ? 1 : 0;
    s.bytes[OffsetLayerCount] = layerCount;
    KyFields::putLE(s.bytes + OffsetIpBytes, 2,
                    (2u * layerCount + 6u * quint32(sampleCount) + 2u * f) & 0xFFFF);
    // 84 is the size of one `dsp_sp`, as 6 above is that of one `dsp_ip`. The mask keeps the low
    // 16 bits, so 780 samples (65520 bytes) is the largest count stored in full.
    KyFields::putLE(s.bytes + OffsetSpBytes, 2, (84u * quint32(sampleCount)) & 0xFFFF);
    KyFields::putLE(s.bytes + OffsetSampleBytes, 4, sampleDataBytes);
    return QByteArray(reinterpret_cast<const char *>(s.bytes), info_instr::Size);
}

KY_DEFINE_DEBUG_OPERATORS(KyInstrumentInfo)
