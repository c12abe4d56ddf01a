/*
 * Turns a `preset_instr` structure or a JSON object into a tree of keyed children and back.
 * Scalars go through one table of offsets and ranges, while LEDs, multinote, mixer, effects and
 * choruses are child records at offsets of their own, shared by the reader and the writer. Binary
 * reading is lenient: a scalar that can't be set is only logged and the preset still comes back.
 * Binary writing is all or nothing, so one missing child gives an empty array. Preset files take
 * the JSON path, which starts from a preset filled with defaults.
 */
#include "KyPreset.h"

#include "KyFieldCorrections.h"
#include "KyLogging.h"

#include <QIODevice>
#include <QJsonDocument>

KY_TEXT_ACCESSOR_IMPL(KyPreset, Name)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, Volume)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, Panning)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, SendToReverb)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, Octave)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, KeyCurve)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, Expression)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, MidiOutChannel)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, MidiCCSliderL)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, MidiCCSliderR)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, FlatValue)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, ActiveAftertouch)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, ActiveSliderL)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, ActiveSliderR)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, ActiveGyroP)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, ActiveGyroR)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, ActiveGyroY)
const QString KyPreset::KeyDirectionAftertouch = QStringLiteral("DirectionAftertouch");
// The six direction getters are written out so that each can name its own fallback, 0. That value
// can't be confused with a stored direction, because addScalarChildren puts 0 on the forbidden
// list of these children.
int KyPreset::getDirectionAftertouch() const
{
    return KyFields::getNumeric(*this, KeyDirectionAftertouch, 0);
}
// The result tells whether the value was set. The legal values are -1 and 1: the table limits the
// range to -1 to 1, and the forbidden list takes out the 0 between them.
bool KyPreset::setDirectionAftertouch(const int &value)
{
    return KyFields::setNumeric(*this, KeyDirectionAftertouch, value);
}
const QString KyPreset::KeyDirectionSliderL = QStringLiteral("DirectionSliderL");
int KyPreset::getDirectionSliderL() const
{
    return KyFields::getNumeric(*this, KeyDirectionSliderL, 0);
}
bool KyPreset::setDirectionSliderL(const int &value)
{
    return KyFields::setNumeric(*this, KeyDirectionSliderL, value);
}
const QString KyPreset::KeyDirectionSliderR = QStringLiteral("DirectionSliderR");
int KyPreset::getDirectionSliderR() const
{
    return KyFields::getNumeric(*this, KeyDirectionSliderR, 0);
}
bool KyPreset::setDirectionSliderR(const int &value)
{
    return KyFields::setNumeric(*this, KeyDirectionSliderR, value);
}
const QString KyPreset::KeyDirectionGyroP = QStringLiteral("DirectionGyroP");
int KyPreset::getDirectionGyroP() const
{
    return KyFields::getNumeric(*this, KeyDirectionGyroP, 0);
}
bool KyPreset::setDirectionGyroP(const int &value)
{
    return KyFields::setNumeric(*this, KeyDirectionGyroP, value);
}
const QString KyPreset::KeyDirectionGyroR = QStringLiteral("DirectionGyroR");
int KyPreset::getDirectionGyroR() const
{
    return KyFields::getNumeric(*this, KeyDirectionGyroR, 0);
}
bool KyPreset::setDirectionGyroR(const int &value)
{
    return KyFields::setNumeric(*this, KeyDirectionGyroR, value);
}
const QString KyPreset::KeyDirectionGyroY = QStringLiteral("DirectionGyroY");
int KyPreset::getDirectionGyroY() const
{
    return KyFields::getNumeric(*this, KeyDirectionGyroY, 0);
}
bool KyPreset::setDirectionGyroY(const int &value)
{
    return KyFields::setNumeric(*this, KeyDirectionGyroY, value);
}
// The accessor kind has to agree with the kind in the field table. DelayOnOff and PortamentoOnOff
// are numeric in both places, and DelayOnOff runs from 0 to 7, so it can't become a flag like
// CompressorOnOff or ReverbOnOff.
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, PortamentoOnOff)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, PortamentoControl)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, PortamentoTime)
KY_FLAG_ACCESSOR_IMPL(KyPreset, DisplayLed)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, Pitch)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, PitchBendSensitivity)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, AdsrAttack)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, AdsrRelease)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, WahType)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, WahFrequency)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, WahResonance)
KY_FLAG_ACCESSOR_IMPL(KyPreset, MultinoteAct)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, ArpeggiatorType)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, ArpeggiatorBeat)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, AutopitchRate)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, AutopitchRange)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, TremoloRate)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, TremoloRange)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, AutopanRate)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, AutopanRange)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, AutowahRate)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, AutowahRange)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, ChorusPreset)
KY_FLAG_ACCESSOR_IMPL(KyPreset, CompressorOnOff)
KY_NUMERIC_ACCESSOR_IMPL(KyPreset, DelayOnOff)
KY_FLAG_ACCESSOR_IMPL(KyPreset, DistortionOnOff)
KY_FLAG_ACCESSOR_IMPL(KyPreset, EqualizerOnOff)
KY_FLAG_ACCESSOR_IMPL(KyPreset, ChorusOnOff)
KY_FLAG_ACCESSOR_IMPL(KyPreset, ReverbOnOff)
KY_CHILD_ACCESSOR_IMPL(KyPreset, KyArray<KyNumeric>, LedArray)
KY_CHILD_ACCESSOR_IMPL(KyPreset, KyArray<KyNumeric>, Multinote)
KY_CHILD_ACCESSOR_IMPL(KyPreset, KyMixer, Mixer)
KY_CHILD_ACCESSOR_IMPL(KyPreset, KyDistortion, Distortion)
KY_CHILD_ACCESSOR_IMPL(KyPreset, KyCompressor, Compressor)
KY_CHILD_ACCESSOR_IMPL(KyPreset, KyEqualizer, Equalizer)
KY_CHILD_ACCESSOR_IMPL(KyPreset, KyDelay, Delay)
KY_CHILD_ACCESSOR_IMPL(KyPreset, KyArray<KyChorus>, ChorusArray)

