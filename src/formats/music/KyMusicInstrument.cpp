/*
 * Converts between the fixed-size instrument record of a loop and an object with two children, the
 * instrument information and the preset. Reading hands the start of the record to one child's
 * reader and the bytes from 64 on to the other's; writing asks each child for its bytes, checks
 * their length and lays them out in the same order. Either direction fails as a whole when one
 * child is missing or can't be converted. Name, user id, id and version are forwarded to the
 * information child.
 */
#include "KyMusicInstrument.h"

#include "KyInstrumentInfo.h"
#include "KyLogging.h"
#include "KyPreset.h"

const QString KyMusicInstrument::KeyInstrumentInfo = QStringLiteral("InstrumentInfo");
const QString KyMusicInstrument::KeyPreset = QStringLiteral("Preset");
const QString KyMusicInstrument::KeyNameForDevice = QStringLiteral("NameForDevice");
const QString KyMusicInstrument::KeyUserID = QStringLiteral("UserID");
const QString KyMusicInstrument::KeyID = QStringLiteral("ID");
const QString KyMusicInstrument::KeyInstrVersion = QStringLiteral("InstrVersion");

namespace {
// Together 64 + 292 = 356 bytes, the full record, so no gap is left between the parts or after
// them.
constexpr int InfoSize = 64;
constexpr int PresetSize = 292;
} // namespace

KyMusicInstrument::KyMusicInstrument()
{
    addChild(KeyInstrumentInfo, QSharedPointer<KyInstrumentInfo>::create());
    addChild(KeyPreset, QSharedPointer<KyPreset>::create());
}

// Adds no children: fromKyMusicBinary() sets both before it returns the object.
KyMusicInstrument::KyMusicInstrument(Bare) {}

QSharedPointer<KyObject> KyMusicInstrument::clone() const
{
    return QSharedPointer<KyMusicInstrument>::create(*this);
}

KyObjectPtr KyMusicInstrument::getChild(const QString &key)
{
    // The device name belongs to the information child, so this key is looked up there; without
    // that child the result is null. Other keys go to the container.
    if (key == KeyNameForDevice) {
        const auto info = getInstrumentInfo();
        return info ? info->getChild(key) : KyObjectPtr();
    }
    return KyContainer::getChild(key);
}

KyObjectConstPtr KyMusicInstrument::getChild(const QString &key) const
{
    // Same redirection as in the non-const overload; the two have to stay in step.
    if (key == KeyNameForDevice) {
        const auto info = getInstrumentInfo();
        return info ? info->getChild(key) : KyObjectConstPtr();
    }
    return KyContainer::getChild(key);
}

QSharedPointer<KyMusicInstrument> KyMusicInstrument::fromKyMusicBinary(const music_instr &m)
{
    // Built with new because QSharedPointer::create() can't reach the private constructor.
    auto instrument = QSharedPointer<KyMusicInstrument>(new KyMusicInstrument(Bare()));
    const auto info = KyInstrumentInfo::fromKyMusicBinary(KyBytes::load<info_instr>(m.data));
    if (!info) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMusicInstrument::fromKyMusicBinary():\n"
                                      << "failed to generate KyMusicInstrument\n"
                                      << "the KyInstrumentInfo was not properly generated";
        return {};
    }
    instrument->setInstrumentInfo(info);
    const auto preset = KyPreset::fromKyMusicBinary(KyBytes::load<preset_instr>(m.data + InfoSize));
    if (!preset) {
        qCCritical(LOG_CAT_KY_OBJECT) << "KyMusicInstrument::fromKyMusicBinary():\n"
                                      << "failed to generate KyMusicInstrument\n"
                                      << "the KyPreset was not properly generated";
        return {};
    }
    instrument->setPreset(preset);
    return instrument;
}

QByteArray KyMusicInstrument::toKyMusicBinary() const
{
    QByteArray out(MUSIC_INSTR_SIZE, '\0');
    const auto info = getInstrumentInfo();
    if (!info)
        return QByteArray();
    const QByteArray infoBytes = info->toKyMusicBinary();
    // The exact length matters: replace() with a longer or shorter array would shift the preset
    // and change the size of the record.
    if (infoBytes.size() != InfoSize)
        return QByteArray();
    out.replace(0, InfoSize, infoBytes);
    const auto preset = getPreset();
    if (!preset)
        return QByteArray();
    const QByteArray presetBytes = preset->toKyMusicBinary();
    if (presetBytes.size() != PresetSize)
        return QByteArray();
    out.replace(InfoSize, PresetSize, presetBytes);
    return out;
}

QSharedPointer<KyInstrumentInfo> KyMusicInstrument::getInstrumentInfo()
{
    return getChildAs<KyInstrumentInfo>(KeyInstrumentInfo);
}
QSharedPointer<const KyInstrumentInfo> KyMusicInstrument::getInstrumentInfo() const
{
    return getChildAs<KyInstrumentInfo>(KeyInstrumentInfo);
}
void KyMusicInstrument::setInstrumentInfo(const QSharedPointer<KyInstrumentInfo> &info)
{
    addChild(KeyInstrumentInfo, info);
}
QSharedPointer<KyPreset> KyMusicInstrument::getPreset()
{
    return getChildAs<KyPreset>(KeyPreset);
}
QSharedPointer<const KyPreset> KyMusicInstrument::getPreset() const
{
    return getChildAs<KyPreset>(KeyPreset);
}
void KyMusicInstrument::setPreset(const QSharedPointer<KyPreset> &preset)
{
    addChild(KeyPreset, preset);
}

// The -1 and null string given here are the values that KyMusic::getUsedInstrumentsIdentifiers()
// treats as missing.
KY_FORWARDED_FIELD_IMPL(KyMusicInstrument, getInstrumentInfo, QString, NameForDevice, QString())
KY_FORWARDED_FIELD_IMPL(KyMusicInstrument, getInstrumentInfo, int, UserID, -1)
KY_FORWARDED_FIELD_IMPL(KyMusicInstrument, getInstrumentInfo, int, ID, -1)
KY_FORWARDED_FIELD_IMPL(KyMusicInstrument, getInstrumentInfo, int, InstrVersion, -1)

KY_DEFINE_DEBUG_OPERATORS(KyMusicInstrument)
