/*
 * Presents a preset record through long-lived child objects and edits its key colours and chord
 * offsets in place. A record swap goes through setData, which compares old and new, hands the new
 * parts to the children, stores the record and emits last, so that slots reading back find the new
 * state. Colour and chord calls skip that path: they change single array elements of the current
 * record and emit their own signal. The colours are packed four keys to a byte, and ledByte alone
 * maps a key id to its byte and field.
 */
#include "KyPresetObject.h"

#include "KyChorusObject.h"
#include "KyCompressorObject.h"
#include "KyDelayObject.h"
#include "KyDistortionObject.h"
#include "KyEqualizerObject.h"
#include "KyLogging.h"
#include "KyMixerObject.h"

namespace {

// Field positions inside an LED byte, from the high bits down.
enum LedField { RightOdd = 0, LeftOdd = 1, RightEven = 2, LeftEven = 3 };

// Indexed by LedField, two bits per key. LeftOdd has shift 4, so in byte 0x20 that key reads (0x20
// >> 4) & 3 = 2, Green.
constexpr int ledShift[4] = {6, 4, 2, 0};
// Each mask clears one field and keeps the other three: 0xCF drops bits 4 and 5. The entries must
// stay in the order of ledShift and of the rows of ledNext.
constexpr quint8 ledMask[4] = {0x3F, 0xCF, 0xF3, 0xFC};
// The next colour already shifted into its field, indexed by (current colour XOR 2).
constexpr quint8 ledNext[4][4] = {
    {192, 64, 128, 0},
    {48, 16, 32, 0},
    {12, 4, 8, 0},
    {3, 1, 2, 0},
};

bool sameArrays(const QSharedPointer<const KyArray<KyNumeric>> &before,
                const QSharedPointer<const KyArray<KyNumeric>> &after)
{
    // True only for two distinct arrays with equal content. A null side, or the same array object
    // on both sides, gives false, and setData then signals a change.
    return before && after && before != after && !(*before != *after);
}

} // namespace

KyPresetObject::KyPresetObject(const QSharedPointer<KyPreset> &preset, QObject *parent)
    : KyPresetObjectParams(preset, parent)
{
    connect(this, &KyPresetObject::nameChanged, this, &KyPresetObject::updateDisplayData);
    // This needs only the stored record, so it can run before the child objects exist; inside the
    // constructor the virtual call resolves to this class's version.
    updateDisplayData();
    // The effect objects are created even without a preset, because setData later calls them
    // without a null check.
    m_mixer = new KyMixerObject(preset ? preset->getMixer() : QSharedPointer<KyMixer>(), this);
    m_distortion =
        new KyDistortionObject(preset ? preset->getDistortion() : QSharedPointer<KyDistortion>(), this);
    m_compressor =
        new KyCompressorObject(preset ? preset->getCompressor() : QSharedPointer<KyCompressor>(), this);
    m_equalizer =
        new KyEqualizerObject(preset ? preset->getEqualizer() : QSharedPointer<KyEqualizer>(), this);
    m_delay = new KyDelayObject(preset ? preset->getDelay() : QSharedPointer<KyDelay>(), this);
    rebuildChoruss(preset);
}

void KyPresetObject::rebuildChoruss(const QSharedPointer<KyPreset> &preset)
{
    // Dropped chorus objects go at once rather than with the preset object, so that a
    // long editing session does not pile them up; QML may still hold them until the
    // event loop runs, hence deleteLater.
    for (QObject *chorus : qAsConst(m_choruss))
        chorus->deleteLater();
    m_choruss.clear();
    const auto array = preset ? preset->getChorusArray() : QSharedPointer<KyArray<KyChorus>>();
    if (!array)
        return;
    for (int i = 0; i < array->count(); ++i)
        m_choruss.append(new KyChorusObject(array->at(i), this));
}