namespace {
// Start of each child record within the structure. The LEDs take bytes 76 to 107, just before
// Pitch at 108, and the multinote bytes 116 to 119, just before ArpeggiatorType at 120. The scalar
// table must leave these ranges alone, or the records placed later would overwrite its values.
constexpr int OffsetLeds = 76;
constexpr int OffsetMultinote = 116;
constexpr int OffsetMixer = 142;
constexpr int OffsetDistortion = 150;
constexpr int OffsetCompressor = 158;
constexpr int OffsetEqualizer = 166;
constexpr int OffsetDelay = 178;
constexpr int OffsetChorus = 186;

// Copies the bytes into a real S instead of casting the pointer, so neither the alignment of the
// source nor aliasing rules matter. The caller must make sure that S::Size bytes can be read at
// data.
template<class S>
S structAt(const quint8 *data)
{
    S s;
    memcpy(s.bytes, data, S::Size);
    return s;
}

// Builds exactly LedCount elements, with value 0 when bytes is null, which is how the default
// constructor calls it. The maximum (255) is passed before the minimum (0), the reverse of the
// order in the field table.
QSharedPointer<KyArray<KyNumeric>> makeLedArray(const quint8 *bytes)
{
    auto leds = QSharedPointer<KyArray<KyNumeric>>::create(KyPreset::LedCount);
    for (int i = 0; i < KyPreset::LedCount; ++i)
        leds->append(QSharedPointer<KyNumeric>::create(bytes ? bytes[i] : 0, 1, 255, 0, 0));
    return leds;
}

// Like makeLedArray, but the bytes are signed. The cast turns a stored 0xF4 into -12; without it
// the element would get 244, which is above its maximum of 127.
QSharedPointer<KyArray<KyNumeric>> makeMultinote(const quint8 *bytes)
{
    auto notes = QSharedPointer<KyArray<KyNumeric>>::create(KyPreset::MultinoteCount);
    for (int i = 0; i < KyPreset::MultinoteCount; ++i)
        notes->append(
            QSharedPointer<KyNumeric>::create(bytes ? static_cast<qint8>(bytes[i]) : 0, 1, 127, -128, 0));
    return notes;
}

// Copies a child's binary form into its field; false when the child is missing or
// has no form, which fails the whole preset.
bool placeChild(const QSharedPointer<const KyObject> &child, quint8 *out, int width)
{
    if (!child)
        return false;
    // An empty result counts as a failure, so it is never mistaken for a record of zeros.
    const QByteArray bytes = child->toKyMusicBinary();
    if (bytes.isEmpty())
        return false;
    // The smaller of the two sizes is copied, so a child that is too long can't run into the next
    // record. A child that is too short leaves the rest of its field as it was, which in
    // toKyMusicBinary means zeros.
    memcpy(out, bytes.constData(), size_t(qMin(width, bytes.size())));
    return true;
}

// placeChild for the arrays of one-byte numbers (LEDs, multinote): the same bytes without a
// byte array made for each element. Anything else goes through placeChild.
bool placeByteArray(const QSharedPointer<const KyArray<KyNumeric>> &array, quint8 *out, int width)
{
    // A raw pointer lets typeid look at the dynamic type of the object without touching the shared
    // pointer again.
    const KyArray<KyNumeric> *raw = array.data();
    // The exact type is required, not just a matching base, because a subclass may have its own
    // toKyMusicBinary, which the short cut would pass over. Null and empty arrays also go to
    // placeChild, so the rule for them stays in one place.
    if (!raw || typeid(*raw) != typeid(KyArray<KyNumeric>) || raw->count() == 0)
        return placeChild(array, out, width);
    const auto &elements = raw->elements();
    // Every element is checked before the first byte is written, so the choice between the short
    // cut and placeChild is made once for the whole array.
    for (const auto &element : elements) {
        const KyNumeric *number = element.data();
        if (!number || typeid(*number) != typeid(KyNumeric) || number->getMaxSize() != 1)
            return placeChild(array, out, width);
    }
    // Extra elements are dropped and missing ones leave their bytes untouched: 40 elements in a
    // field of 32 write 32 bytes, and 3 in a field of 4 write 3.
    const int n = qMin(width, elements.size());
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<quint8>(static_cast<quint32>(elements.at(i)->getNumeric()) & 0xFFu);
    return true;
}
} // namespace

