/*
 * Gives the interface one stored sample to show, play and export. Texts, sizes and envelope
 * durations are worked out from the current record on each call, so swapping the record needs
 * nothing but the right change signals. A preview rests on two members used together: m_buffer
 * holds the bytes and m_output reads them. play() fills the buffer and then starts the output;
 * stop(), a failure or the output running dry ends it through disposeOutput(). State changes of
 * the output come back through handlePlayStateChanged(), which is why the output is disconnected
 * before it is stopped on purpose.
 */
#include "KySampleObject.h"

#include "KyEnvelopeTimes.h"
#include "KyFileDialog.h"
#include "KyLogPath.h"
#include "KyLogging.h"
#include "KySamplePreview.h"
#include "KyWriteFailure.h"
#include "NotificationHandler.h"
#include "Util.h"

#include <QAudioFormat>
#include <QAudioOutput>
#include <QFileInfo>

namespace {
const QString settingLastExportDir = QStringLiteral("wav/lastExportDir");
}

KySampleObject::KySampleObject(const QSharedPointer<KySample> &sample, QObject *parent)
    : KySampleObjectParams(sample, parent)
{
    // The display text is made of these three notes, so a change of one rebuilds it. The direct
    // call below gives the first text, as no signal has fired yet.
    connect(this, &KySampleObject::unityNoteChanged, this, &KySampleObject::updateDisplayData);
    connect(this, &KySampleObject::startNoteChanged, this, &KySampleObject::updateDisplayData);
    connect(this, &KySampleObject::endNoteChanged, this, &KySampleObject::updateDisplayData);
    updateDisplayData();
}

KySampleObject::~KySampleObject()
{
    // The output reads the buffer member, which goes before the QObject children do.
    if (m_output) {
        // stop() can report a state change; disconnecting first keeps it from reaching
        // handlePlayStateChanged() on an object being destroyed.
        m_output->disconnect(this);
        m_output->stop();
        delete m_output;
    }
}

void KySampleObject::setData(const QSharedPointer<KySample> &sample)
{
    const QSharedPointer<KySample> old = data();
    // Records are compared by pointer: handing in the one already held, or null when none is held,
    // emits nothing.
    if (sample == old)
        return;
    // The differences are taken while both records are at hand, and the signals go out after
    // storeData(), so a listener that reads back gets the new values.
    const QBitArray changed = changedParameters(old.data(), sample.data());
    // Size alone decides: the two signals it guards tell of lengths, so other bytes of the same
    // length do not raise them. Gaining or losing the record counts as a change.
    const bool dataChanged = !old || !sample || old->getData().size() != sample->getData().size();
    storeData(sample);
    updateDisplayData();
    emit hasDataChanged();
    emitParameterChanges(changed);
    if (dataChanged) {
        emit dataSizeChanged();
        emit nbSamplesChanged(nbSamples());
    }
}

void KySampleObject::updateDisplayData()
{
    // Unity note 60 with the range 48 to 72 reads "60 ; 48-72".
    setDisplayData(KyModelDisplayData(
        false, false, true, QStringLiteral("%1 ; %2-%3").arg(unityNote()).arg(startNote()).arg(endNote()),
        {}));
}

QString KySampleObject::dataSize() const
{
    const auto record = data();
    return record ? Util::sizeToString(quint64(record->getData().size())) : QString();
}

int KySampleObject::nbSamples() const
{
    const auto record = data();
    // A point takes two bytes, so 88200 bytes are 44100 points. Without a record the answer is -1,
    // which tells that case from a record with no data, which gives 0.
    return record ? record->getData().size() / 2 : -1;
}

bool KySampleObject::isPlaying() const
{
    // An output that exists but is idle, suspended or stopped does not count as playing.
    return m_output && m_output->state() == QAudio::ActiveState;
}

float KySampleObject::attackTimeFromValues(int initLevel, int attackLevel, int attackRate) const
{
    return KyEnvelopeTimes::attackTimeFromValues(initLevel, attackLevel, attackRate);
}

float KySampleObject::decayTimeFromValues(int attackLevel, int decayLevel, int decayRate) const
{
    return KyEnvelopeTimes::decayTimeFromValues(attackLevel, decayLevel, decayRate);
}

float KySampleObject::releaseTimeFromValues(int releaseStartLevel, int releaseLevel, int releaseRate) const
{
    return KyEnvelopeTimes::releaseTimeFromValues(releaseStartLevel, releaseLevel, releaseRate);
}

float KySampleObject::attackTime() const
{
    return KyEnvelopeTimes::attackTimeFromValues(initLevel(), attackLevel(), attackRate());
}

float KySampleObject::decayTime() const
{
    return KyEnvelopeTimes::decayTimeFromValues(attackLevel(), decayLevel(), decayRate());
}

float KySampleObject::releaseTime() const
{
    // The sustain holds the decay level, so the release is timed from there;
    // releaseTimeWithStartLevel() serves a release that begins elsewhere.
    return KyEnvelopeTimes::releaseTimeFromValues(decayLevel(), releaseLevel(), releaseRate());
}

float KySampleObject::releaseTimeWithStartLevel(int startLevel) const
{
    return KyEnvelopeTimes::releaseTimeFromValues(startLevel, releaseLevel(), releaseRate());
}