void KyPresetObject::setData(const QSharedPointer<KyPreset> &preset)
{
    const QSharedPointer<KyPreset> old = data();
    if (preset == old)
        return;

    QBitArray changed = changedParameters(old.data(), preset.data());
    bool chorussChanged = false;
    bool countChanged = false;
    bool ledChanged = true;
    bool multinoteChanged = true;

    if (old && preset) {
        const auto oldChoruss = old->getChorusArray();
        const auto newChoruss = preset->getChorusArray();
        const int oldCount = oldChoruss ? oldChoruss->count() : 0;
        const int newCount = newChoruss ? newChoruss->count() : 0;
        if (oldCount == newCount) {
            // With equal counts the chorus objects are kept, and only those whose record pointer
            // differs get new data, so pointers handed out by chorusAt remain valid.
            for (int i = 0; i < m_choruss.count() && i < newCount; ++i) {
                const auto element = newChoruss->at(i);
                if (element != oldChoruss->at(i)) {
                    static_cast<KyChorusObject *>(m_choruss.at(i))->setData(element);
                    chorussChanged = true;
                }
            }
        } else {
            rebuildChoruss(preset);
            chorussChanged = true;
            countChanged = true;
        }
        // Pointers to const restrict the comparison to the const getters, so it cannot pick a
        // mutable overload.
        const KyPreset *constOld = old.data();
        const KyPreset *constNew = preset.data();
        ledChanged = !sameArrays(constOld->getLedArray(), constNew->getLedArray());
        multinoteChanged = !sameArrays(constOld->getMultinote(), constNew->getMultinote());
    } else {
        rebuildChoruss(preset);
        chorussChanged = true;
        countChanged = true;
    }

    // The effect objects stay the same and only their data is replaced, which is why mixerChanged
    // and its four siblings are not emitted here.
    m_mixer->setData(preset ? preset->getMixer() : QSharedPointer<KyMixer>());
    m_distortion->setData(preset ? preset->getDistortion() : QSharedPointer<KyDistortion>());
    m_compressor->setData(preset ? preset->getCompressor() : QSharedPointer<KyCompressor>());
    m_equalizer->setData(preset ? preset->getEqualizer() : QSharedPointer<KyEqualizer>());
    m_delay->setData(preset ? preset->getDelay() : QSharedPointer<KyDelay>());

    // From here on data() returns the new preset, which updateDisplayData and slots such as
    // ledColor read; emitting earlier would show them the old one.
    storeData(preset);
    updateDisplayData();
    emit hasDataChanged();

    emitParameterChanges(changed);
    if (chorussChanged)
        emit this->chorussChanged(m_choruss);
    if (countChanged)
        emit nbChorusChanged(m_choruss.count());
    if (ledChanged)
        emit ledArrayChanged();
    if (multinoteChanged)
        emit this->multinoteChanged();
}

void KyPresetObject::updateDisplayData()
{
    const auto record = data();
    const QString shown = record ? record->getName() : QString();
    // Without a record the first two flags are both set; a record with an empty name sets only the
    // second.
    setDisplayData(
        KyModelDisplayData(!record, !record || shown.isEmpty(), true, record ? shown : QString(), {}));
}

QVariant KyPresetObject::mixer() const
{
    // The variant holds a plain QObject pointer, which QML can use without KyMixerObject being a
    // registered type; the getters below do the same.
    return QVariant::fromValue(static_cast<QObject *>(m_mixer));
}

QVariant KyPresetObject::distortion() const
{
    return QVariant::fromValue(static_cast<QObject *>(m_distortion));
}

QVariant KyPresetObject::compressor() const
{
    return QVariant::fromValue(static_cast<QObject *>(m_compressor));
}

QVariant KyPresetObject::equalizer() const
{
    return QVariant::fromValue(static_cast<QObject *>(m_equalizer));
}

QVariant KyPresetObject::delay() const
{
    return QVariant::fromValue(static_cast<QObject *>(m_delay));
}

