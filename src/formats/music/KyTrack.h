#pragma once

#include "KyArray.h"
#include "KyContainer.h"
#include "KyLoop.h"
#include "KyMusicStructs.h"

#include <QVector>

class KyMidiTrack;

// One of the seven tracks of a music: channel, selected loop and four loops.
class KyTrack : public KyContainer
{
public:
    static const QString KeyChannel;
    static const QString KeyCurrentLoop;
    static const QString KeyLoops;

    KyTrack();
    KyTrack(const KyTrack &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    int size() const override { return MUSIC_TRACK_SIZE; }

    // events is the music's event area holding total events.
    static QSharedPointer<KyTrack> fromKyMusicBinary(const music_track &t, const music_sample *events,
                                                     quint32 total);

    int eventsSize() const;

    bool setChannel(const int &value);
    bool setCurrentLoop(const int &value);
    int getChannel() const;
    int getCurrentLoop() const;

    QSharedPointer<KyArray<KyLoop>> getLoops();
    QSharedPointer<const KyArray<KyLoop>> getLoops() const;
    void setLoops(const QSharedPointer<KyArray<KyLoop>> &loops);
    bool appendLoop(const QSharedPointer<KyLoop> &loop);

    QVector<QSharedPointer<KyMidiTrack>> toKyMidiTrackArray(int referenceLoopDuration, int transpose,
                                                            int trackIndex) const;

private:
    // The reader replaces the loops at once: building four default ones first
    // would double the cost of every read.
    explicit KyTrack(bool withLoops);
};

KY_DECLARE_DEBUG_OPERATORS(KyTrack)