// The columns are key, byte offset, width in bytes, signedness, default, minimum, maximum and
// kind. For example, Volume is one unsigned byte at 32 that starts at 100 and runs from 0 to 127.
// The one text entry gives its length, 32, as the maximum. Bytes 42 to 47, 66 to 71 and 137 to 141
// belong to no entry and no child record. Construction, reading and writing share this table, so a
// changed offset moves a field in both directions at once.
const KyField KyPreset::fields[] = {
    {&KyPreset::KeyName, 0, 32, false, 0, 0, 32, KyField::Text},
    {&KyPreset::KeyVolume, 32, 1, false, 100, 0, 127, KyField::Numeric},
    {&KyPreset::KeyPanning, 33, 1, false, 64, 0, 127, KyField::Numeric},
    {&KyPreset::KeySendToReverb, 34, 1, false, 7, 0, 127, KyField::Numeric},
    {&KyPreset::KeyOctave, 35, 1, false, 2, 0, 4, KyField::Numeric},
    {&KyPreset::KeyKeyCurve, 36, 1, false, 1, 0, 2, KyField::Numeric},
    {&KyPreset::KeyExpression, 37, 1, false, 102, 0, 127, KyField::Numeric},
    {&KyPreset::KeyMidiOutChannel, 38, 1, false, 0, 0, 15, KyField::Numeric},
    {&KyPreset::KeyMidiCCSliderL, 39, 1, false, 27, 0, 119, KyField::Numeric},
    {&KyPreset::KeyMidiCCSliderR, 40, 1, false, 28, 0, 119, KyField::Numeric},
    {&KyPreset::KeyFlatValue, 41, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyPreset::KeyActiveAftertouch, 48, 2, false, 0, 0, 65535, KyField::Numeric},
    {&KyPreset::KeyActiveSliderL, 50, 2, false, 0, 0, 65535, KyField::Numeric},
    {&KyPreset::KeyActiveSliderR, 52, 2, false, 0, 0, 65535, KyField::Numeric},
    {&KyPreset::KeyActiveGyroP, 54, 2, false, 0, 0, 65535, KyField::Numeric},
    {&KyPreset::KeyActiveGyroR, 56, 2, false, 0, 0, 65535, KyField::Numeric},
    {&KyPreset::KeyActiveGyroY, 58, 2, false, 0, 0, 65535, KyField::Numeric},
    {&KyPreset::KeyDirectionAftertouch, 60, 1, true, -1, -1, 1, KyField::Numeric},
    {&KyPreset::KeyDirectionSliderL, 61, 1, true, -1, -1, 1, KyField::Numeric},
    {&KyPreset::KeyDirectionSliderR, 62, 1, true, -1, -1, 1, KyField::Numeric},
    {&KyPreset::KeyDirectionGyroP, 63, 1, true, -1, -1, 1, KyField::Numeric},
    {&KyPreset::KeyDirectionGyroR, 64, 1, true, -1, -1, 1, KyField::Numeric},
    {&KyPreset::KeyDirectionGyroY, 65, 1, true, -1, -1, 1, KyField::Numeric},
    {&KyPreset::KeyPortamentoOnOff, 72, 1, false, 0, 0, 1, KyField::Numeric},
    {&KyPreset::KeyPortamentoControl, 73, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyPreset::KeyPortamentoTime, 74, 1, false, 0, 0, 128, KyField::Numeric},
    {&KyPreset::KeyDisplayLed, 75, 1, false, 0, 0, 1, KyField::Flag},
    {&KyPreset::KeyPitch, 108, 1, false, 64, 0, 127, KyField::Numeric},
    {&KyPreset::KeyPitchBendSensitivity, 109, 1, false, 2, 0, 127, KyField::Numeric},
    {&KyPreset::KeyAdsrAttack, 110, 1, false, 64, 64, 127, KyField::Numeric},
    {&KyPreset::KeyAdsrRelease, 111, 1, false, 64, 46, 127, KyField::Numeric},
    {&KyPreset::KeyWahType, 112, 1, false, 0, 0, 1, KyField::Numeric},
    {&KyPreset::KeyWahFrequency, 113, 1, false, 127, 0, 127, KyField::Numeric},
    {&KyPreset::KeyWahResonance, 114, 1, false, 0, 0, 100, KyField::Numeric},
    {&KyPreset::KeyMultinoteAct, 115, 1, false, 0, 0, 1, KyField::Flag},
    {&KyPreset::KeyArpeggiatorType, 120, 1, false, 0, 0, 8, KyField::Numeric},
    {&KyPreset::KeyArpeggiatorBeat, 121, 1, false, 0, 0, 7, KyField::Numeric},
    {&KyPreset::KeyAutopitchRate, 122, 1, false, 0, 0, 7, KyField::Numeric},
    {&KyPreset::KeyAutopitchRange, 123, 1, false, 127, 0, 127, KyField::Numeric},
    {&KyPreset::KeyTremoloRate, 124, 1, false, 0, 0, 7, KyField::Numeric},
    {&KyPreset::KeyTremoloRange, 125, 1, false, 127, 0, 127, KyField::Numeric},
    {&KyPreset::KeyAutopanRate, 126, 1, false, 0, 0, 7, KyField::Numeric},
    {&KyPreset::KeyAutopanRange, 127, 1, false, 127, 0, 127, KyField::Numeric},
    {&KyPreset::KeyAutowahRate, 128, 1, false, 0, 0, 7, KyField::Numeric},
    {&KyPreset::KeyAutowahRange, 129, 1, false, 127, 0, 127, KyField::Numeric},
    {&KyPreset::KeyChorusPreset, 130, 1, false, 0, 0, 7, KyField::Numeric},
    {&KyPreset::KeyCompressorOnOff, 131, 1, false, 0, 0, 1, KyField::Flag},
    {&KyPreset::KeyDelayOnOff, 132, 1, false, 0, 0, 7, KyField::Numeric},
    {&KyPreset::KeyDistortionOnOff, 133, 1, false, 0, 0, 1, KyField::Flag},
    {&KyPreset::KeyEqualizerOnOff, 134, 1, false, 0, 0, 1, KyField::Flag},
    {&KyPreset::KeyChorusOnOff, 135, 1, false, 0, 0, 1, KyField::Flag},
    {&KyPreset::KeyReverbOnOff, 136, 1, false, 0, 0, 1, KyField::Flag},
};
const int KyPreset::fieldCount = int(sizeof(fields) / sizeof(fields[0]));

