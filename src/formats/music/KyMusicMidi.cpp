/*
 * Exports a music as a MIDI file held in a byte array. toMidiBinary() first checks the values the
 * whole export depends on, then puts the track from getTempoTrack() in front and has each KyTrack
 * convert itself with the same loop duration and transpose. A null tempo track, a null KyTrack or
 * a refused append ends the export with an empty array, so no partly filled file is handed out.
 */
#include "KyMusic.h"

#include "KyLogging.h"
#include "KyMidiFile.h"
#include "KyMidiMetaEvent.h"
#include "KyMidiTrack.h"

QSharedPointer<KyMidiTrack> KyMusic::getTempoTrack() const
{
    const QString name = getSongName();
    const int tempo = getTempo();
    const int timeSignature = getTimeSignature();
    const int tonality = getTonality();
    const int scale = getScale();
    // A tempo of 0 has no MIDI form (and would divide by zero).
    if (name.isEmpty() || tempo <= 0 || timeSignature == -1 || tonality == -1 || scale == -1) {
        qCCritical(LOG_CAT_KY_OBJECT) << "invalid song data";
        return {};
    }
    auto track = QSharedPointer<KyMidiTrack>::create();
    auto title = QSharedPointer<KyMidiMetaEvent>::create(0);
    title->setTitle(name);
    track->appendEvent(title);
    auto tempoEvent = QSharedPointer<KyMidiMetaEvent>::create(0);
    // Only the low eight bits of the tempo are passed on: 120 goes in as it is, while 256 would
    // arrive as 0.
    if (!tempoEvent->setTempo(static_cast<unsigned char>(tempo & 0xFF))) {
        qCCritical(LOG_CAT_KY_OBJECT) << "invalid song data";
        return {};
    }
    track->appendEvent(tempoEvent);
    // The stored value is one less than the beats in a bar: 3 gives a numerator of 4 and, with 2
    // as the power of two for the quarter note, 4/4. A value of 0 gets past the check above but
    // adds no event.
    if (timeSignature >= 1 && timeSignature <= 4) {
        auto signature = QSharedPointer<KyMidiMetaEvent>::create(0);
        signature->setTimeSignature(static_cast<unsigned char>(timeSignature + 1), 2, 24, 8);
        track->appendEvent(signature);
    }
    if (scale == 1 || scale == 2) {
        auto key = QSharedPointer<KyMidiMetaEvent>::create(0);
        // Makes the tonality count from 0 and wrap at 12: 1 gives 0, 12 gives 11, and 0 gives 11
        // as well.
        key->setKeySignature(static_cast<unsigned char>(((tonality & 0xFF) + 11) % 12), scale == 2);
        track->appendEvent(key);
    }
    auto end = QSharedPointer<KyMidiMetaEvent>::create(0);
    end->setEndOfTrack();
    track->appendEvent(end);
    return track;
}

QByteArray KyMusic::toMidiBinary() const
{
    const char *method = "KyMusic::toMidiBinary():\n";
    const auto tracks = getTracks();
    if (!tracks) {
        qCCritical(LOG_CAT_KY_OBJECT) << method << "KEY_MUSIC_TRACKS is NULL";
        return QByteArray();
    }
    int transpose = getTranspose();
    if (transpose == -1) {
        qCWarning(LOG_CAT_KY_OBJECT) << method << "incorrect KEY_MUSIC_TRANSPOSE value:" << transpose;
        transpose = 12;
    }
    const int referenceLoopDuration = getReferenceLoopDuration();
    if (referenceLoopDuration == -1) {
        qCCritical(LOG_CAT_KY_OBJECT) << method << "invalid reference loop duration";
        return QByteArray();
    }
    const auto tempo = getTempoTrack();
    if (!tempo) {
        qCCritical(LOG_CAT_KY_OBJECT) << "tempo track error";
        return QByteArray();
    }
    KyMidiFile file;
    // Goes in ahead of the KyTracks, as format 1 MIDI files keep their tempo map in the first
    // track.
    file.appendTrack(tempo);
    const auto &list = tracks->elements();
    for (int i = 0; i < list.size(); ++i) {
        const auto &track = list.at(i);
        if (!track) {
            qCCritical(LOG_CAT_KY_OBJECT) << method << "KyTrack" << i << "is NULL";
            return QByteArray();
        }
        if (!file.appendTracks(track->toKyMidiTrackArray(referenceLoopDuration, transpose, i))) {
            qCCritical(LOG_CAT_KY_OBJECT)
                << method << "KyTrack" << i << "was not successfully converted/appended";
            return QByteArray();
        }
    }
    return file.toMidiBinary();
}
