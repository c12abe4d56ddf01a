#pragma once

#include "KyArray.h"
#include "KyChorus.h"
#include "KyCompressor.h"
#include "KyContainer.h"
#include "KyDelay.h"
#include "KyDistortion.h"
#include "KyEqualizer.h"
#include "KyFieldTable.h"
#include "KyInstrStructs.h"
#include "KyMixer.h"
#include "KyNumeric.h"
#include "KyNumericArray.h"

#include <QDebug>
#include <QJsonObject>
#include <QSharedPointer>

class QIODevice;

// One playing setup of an instrument sound: the 292-byte `preset_instr`
// structure, and as JSON the content of a ".kypreset" file.
class KyPreset : public KyContainer
{
public:
    // A preset file is a few kilobytes; anything much larger is not one and is
    // refused before the binary JSON parser sees it.
    static constexpr qint64 MaxPresetFileSize = 64 * 1024;

    KyPreset();
    KyPreset(const KyPreset &other) = default;
    ~KyPreset() override = default;

    static QSharedPointer<KyPreset> fromKyMusicBinary(const preset_instr &data);
    static QSharedPointer<KyPreset> fromJson(const QJsonObject &object);

    // ".kypreset" files: the preset's JSON object in Qt's binary JSON form.
    static QSharedPointer<KyPreset> fromPresetFile(QIODevice *device);
    QByteArray toPresetFile() const;

    QByteArray toKyMusicBinary() const override;
    QSharedPointer<KyObject> clone() const override;
    int size() const override { return preset_instr::Size; }

    KY_TEXT_ACCESSOR(Name)
    KY_NUMERIC_ACCESSOR(Volume)
    KY_NUMERIC_ACCESSOR(Panning)
    KY_NUMERIC_ACCESSOR(SendToReverb)
    KY_NUMERIC_ACCESSOR(Octave)
    KY_NUMERIC_ACCESSOR(KeyCurve)
    KY_NUMERIC_ACCESSOR(Expression)
    KY_NUMERIC_ACCESSOR(MidiOutChannel)
    KY_NUMERIC_ACCESSOR(MidiCCSliderL)
    KY_NUMERIC_ACCESSOR(MidiCCSliderR)
    KY_NUMERIC_ACCESSOR(FlatValue)
    KY_NUMERIC_ACCESSOR(ActiveAftertouch)
    KY_NUMERIC_ACCESSOR(ActiveSliderL)
    KY_NUMERIC_ACCESSOR(ActiveSliderR)
    KY_NUMERIC_ACCESSOR(ActiveGyroP)
    KY_NUMERIC_ACCESSOR(ActiveGyroR)
    KY_NUMERIC_ACCESSOR(ActiveGyroY)
    static const QString KeyDirectionAftertouch;
    int getDirectionAftertouch() const; // 0 when missing: -1 is a legal value
    bool setDirectionAftertouch(const int &value);
    static const QString KeyDirectionSliderL;
    int getDirectionSliderL() const; // 0 when missing: -1 is a legal value
    bool setDirectionSliderL(const int &value);
    static const QString KeyDirectionSliderR;
    int getDirectionSliderR() const; // 0 when missing: -1 is a legal value
    bool setDirectionSliderR(const int &value);
    static const QString KeyDirectionGyroP;
    int getDirectionGyroP() const; // 0 when missing: -1 is a legal value
    bool setDirectionGyroP(const int &value);
    static const QString KeyDirectionGyroR;
    int getDirectionGyroR() const; // 0 when missing: -1 is a legal value
    bool setDirectionGyroR(const int &value);
    static const QString KeyDirectionGyroY;
    int getDirectionGyroY() const; // 0 when missing: -1 is a legal value
    bool setDirectionGyroY(const int &value);
    KY_NUMERIC_ACCESSOR(PortamentoOnOff)
    KY_NUMERIC_ACCESSOR(PortamentoControl)
    KY_NUMERIC_ACCESSOR(PortamentoTime)
    KY_FLAG_ACCESSOR(DisplayLed)
    KY_NUMERIC_ACCESSOR(Pitch)
    KY_NUMERIC_ACCESSOR(PitchBendSensitivity)
    KY_NUMERIC_ACCESSOR(AdsrAttack)
    KY_NUMERIC_ACCESSOR(AdsrRelease)
    KY_NUMERIC_ACCESSOR(WahType)
    KY_NUMERIC_ACCESSOR(WahFrequency)
    KY_NUMERIC_ACCESSOR(WahResonance)
    KY_FLAG_ACCESSOR(MultinoteAct)
    KY_NUMERIC_ACCESSOR(ArpeggiatorType)
    KY_NUMERIC_ACCESSOR(ArpeggiatorBeat)
    KY_NUMERIC_ACCESSOR(AutopitchRate)
    KY_NUMERIC_ACCESSOR(AutopitchRange)
    KY_NUMERIC_ACCESSOR(TremoloRate)
    KY_NUMERIC_ACCESSOR(TremoloRange)
    KY_NUMERIC_ACCESSOR(AutopanRate)
    KY_NUMERIC_ACCESSOR(AutopanRange)
    KY_NUMERIC_ACCESSOR(AutowahRate)
    KY_NUMERIC_ACCESSOR(AutowahRange)
    KY_NUMERIC_ACCESSOR(ChorusPreset)
    KY_FLAG_ACCESSOR(CompressorOnOff)
    KY_NUMERIC_ACCESSOR(DelayOnOff)
    KY_FLAG_ACCESSOR(DistortionOnOff)
    KY_FLAG_ACCESSOR(EqualizerOnOff)
    KY_FLAG_ACCESSOR(ChorusOnOff)
    KY_FLAG_ACCESSOR(ReverbOnOff)
    KY_CHILD_ACCESSOR(KyArray<KyNumeric>, LedArray)
    KY_CHILD_ACCESSOR(KyArray<KyNumeric>, Multinote)
    KY_CHILD_ACCESSOR(KyMixer, Mixer)
    KY_CHILD_ACCESSOR(KyDistortion, Distortion)
    KY_CHILD_ACCESSOR(KyCompressor, Compressor)
    KY_CHILD_ACCESSOR(KyEqualizer, Equalizer)
    KY_CHILD_ACCESSOR(KyDelay, Delay)
    KY_CHILD_ACCESSOR(KyArray<KyChorus>, ChorusArray)

    static constexpr int LedCount = 32;
    static constexpr int MultinoteCount = 4;
    static constexpr int ChorusCount = 3;

private:
    // The reader's starting point: scalar children only, since it supplies every
    // child record itself.
    struct ScalarsOnly
    {};
    explicit KyPreset(ScalarsOnly);
    void addScalarChildren();

    static const KyField fields[];
    static const int fieldCount;
};

KY_DECLARE_DEBUG_OPERATORS(KyPreset)
