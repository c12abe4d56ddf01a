#pragma once

#include "KySampleObjectParams.h"

#include <QAudio>
#include <QAudioOutput>
#include <QBuffer>
#include <QPointer>

// The interface object of one sample of a velocity layer: its parameters (from the
// generated base), the size of its data, the durations of its envelope, its preview
// through the audio output and its export as a WAV file.
class KySampleObject : public KySampleObjectParams
{
    Q_OBJECT
    Q_PROPERTY(QString dataSize READ dataSize NOTIFY dataSizeChanged)
    Q_PROPERTY(int nbSamples READ nbSamples NOTIFY nbSamplesChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)

public:
    KySampleObject(const QSharedPointer<KySample> &sample, QObject *parent);
    ~KySampleObject() override;

    void setData(const QSharedPointer<KySample> &sample) override;

    QString dataSize() const;
    int nbSamples() const;
    bool isPlaying() const;

    Q_INVOKABLE float attackTimeFromValues(int initLevel, int attackLevel, int attackRate) const;
    Q_INVOKABLE float decayTimeFromValues(int attackLevel, int decayLevel, int decayRate) const;
    Q_INVOKABLE float releaseTimeFromValues(int releaseStartLevel, int releaseLevel, int releaseRate) const;

    float attackTime() const;
    float decayTime() const;
    float releaseTime() const;
    float releaseTimeWithStartLevel(int startLevel) const;

    Q_INVOKABLE void play();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void exportAsWav(const QString &name);

    // The output of the preview in progress, null while nothing plays.
    QAudioOutput *audioOutput() const { return m_output; }

public slots:
    void updateDisplayData() override;
    void handlePlayStateChanged(QAudio::State state);

signals:
    void dataSizeChanged();
    void nbSamplesChanged(int nbSamples);
    void isPlayingChanged();

private:
    void disposeOutput();
    void tellPlayFailed(QAudio::Error error);

    QPointer<QAudioOutput> m_output;
    QBuffer m_buffer;
};
