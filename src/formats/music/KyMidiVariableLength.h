#pragma once

#include "KyValue.h"

#include <QDataStream>

// A MIDI variable-length quantity: a delta (ticks or bytes) written in groups of
// seven bits, plus the absolute position it counts from (never written).
class KyMidiVariableLength : public KyValue
{
public:
    static constexpr quint32 MaxValue = 0x0FFFFFFF;

    explicit KyMidiVariableLength(unsigned int offset = 0);
    KyMidiVariableLength(const KyMidiVariableLength &other) = default;

    QSharedPointer<KyObject> clone() const override;
    QByteArray toKyMusicBinary() const override;
    QByteArray toMidiBinary() const override;
    QJsonValue toJson() const override;
    int size() const override;

    unsigned int getRelative() const;
    void setRelative(unsigned int value);
    unsigned int getOffset() const { return m_offset; }
    void setOffset(unsigned int offset) { m_offset = offset; }
    unsigned int getAbsolute() const { return m_offset + getRelative(); }
    void setAbsolute(unsigned int value, unsigned int offset);
    // Reads a quantity of at most four bytes; false when the stream ran out.
    bool setAbsolute(QDataStream &stream, unsigned int offset);

    static int encodedSize(quint32 value);

private:
    unsigned int m_offset = 0;
};

KY_DECLARE_DEBUG_OPERATORS(KyMidiVariableLength)
