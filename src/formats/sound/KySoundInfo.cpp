/*
 * Converts the information part of a sound between its fixed binary structure and a tree of
 * children: instrument information, a few fields of its own and the presets. fromBinary starts
 * from a bare object and adds the parts one after another, and toBinary lays them back at the same
 * offsets. Instrument fields are also reachable directly on this object, but they are stored in
 * the instrument information child, so accessors and getChild pass them on to it. Without that
 * child a sound information can't be written.
 */
#include "KySoundInfo.h"

#include "KyLogging.h"

#include <cstring>

KY_CHILD_ACCESSOR_IMPL(KySoundInfo, KyInstrumentInfo, InstrumentInfo)
KY_NUMERIC_ACCESSOR_IMPL(KySoundInfo, PresetNum)
KY_CHILD_ACCESSOR_IMPL(KySoundInfo, KyArray<KyPreset>, PresetArray)
KY_TEXT_ACCESSOR_IMPL(KySoundInfo, Name)

namespace {
// The presets have to fit between these two offsets: 1236 - 68 = 1168 bytes, or 292 for each of
// four.
constexpr int OffsetPresets = 68;
constexpr int OffsetName = 1236;
} // namespace

// One table serves the constructors, the reader and the writer, so a changed offset takes effect
// in both directions at once. The rows hold the addresses of the key strings, not copies, so the
// table doesn't depend on the strings being constructed before it.
const KyField KySoundInfo::fields[] = {
    {&KySoundInfo::KeyPresetNum, 64, 1, false, 0, 0, 3, KyField::Numeric},
    {&KySoundInfo::KeyName, OffsetName, 32, false, 0, 0, 32, KyField::Text},
};
// Computed from the table, so a new row needs no other change.
const int KySoundInfo::fieldCount = int(sizeof(fields) / sizeof(fields[0]));

// Expanded once for each forwarded field, it defines the key string and the accessors that go
// through getInstrumentInfo.
#define KY_FORWARD_INFO(Type, Name, Fallback)                                                                \
    const QString KySoundInfo::Key##Name = QStringLiteral(#Name);                                            \
    KY_FORWARDED_FIELD_IMPL(KySoundInfo, getInstrumentInfo, Type, Name, Fallback)

KY_FORWARDED_INSTRUMENT_FIELDS(KY_FORWARD_INFO)

KySoundInfo::KySoundInfo()
{
    // A default object is complete, with instrument information and a full set of presets, so
    // toBinary finds all the children it needs.
    setInstrumentInfo(QSharedPointer<KyInstrumentInfo>::create());
    KyFields::addChildren(*this, fields, fieldCount);
    auto presets = QSharedPointer<KyArray<KyPreset>>::create(PresetCount);
    for (int i = 0; i < PresetCount; ++i)
        presets->append(QSharedPointer<KyPreset>::create());
    setPresetArray(presets);
}

KySoundInfo::KySoundInfo(Bare)
{
    // Adds only the fields of the table. Whoever uses this constructor must set the instrument
    // information and the presets, as fromBinary does.
    KyFields::addChildren(*this, fields, fieldCount);
}

QSharedPointer<KyObject> KySoundInfo::clone() const
{
    return QSharedPointer<KySoundInfo>::create(*this);
}

bool KySoundInfo::isInfoKey(const QString &key)
{
    // The macro expands to a chain of key tests; the closing false ends the chain and is the
    // answer when no key matches.
    return KY_FORWARDED_INSTRUMENT_FIELDS(KY_IS_FORWARDED_KEY) false;
}

QSharedPointer<KyObject> KySoundInfo::getChild(const QString &key)
{
    if (isInfoKey(key)) {
        const auto info = getInstrumentInfo();
        // A forwarded key yields null when the instrument information is missing, without a search
        // among the object's own children.
        return info ? info->getChild(key) : QSharedPointer<KyObject>();
    }
    return KyContainer::getChild(key);
}