void KySampleObject::play()
{
    qCDebug(LOG_CAT_SOUND) << "Play sample" << displayString();
    const auto record = data();
    const QByteArray bytes = record ? record->getData() : QByteArray();
    // A missing record ends here too, which is what makes *record valid below. A preview already
    // running is left as it is.
    if (bytes.isEmpty()) {
        qCWarning(LOG_CAT_SOUND) << "Sample empty";
        return;
    }
    // QBuffer ignores setData() while it is open.
    if (m_buffer.isOpen())
        m_buffer.close();

    m_buffer.setData(KySamplePreview::build(bytes, KySamplePreview::paramsOf(*record)));
    m_buffer.open(QIODevice::ReadOnly);

    if (m_output) {
        // The previous output is cut off before it stops, so its last state change is not taken
        // for the end of the new preview.
        m_output->disconnect(this);
        m_output->stop();
        delete m_output;
    }

    // This must describe what KySamplePreview::build() returns: one channel of signed 16-bit
    // little-endian points at its SampleRate. A mismatch would be heard as noise or a wrong pitch.
    QAudioFormat format;
    format.setSampleRate(KySamplePreview::SampleRate);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    m_output = new QAudioOutput(format, this);
    connect(m_output, &QAudioOutput::stateChanged, this, &KySampleObject::handlePlayStateChanged);
    m_output->start(&m_buffer);
    // A failure may already have been reported, and the output let go, by its state change.
    if (m_output && m_output->error() != QAudio::NoError) {
        qCCritical(LOG_CAT_SOUND) << "Error while playing sample:" << m_output->error();
        tellPlayFailed(m_output->error());
        disposeOutput();
    }
    // Sent after a failure as well, so that the interface reads isPlaying again in either case.
    emit isPlayingChanged();
}

void KySampleObject::tellPlayFailed(QAudio::Error error)
{
    Notification *note = NotificationHandler::getInstance()->registerNewNotification(
        Notification::Sound, tr("Can't play the sample"), -1);
    // Without a notification the failure still stands in the log, written by the caller.
    if (!note)
        return;
    note->setType(Notification::Error);
    note->setDetails(
        error == QAudio::OpenError
            ? tr("No audio output is available. Check that your speakers or headphones are "
                 "connected and that no other program holds the sound device, then play it again.")
            : tr("The audio output stopped working. Check your speakers or headphones, then play "
                 "it again."));
    note->setHasCloseButton(true);
    note->setDeleteAfterClosed(true);
    note->open();
}

// Ends the preview without a signal; the callers emit isPlayingChanged() themselves. A second call
// finds m_output null and does nothing.
void KySampleObject::disposeOutput()
{
    if (!m_output)
        return;
    // The member is cleared before the output is touched, so code reached from stop() sees no
    // preview in progress. The buffer is closed last, once nothing reads it.
    QAudioOutput *output = m_output;
    m_output = nullptr;
    output->disconnect(this);
    output->stop();
    m_buffer.close();
    // Called from the output's own notification too: delete it once that has returned.
    output->deleteLater();
}

void KySampleObject::stop()
{
    qCDebug(LOG_CAT_SOUND) << "Stop sample" << displayString();
    if (!m_output)
        return;
    disposeOutput();
    emit isPlayingChanged();
}

void KySampleObject::handlePlayStateChanged(QAudio::State state)
{
    switch (state) {
    case QAudio::StoppedState:
        // The error is read before disposeOutput(), which clears m_output. A stop without error
        // leaves the output in place until the next play() or stop().
        if (m_output && m_output->error() != QAudio::NoError) {
            qCCritical(LOG_CAT_SOUND) << "Error while playing sample (stopped):" << m_output->error();
            tellPlayFailed(m_output->error());
            disposeOutput();
        }
        break;
    // The output goes idle when the buffer has no more bytes to give: this is the normal end of a
    // preview.
    case QAudio::IdleState:
        disposeOutput();
        break;
    default:
        if (m_output && m_output->error() != QAudio::NoError)
            qCCritical(LOG_CAT_SOUND) << "Error while playing sample:" << m_output->error();
        break;
    }
    emit isPlayingChanged();
}

void KySampleObject::exportAsWav(const QString &name)
{
    qCDebug(LOG_CAT_SOUND) << "Export sample as WAV" << name;
    QString proposed = name;
    // A slash would turn part of the name into a folder: "Kick 1/2" is proposed as "Kick 1_2.wav".
    proposed.replace(QLatin1Char('/'), QLatin1Char('_'));
    proposed += QStringLiteral(".wav");

    const KyFileDialog::Answer answer = KyFileDialog::saveFile(
        tr("Export sample as WAV"), settingLastExportDir, proposed, tr("Sample (*.wav)"));
    if (!answer.accepted)
        return;
    // Remembered as soon as the user has chosen, so the folder is kept even if the write then
    // fails.
    KyFileDialog::remember(settingLastExportDir, answer.directory);
    qCDebug(LOG_CAT_SOUND) << "Last WAV export folder:" << KyLogPath::of(answer.directory);

    Notification *notification = NotificationHandler::getInstance()->registerNewNotification(
        Notification::Sound, tr("Exporting sample %1").arg(name), -1);
    notification->setProgressVisible(true);
    notification->setMaxProgressValue(0);
    notification->setDeleteAfterClosed(true);
    notification->open();

    const auto record = data();
    // A missing record and a failed write both come out as an empty string and share the failure
    // branch.
    const QString written = record ? record->toWav(answer.file) : QString();
    if (!written.isEmpty()) {
        notification->setDetails(tr("Done!"));
    } else {
        notification->setDetails(
            tr("Fail! (%1)").arg(KyWriteFailure::explain(QFileInfo(answer.file).absolutePath())));
        notification->setType(Notification::Error);
    }
    notification->setProgressVisible(false);
    notification->setHasCloseButton(true);
    notification->deleteAfterDelay(5);
}
