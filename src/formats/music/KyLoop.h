#pragma once

#include "KyArray.h"
#include "KyContainer.h"
#include "KyEvent.h"
#include "KyMusicInstrument.h"
#include "KyMusicStructs.h"

class KyMidiTrack;

// One loop of a track: its header values, instrument snapshot and events.
// The events live in the music's shared event area, not in music_loop.
//
// A loop with no snapshot of its own (a new loop, an empty one read from a file: most of a
// song's 28) shows one default instrument shared by all such loops, and takes a copy of its own
// the first time anything may change it (the instrument asked for without const, or the loop
// read from JSON). A song then costs a few hundred objects instead of some five thousand, to read,
// to write and to free.
class KyLoop : public KyContainer
{
public:
    static const QString KeyState;
    static const QString KeyDurationModifier;
    static const QString KeyScoreDisplay;
    static const QString KeyMidiOutChannel;
    static const QString KeyInstrument;
    static const QString KeyEvents;
    static const QString KeyNameForDevice;
    static const QString KeyUserID;
    static const QString KeyID;
    static const QString KeyInstrVersion;

    KyLoop();
    KyLoop(const KyLoop &other);

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    bool parseJson(const QJsonValue &value) override;
    int size() const override { return MUSIC_LOOP_SIZE; }
    KyObjectPtr getChild(const QString &key) override;
    KyObjectConstPtr getChild(const QString &key) const override;

    // events points at the loop's first event; the caller has checked that
    // l_numsample events lie behind it.
    static QSharedPointer<KyLoop> fromKyMusicBinary(const music_loop &l, const music_sample *events);

    int countEvents() const;
    int eventsSize() const;

    bool setState(const int &value);
    bool setDurationModifier(const int &value);
    bool setScoreDisplay(const int &value);
    bool setMidiOutChannel(const int &value);
    int getState() const;
    int getDurationModifier() const;
    int getScoreDisplay() const;
    int getMidiOutChannel() const;

    QSharedPointer<KyMusicInstrument> getInstrument();
    QSharedPointer<const KyMusicInstrument> getInstrument() const;
    void setInstrument(const QSharedPointer<KyMusicInstrument> &instrument);
    QSharedPointer<KyArray<KyEvent>> getEvents();
    QSharedPointer<const KyArray<KyEvent>> getEvents() const;
    void setEvents(const QSharedPointer<KyArray<KyEvent>> &events);
    bool appendEvent(const QSharedPointer<KyEvent> &event);

    QString getNameForDevice() const;
    bool setNameForDevice(const QString &name);
    int getUserID() const;
    bool setUserID(const int &value);
    int getID() const;
    bool setID(const int &value);
    int getInstrVersion() const;
    bool setInstrVersion(const int &value);

    QSharedPointer<KyMidiTrack> toKyMidiTrack(int referenceLoopDuration, int channel, int transpose,
                                              int trackIndex, int loopIndex) const;
    // Null when the tempo track is missing or the loop gives no MIDI track.
    QByteArray toMidiOneLoopBinary(const QSharedPointer<KyMidiTrack> &tempoTrack, int referenceLoopDuration,
                                   int transpose, int trackIndex, int loopIndex) const;

private:
    // The reader of a non-empty loop sets the snapshot it read: no default one first.
    explicit KyLoop(bool withInstrument);
    // Replaces the shared default instrument, when the loop shows it, with a copy of its own.
    void ownInstrument();
};

KY_DECLARE_DEBUG_OPERATORS(KyLoop)