QSharedPointer<const KyObject> KySoundInfo::getChild(const QString &key) const
{
    if (isInfoKey(key)) {
        const auto info = getInstrumentInfo();
        return info ? info->getChild(key) : QSharedPointer<const KyObject>();
    }
    return KyContainer::getChild(key);
}

QSharedPointer<KySoundInfo> KySoundInfo::fromBinary(const sound_instr &data)
{
    auto soundInfo = QSharedPointer<KySoundInfo>(new KySoundInfo(Bare()));
    info_instr infoStruct;
    // The instrument information occupies the very start of the structure, so it is copied without
    // an offset.
    memcpy(infoStruct.bytes, data.bytes, info_instr::Size);
    auto info = KyInstrumentInfo::fromKyMusicBinary(infoStruct);
    if (!info) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate ze-vorod info:\n"
                                      << "M3 infos were not properly generated";
        return QSharedPointer<KySoundInfo>();
    }
    soundInfo->setInstrumentInfo(info);

    // A bad field is only logged and parsing goes on, unlike bad instrument information or a bad
    // preset, which make the whole result null.
    if (!KyFields::read(*soundInfo, fields, fieldCount, data.bytes))
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KySoundInfo::fromBinary():\n"
                                          << "An attribute was not properly set";

    auto presets = QSharedPointer<KyArray<KyPreset>>::create(-1);
    for (int i = 0; i < PresetCount; ++i) {
        preset_instr presetStruct;
        // Presets lie one after another without gaps, so number 2 starts at 68 + 2 *
        // preset_instr::Size.
        memcpy(presetStruct.bytes, data.bytes + OffsetPresets + preset_instr::Size * i, preset_instr::Size);
        auto preset = KyPreset::fromKyMusicBinary(presetStruct);
        if (!preset) {
            qCCritical(LOG_CAT_KY_OBJECT) << "Failed to generate ze-vorod info:\n"
                                          << "Preset" << i << "was not properly generated";
            return QSharedPointer<KySoundInfo>();
        }
        presets->append(preset);
    }
    soundInfo->setPresetArray(presets);
    return soundInfo;
}

QByteArray KySoundInfo::toBinary(unsigned char layerCount, int sampleCount, unsigned int sampleDataBytes,
                                 bool formatFlag) const
{
    // Starting from zeros gives a defined value to each byte that no part below fills.
    QByteArray out(sound_instr::Size, '\0');
    quint8 *b = reinterpret_cast<quint8 *>(out.data());
    const auto info = getInstrumentInfo();
    if (!info)
        return QByteArray();
    // The counts come from the caller because they describe the layers, which this object doesn't
    // know.
    const QByteArray infoBytes = info->toBinary(layerCount, sampleCount, sampleDataBytes, formatFlag);
    if (infoBytes.isNull())
        return QByteArray();
    memcpy(b, infoBytes.constData(), info_instr::Size);
    if (!KyFields::write(*this, fields, fieldCount, b))
        return QByteArray();

    const auto presets = getPresetArray();
    if (!presets)
        return QByteArray();
    // The structure has room for exactly four presets.
    if (presets->count() > PresetCount) {
        qCCritical(LOG_CAT_KY_OBJECT)
            << "KySoundInfo::toBinary():\n"
            << "a sound holds at most" << PresetCount << "presets, not" << presets->count();
        return QByteArray();
    }
    const QByteArray presetBytes = presets->toKyMusicBinary();
    if (presetBytes.isNull())
        return QByteArray();
    // With fewer than four presets only their bytes are copied and the rest of the area stays
    // zero. The minimum also keeps the copy from running into the name that follows.
    memcpy(b + OffsetPresets, presetBytes.constData(),
           size_t(qMin(presetBytes.size(), preset_instr::Size * PresetCount)));
    return out;
}

KY_DEFINE_DEBUG_OPERATORS(KySoundInfo)
