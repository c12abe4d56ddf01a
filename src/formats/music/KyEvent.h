#pragma once

#include "KyContainer.h"
#include "KyMusicStructs.h"

class KyMidiChannelEvent;

// One recorded event of a loop, mirrored from the 8-byte music_sample.
class KyEvent : public KyContainer
{
public:
    static const QString KeyTime;
    static const QString KeyControl;
    static const QString KeyCanal;
    static const QString KeyKeyboard;
    static const QString KeyNote;
    static const QString KeyValue;

    KyEvent();
    KyEvent(const KyEvent &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    int size() const override { return MUSIC_SAMPLE_SIZE; }

    static QSharedPointer<KyEvent> fromKyMusicBinary(const music_sample &s);
    // Writes the 8 bytes to out; false when a getter answers -1.
    bool toStruct(quint8 *out) const;

    bool setTime(const int &value);
    bool setControl(const int &value);
    bool setCanal(const int &value);
    bool setKeyboard(const int &value);
    bool setNote(const int &value);
    bool setValue(const int &value);
    int getTime() const;
    int getControl() const;
    int getCanal() const;
    int getKeyboard() const;
    int getNote() const;
    int getValue() const;

    QSharedPointer<KyMidiChannelEvent> toKyMidiChannelEvent(unsigned int previousTime,
                                                            unsigned char previousType, int octave,
                                                            int transpose) const;

private:
    struct Values
    {
        int time, control, canal, keyboard, note, value;
    };
    explicit KyEvent(const Values &values);
};

KY_DECLARE_DEBUG_OPERATORS(KyEvent)
