#pragma once

#include "KyPresetObjectParams.h"

#include <QObjectList>
#include <QVariant>

class KyChorusObject;
class KyCompressorObject;
class KyDelayObject;
class KyDistortionObject;
class KyEqualizerObject;
class KyMixerObject;

// The interface object of one preset: its name and parameters (from the generated base),
// its effect blocks as child objects, the colour marks it lights on the keys and the key
// offsets of its chord.
class KyPresetObject : public KyPresetObjectParams
{
    Q_OBJECT
    Q_PROPERTY(QVariant mixer READ mixer NOTIFY mixerChanged)
    Q_PROPERTY(QVariant distortion READ distortion NOTIFY distortionChanged)
    Q_PROPERTY(QVariant compressor READ compressor NOTIFY compressorChanged)
    Q_PROPERTY(QVariant equalizer READ equalizer NOTIFY equalizerChanged)
    Q_PROPERTY(QVariant delay READ delay NOTIFY delayChanged)
    Q_PROPERTY(QVariant choruss READ choruss NOTIFY chorussChanged)
    Q_PROPERTY(int nbChorus READ nbChorus NOTIFY nbChorusChanged)

public:
    enum LedColor { LedColor_White = 0, LedColor_Red = 1, LedColor_Green = 2, LedColor_Orange = 3 };
    Q_ENUM(LedColor)

    // Key ids of the two keyboards, right then left.
    static constexpr int KeyIdCount = 116;

    KyPresetObject(const QSharedPointer<KyPreset> &preset, QObject *parent);
    ~KyPresetObject() override = default;

    void setData(const QSharedPointer<KyPreset> &preset) override;

    QVariant mixer() const;
    QVariant distortion() const;
    QVariant compressor() const;
    QVariant equalizer() const;
    QVariant delay() const;
    QVariant choruss() const { return QVariant::fromValue(m_choruss); }
    int nbChorus() const { return m_choruss.count(); }

    KyChorusObject *chorusAt(int index) const;
    KyMixerObject *mixerObject() const { return m_mixer; }
    KyDistortionObject *distortionObject() const { return m_distortion; }
    KyCompressorObject *compressorObject() const { return m_compressor; }
    KyEqualizerObject *equalizerObject() const { return m_equalizer; }
    KyDelayObject *delayObject() const { return m_delay; }

    static LedColor nextColor(LedColor colour);

public slots:
    void updateDisplayData() override;
    // Colour of key `id` (0..115); White without an LED array or for another id.
    int ledColor(int id);
    // Moves key `id` to the next colour of White, Green, Orange, Red; nothing without an
    // LED array or for an id outside 0..115.
    void toggleLedColor(int id);
    bool multinoteContains(int id);
    void toggleMultinote(int id);

signals:
    void mixerChanged(QVariant mixer);
    void distortionChanged(QVariant distortion);
    void compressorChanged(QVariant compressor);
    void equalizerChanged(QVariant equalizer);
    void delayChanged(QVariant delay);
    void chorussChanged(QObjectList choruss);
    void nbChorusChanged(int nbChorus);
    void ledArrayChanged();
    void multinoteChanged();

private:
    void rebuildChoruss(const QSharedPointer<KyPreset> &preset);
    // The LED byte of `id` with its field position, or false when there is none to read.
    bool ledByte(int id, QSharedPointer<KyNumeric> &element, int &field) const;

    KyMixerObject *m_mixer;
    KyDistortionObject *m_distortion;
    KyCompressorObject *m_compressor;
    KyEqualizerObject *m_equalizer;
    KyDelayObject *m_delay;
    QObjectList m_choruss;
};
