#pragma once

#include "KyContainer.h"

#include <QDataStream>

class KyMidiVariableLength;
class KyMidiStatus;

// One event of a MIDI track: its delta time and its status byte.
//
// Channel events are made by the tens of thousands when a music is exported,
// so they keep their values packed and build their child values only when a
// child is asked for (getChild and the generic container operations) or a
// value needs the children's check; from then on the children hold the values.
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
    bool parseJson(const QJsonValue &value) override;
    QDebug debugPrint(QDebug dbg) const override;
    int size() const override;
    bool equals(const KyObject &other) const override;
    QHttpMultiPart *toHttpMultiPart(const QByteArray &boundary) const override;
    KyObjectPtr getChild(const QString &key) override;
    KyObjectConstPtr getChild(const QString &key) const override;

    // Appends the MIDI form to out; false (out unchanged) when there is none.
    virtual bool appendMidiBinary(QByteArray &out) const;

    unsigned int getTime() const;
    void setTime(unsigned int value, unsigned int offset);
    bool setTime(QDataStream &stream, unsigned int offset);
    int getStatus() const;
    void setStatus(unsigned char status);
    bool runningStatus() const;
    void setRunningStatus(bool runningStatus);

protected:
    struct Packed
    {
        quint32 offset = 0;
        quint32 delta = 0;
        quint8 status = 0x80;
        bool runningStatus = false;
        quint8 key = 0;
        quint8 value = 0;
    };

    // A packed event: no children until unpack().
    KyMidiBasicEvent(unsigned int time, unsigned char status, bool packed);

    // Delta time and status byte as written: null when a child is missing.
    QByteArray headerMidiBinary() const;
    int headerSize() const;
    bool isPacked() const { return m_isPacked; }
    void unpack() const;
    // Adds the child values of the packed fields; subclasses add theirs.
    virtual void addUnpackedChildren();

    Packed m_packed;

private:
    bool m_isPacked = false;
};

KY_DECLARE_DEBUG_OPERATORS(KyMidiBasicEvent)