// Leaves the preset without its child records. The caller has to set all eight of them before
// handing the preset out, since toKyMusicBinary fails when one is missing.
KyPreset::KyPreset(ScalarsOnly)
{
    addScalarChildren();
}

void KyPreset::addScalarChildren()
{
    // Room for the eight child records (LEDs to chorus) every preset gets next.
    KyFields::addChildren(*this, fields, fieldCount, 8);
    // Directions are -1 (normal) or 1 (inverted); 0 means nothing. One list shared by every
    // preset rather than one made for each field.
    static const QVector<int> nothing{0};
    // Must run after addChildren, which creates these children. The pointers are used without a
    // check, so each of the six keys needs a numeric entry in the table; dropping or retyping one
    // there means changing this list too.
    for (const QString *key : {&KeyDirectionAftertouch, &KeyDirectionSliderL, &KeyDirectionSliderR,
                               &KeyDirectionGyroP, &KeyDirectionGyroR, &KeyDirectionGyroY})
        getChildAs<KyNumeric>(*key)->setForbiddenValues(nothing);
}

// Produces a complete preset that can be written straight away, which fromJson relies on as its
// starting point.
KyPreset::KyPreset()
{
    addScalarChildren();
    setLedArray(makeLedArray(nullptr));
    setMultinote(makeMultinote(nullptr));
    setMixer(QSharedPointer<KyMixer>::create());
    setDistortion(QSharedPointer<KyDistortion>::create());
    setCompressor(QSharedPointer<KyCompressor>::create());
    setEqualizer(QSharedPointer<KyEqualizer>::create());
    setDelay(QSharedPointer<KyDelay>::create());
    auto chorus = QSharedPointer<KyArray<KyChorus>>::create(ChorusCount);
    // The three default choruses differ only in their mode, and mode 2 is left out. The list must
    // keep ChorusCount entries, because the writer reserves room for that many.
    for (int mode : {0, 1, 3}) {
        auto c = QSharedPointer<KyChorus>::create();
        c->setMode(mode);
        chorus->append(c);
    }
    setChorusArray(chorus);
}

