#pragma once

#include "KyContainer.h"
#include "KyMusicStructs.h"

class KyMidiChannelEvent;

// One recorded event of a loop, mirrored from the 8-byte music_sample.
//
// A full music holds up to 65,535 events. To keep reading, writing and cloning
// such a music fast, an event keeps its six values packed and builds its child
// values only when a child is asked for (getChild and the generic container
// operations) or a value is set; from then on the children hold the values.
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
    QJsonValue toJson() const override;
    bool parseJson(const QJsonValue &value) override;
    QDebug debugPrint(QDebug dbg) const override;
    int size() const override { return MUSIC_SAMPLE_SIZE; }
    bool equals(const KyObject &other) const override;
    QHttpMultiPart *toHttpMultiPart(const QByteArray &boundary) const override;
    KyObjectPtr getChild(const QString &key) override;
    KyObjectConstPtr getChild(const QString &key) const override;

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
    // Builds the child values from the packed ones, once.
    void unpack() const;
    int packedOr(int Values::*field, const QString &key) const;
    // In range, a packed value is stored as it is; otherwise the child checks it.
    bool setPackedOr(int Values::*field, const QString &key, int value, int min, int max);

    Values m_packed;
    bool m_isPacked = true;
};

KY_DECLARE_DEBUG_OPERATORS(KyEvent)