KyChorusObject *KyPresetObject::chorusAt(int index) const
{
    if (index < 0 || index >= m_choruss.count())
        return nullptr;
    return static_cast<KyChorusObject *>(m_choruss.at(index));
}

KyPresetObject::LedColor KyPresetObject::nextColor(LedColor colour)
{
    // Indexed by the current colour's value. ledNext encodes the same cycle in shifted form, so a
    // change of order must be made in both.
    static constexpr LedColor next[4] = {LedColor_Green, LedColor_White, LedColor_Orange, LedColor_Red};
    return next[int(colour) & 3];
}

bool KyPresetObject::ledByte(int id, QSharedPointer<KyNumeric> &element, int &field) const
{
    if (id < 0 || id >= KeyIdCount)
        return false;
    const auto record = data();
    const auto array = record ? record->getLedArray() : QSharedPointer<KyArray<KyNumeric>>();
    // Ids 0..57 are right keys and 58..115 left keys, and both halves share the same 29 bytes. Id
    // 63 gives 63 % 58 = 5, then byte 2, together with ids 4, 5 and 62.
    const int byte = (id % 58) / 2;
    if (!array || byte >= array->count())
        return false;
    element = array->at(byte);
    if (!element)
        return false;
    const bool left = id > 57;
    // The left half starts at an even id, so the parity of the full id equals that of the position
    // within the half.
    const bool odd = id % 2 == 1;
    field = odd ? (left ? LeftOdd : RightOdd) : (left ? LeftEven : RightEven);
    return true;
}

int KyPresetObject::ledColor(int id)
{
    QSharedPointer<KyNumeric> element;
    int field = 0;
    if (!ledByte(id, element, field))
        return LedColor_White;
    return (element->getNumeric() >> ledShift[field]) & 3;
}

void KyPresetObject::toggleLedColor(int id)
{
    qCDebug(LOG_CAT_SOUND) << "Toggle LED colour of key" << id;
    QSharedPointer<KyNumeric> element;
    int field = 0;
    if (!ledByte(id, element, field))
        return;
    const int byte = element->getNumeric();
    const int current = (byte >> ledShift[field]) & 3;
    // For id 63 and byte 0x20 the current colour is 2 (Green), so the index is 0: 0x20 & 0xCF
    // leaves 0, and 48 sets Orange. The other three keys keep their bits.
    element->setNumeric((byte & ledMask[field]) | ledNext[field][current ^ 2]);
    emit ledArrayChanged();
}

bool KyPresetObject::multinoteContains(int id)
{
    const auto record = data();
    const auto array = record ? record->getMultinote() : QSharedPointer<KyArray<KyNumeric>>();
    if (!array)
        return false;
    for (int i = 0; i < array->count(); ++i) {
        const auto entry = array->at(i);
        // A null entry ends the search, so entries after it are not looked at.
        if (!entry)
            return false;
        if (entry->getNumeric() == id)
            return true;
    }
    return false;
}

void KyPresetObject::toggleMultinote(int id)
{
    const auto record = data();
    const auto array = record ? record->getMultinote() : QSharedPointer<KyArray<KyNumeric>>();
    if (!array)
        return;
    // The whole array is searched for `id` before a free entry is used; in a single pass over 0,
    // 5, toggling 5 would fill the first entry and leave 5 twice.
    for (int i = 0; i < array->count(); ++i) {
        const auto entry = array->at(i);
        if (!entry)
            return;
        if (entry->getNumeric() == id) {
            // Removal leaves a gap instead of moving entries: 7, 3, 4 without 3 becomes 7, 0, 4.
            entry->setNumeric(0);
            emit multinoteChanged();
            return;
        }
    }
    for (int i = 0; i < array->count(); ++i) {
        const auto entry = array->at(i);
        if (!entry)
            return;
        // 0 marks a free entry, and the first one takes the id. When none is free, the array stays
        // as it is and no signal is sent.
        if (entry->getNumeric() == 0) {
            entry->setNumeric(id);
            emit multinoteChanged();
            return;
        }
    }
}