// Uses the defaulted copy constructor, so how deep the copy goes is settled by KyContainer and not
// here.
QSharedPointer<KyObject> KyPreset::clone() const
{
    return QSharedPointer<KyPreset>::create(*this);
}

QSharedPointer<KyPreset> KyPreset::fromKyMusicBinary(const preset_instr &data)
{
    // Uses new because this constructor is private: QSharedPointer::create would have to call it
    // from inside QSharedPointer, where it isn't accessible.
    auto preset = QSharedPointer<KyPreset>(new KyPreset(ScalarsOnly()));
    const quint8 *b = data.bytes;
    // The flag covers the table's scalars only. What the setters of the child records return is
    // not looked at.
    const bool allSet = KyFields::read(*preset, fields, fieldCount, b);
    preset->setLedArray(makeLedArray(b + OffsetLeds));
    preset->setMultinote(makeMultinote(b + OffsetMultinote));
    // A refused scalar isn't fatal: the message goes to the debug level and reading carries on
    // with the records.
    if (!allSet)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KyPreset::fromKyMusicBinary():\n"
                                          << "An attribute was not properly set";

    preset->setMixer(KyMixer::fromKyMusicBinary(structAt<FX_mix>(b + OffsetMixer)));
    preset->setDistortion(KyDistortion::fromKyMusicBinary(structAt<FX_distortion>(b + OffsetDistortion)));
    preset->setCompressor(KyCompressor::fromKyMusicBinary(structAt<FX_compressor>(b + OffsetCompressor)));
    preset->setEqualizer(KyEqualizer::fromKyMusicBinary(structAt<FX_equalizer>(b + OffsetEqualizer)));
    preset->setDelay(KyDelay::fromKyMusicBinary(structAt<FX_delay>(b + OffsetDelay)));
    auto chorus = QSharedPointer<KyArray<KyChorus>>::create(ChorusCount);
    // The chorus records lie back to back, so record i starts FX_chorus::Size * i bytes after
    // OffsetChorus, and toKyMusicBinary can place the whole array as one block.
    for (int i = 0; i < ChorusCount; ++i)
        chorus->append(
            KyChorus::fromKyMusicBinary(structAt<FX_chorus>(b + OffsetChorus + FX_chorus::Size * i)));
    preset->setChorusArray(chorus);
    return preset;
}

