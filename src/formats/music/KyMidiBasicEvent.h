#pragma once

#include "KyContainer.h"

#include <QDataStream>

class KyMidiVariableLength;
class KyMidiStatus;

// One event of a MIDI track: its delta time and its status byte.
class KyMidiBasicEvent : public KyContainer
{
public:
    static const QString KeyTime;
    static const QString KeyStatus;

    KyMidiBasicEvent(unsigned int time = 0, unsigned char status = 0x80);
    KyMidiBasicEvent(const KyMidiBasicEvent &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    QByteArray toMidiBinary() const override;
    QJsonValue toJson() const override;

    unsigned int getTime() const;
    void setTime(unsigned int value, unsigned int offset);
    bool setTime(QDataStream &stream, unsigned int offset);
    int getStatus() const;
    void setStatus(unsigned char status);
    bool runningStatus() const;
    void setRunningStatus(bool runningStatus);

protected:
    // Delta time and status byte as written: null when a child is missing.
    QByteArray headerMidiBinary() const;
    int headerSize() const;
};

KY_DECLARE_DEBUG_OPERATORS(KyMidiBasicEvent)
