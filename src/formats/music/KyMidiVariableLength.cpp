/*
 * Stores a delta and its base offset, and converts the delta to and from one to four bytes of
 * seven bits each, highest group first. The offset takes part in the absolute position but not in
 * the encoded bytes or their count.
 */
#include "KyMidiVariableLength.h"

#include "KyLogging.h"

#include <QJsonValue>

KyMidiVariableLength::KyMidiVariableLength(unsigned int offset)
    : KyValue(-1)
    , m_offset(offset)
{}

QSharedPointer<KyObject> KyMidiVariableLength::clone() const
{
    return QSharedPointer<KyMidiVariableLength>::create(*this);
}

QByteArray KyMidiVariableLength::toKyMusicBinary() const
{
    qWarning() << "Unimplemented code.";
    return QByteArray();
}

QJsonValue KyMidiVariableLength::toJson() const
{
    qWarning() << "Unimplemented code.";
    return QJsonValue(QJsonValue::Null);
}

int KyMidiVariableLength::encodedSize(quint32 value)
{
    if (value < 0x80)
        return 1;
    if (value < 0x4000)
        return 2;
    if (value < 0x200000)
        return 3;
    if (value <= MaxValue)
        return 4;
    // Values above MaxValue need more than 28 bits; toMidiBinary() turns this -1 into a null
    // array.
    return -1;
}

QByteArray KyMidiVariableLength::toMidiBinary() const
{
    const quint32 value = getRelative();
    const int n = encodedSize(value);
    if (n < 0)
        return QByteArray();
    QByteArray out(n, Qt::Uninitialized);
    // Fills from the last byte backwards; all but the last get the continuation bit. For 200, n is
    // 2: the last byte is 0x48, the first 0x01 | 0x80 = 0x81.
    for (int i = n - 1; i >= 0; --i) {
        const int shift = 7 * (n - 1 - i);
        char byte = static_cast<char>((value >> shift) & 0x7F);
        if (i != n - 1)
            byte = static_cast<char>(byte | 0x80);
        out[i] = byte;
    }
    return out;
}

int KyMidiVariableLength::size() const
{
    return encodedSize(getRelative());
}

unsigned int KyMidiVariableLength::getRelative() const
{
    return getValue().toUInt();
}

void KyMidiVariableLength::setRelative(unsigned int value)
{
    setValue(QVariant(value));
}

void KyMidiVariableLength::setAbsolute(unsigned int value, unsigned int offset)
{
    m_offset = offset;
    setRelative(value);
}

bool KyMidiVariableLength::setAbsolute(QDataStream &stream, unsigned int offset)
{
    // The offset changes even if the read then fails, while the stored delta is replaced only on
    // success.
    m_offset = offset;
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        quint8 b = 0;
        stream >> b;
        if (stream.status() != QDataStream::Ok)
            return false;
        if (i == 3) {
            // The fourth byte is taken whole: no fifth byte is ever read.
            value = (value << 7) + b;
            break;
        }
        // Reading 0x81 0x48 gives 1, then (1 << 7) | 0x48 = 200.
        value = (value << 7) | (b & 0x7F);
        if (b < 0x80)
            break;
    }
    setRelative(value);
    return true;
}

KY_DEFINE_DEBUG_OPERATORS(KyMidiVariableLength)