QByteArray KyPreset::toKyMusicBinary() const
{
    // Starting from zeros gives a fixed value to the bytes that no table entry or record covers.
    QByteArray out(preset_instr::Size, '\0');
    quint8 *b = reinterpret_cast<quint8 *>(out.data());
    if (!KyFields::write(*this, fields, fieldCount, b))
        return QByteArray();
    // The chain stops at the first record that can't be placed. By then the buffer may be partly
    // filled, so it is dropped and an empty array is returned, which callers have to test for.
    const bool placed = placeByteArray(getLedArray(), b + OffsetLeds, LedCount) &&
                        placeByteArray(getMultinote(), b + OffsetMultinote, MultinoteCount) &&
                        placeChild(getMixer(), b + OffsetMixer, FX_mix::Size) &&
                        placeChild(getDistortion(), b + OffsetDistortion, FX_distortion::Size) &&
                        placeChild(getCompressor(), b + OffsetCompressor, FX_compressor::Size) &&
                        placeChild(getEqualizer(), b + OffsetEqualizer, FX_equalizer::Size) &&
                        placeChild(getDelay(), b + OffsetDelay, FX_delay::Size) &&
                        placeChild(getChorusArray(), b + OffsetChorus, FX_chorus::Size * ChorusCount);
    return placed ? out : QByteArray();
}

// Parses into a default preset, so the children are already there when parseJson runs. On failure
// the half-parsed preset is discarded and the caller gets a null pointer.
QSharedPointer<KyPreset> KyPreset::fromJson(const QJsonObject &object)
{
    auto preset = QSharedPointer<KyPreset>::create();
    if (!preset->parseJson(object)) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to parse json:" << object;
        return QSharedPointer<KyPreset>();
    }
    return preset;
}

// Each failure is logged and gives a null pointer: a null or unreadable device, too much data,
// data that isn't an object in binary JSON, or an object that fromJson refuses.
QSharedPointer<KyPreset> KyPreset::fromPresetFile(QIODevice *device)
{
    // Being a named local, it lives until the function returns, so it also spans the parsing done
    // by fromJson.
    const KyFieldCorrections corrections("KyPreset::fromPresetFile()");
    if (!device || !device->isReadable()) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to read preset file:\n"
                                      << "the file is not open for reading";
        return QSharedPointer<KyPreset>();
    }
    // Read one byte past the cap so an oversized file is recognised without
    // loading it whole.
    const QByteArray data = device->read(MaxPresetFileSize + 1);
    // With a cap of 65536 the read asks for 65537 bytes. A file of exactly 65536 bytes passes, and
    // a result of 65537 shows that there was more than allowed.
    if (data.size() > MaxPresetFileSize) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to read preset file:\n"
                                      << "the file is larger than" << MaxPresetFileSize << "bytes";
        return QSharedPointer<KyPreset>();
    }
    // Qt marks its binary JSON functions as deprecated, but the file format is built on them, so
    // the warning is silenced for this call alone. With Validate, malformed data gives a null
    // document, which the isObject test below then catches.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const QJsonDocument document = QJsonDocument::fromBinaryData(data, QJsonDocument::Validate);
    QT_WARNING_POP
    if (!document.isObject()) {
        qCCritical(LOG_CAT_KY_OBJECT) << "Failed to read preset file:\n"
                                      << "the file does not hold a preset";
        return QSharedPointer<KyPreset>();
    }
    return fromJson(document.object());
}

// Writes what fromPresetFile reads. An empty array means that the preset has no JSON object form,
// so callers should check for it before writing a file.
QByteArray KyPreset::toPresetFile() const
{
    const QJsonValue json = toJson();
    if (!json.isObject())
        return QByteArray();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QJsonDocument(json.toObject()).toBinaryData();
    QT_WARNING_POP
}

KY_DEFINE_DEBUG_OPERATORS(KyPreset)
