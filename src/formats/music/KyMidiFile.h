/*
 * Models a MIDI file as a container with format, division and track array as keyed children. The
 * static fromMidiBinary functions build one from a device or stream, and toMidiBinary turns it
 * back into bytes.
 */
#pragma once

#include "KyArray.h"
#include "KyContainer.h"
#include "KyMidiTrack.h"

#include <QDataStream>
#include <QVector>

class QIODevice;

// A Standard MIDI File: the "MThd" header and its tracks.
class KyMidiFile : public KyContainer
{
public:
    static const QString KeyFormat;
    static const QString KeyDivision;
    static const QString KeyTracks;

    KyMidiFile();
    KyMidiFile(const KyMidiFile &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    QByteArray toMidiBinary() const override;
    QJsonValue toJson() const override;
    int size() const override;

    // The two number getters give -1 when the child is missing; the setters return false then, or
    // when the number object refuses the value.
    int getFormat() const;
    bool setFormat(unsigned short format);
    int getDivision() const;
    bool setDivision(unsigned short division);

    QSharedPointer<KyArray<KyMidiTrack>> getTracks();
    QSharedPointer<const KyArray<KyMidiTrack>> getTracks() const;
    void setTracks(const QSharedPointer<KyArray<KyMidiTrack>> &tracks);
    bool appendTrack(const QSharedPointer<KyMidiTrack> &track);
    // Goes through the whole list even after a refusal, and returns true only if each track was
    // taken.
    bool appendTracks(const QVector<QSharedPointer<KyMidiTrack>> &tracks);
    QSharedPointer<KyMidiTrack> getTrackAt(int index);

    static QSharedPointer<KyMidiFile> fromMidiBinary(QIODevice *device);
    static QSharedPointer<KyMidiFile> fromMidiBinary(QDataStream &stream);
};

KY_DECLARE_DEBUG_OPERATORS(KyMidiFile)
