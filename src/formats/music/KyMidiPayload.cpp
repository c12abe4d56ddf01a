/*
 * Handles the length and data children of an event on behalf of its class, which passes in the
 * keys. Both setters update the two children together, because midiBinary writes the stored length
 * and does not count the data. When reading, readLength must come before readData.
 */
#include "KyMidiPayload.h"

#include "KyBinaryData.h"
#include "KyContainer.h"
#include "KyLogging.h"
#include "KyMidiVariableLength.h"

#include <QIODevice>

namespace KyMidiPayload {

unsigned int length(const KyContainer &event, const QString &lengthKey)
{
    const auto len = event.getChildAs<KyMidiVariableLength>(lengthKey);
    // 0xFFFFFFFF stands for a missing length child; readData tests for it.
    return len ? len->getAbsolute() : 0xFFFFFFFFu;
}

void setLength(KyContainer &event, const QString &lengthKey, const QString &dataKey, unsigned int length)
{
    const auto len = event.getChildAs<KyMidiVariableLength>(lengthKey);
    const auto bytes = event.getChildAs<KyBinaryData>(dataKey);
    // Both children are looked up before either is changed, so a missing one leaves the other as
    // it was.
    if (!len || !bytes)
        return;
    len->setAbsolute(length, 0);
    // Capping the size at MaxValue keeps an oversized request out of the cast to int.
    bytes->resize(static_cast<int>(qMin<unsigned int>(length, KyMidiVariableLength::MaxValue)));
}

QByteArray data(const KyContainer &event, const QString &dataKey)
{
    const auto bytes = event.getChildAs<KyBinaryData>(dataKey);
    return bytes ? bytes->getBinaryData() : QByteArray();
}

void setData(KyContainer &event, const QString &lengthKey, const QString &dataKey, const QByteArray &data)
{
    const auto len = event.getChildAs<KyMidiVariableLength>(lengthKey);
    const auto bytes = event.getChildAs<KyBinaryData>(dataKey);
    if (!len || !bytes)
        return;
    len->setAbsolute(static_cast<unsigned int>(data.size()), 0);
    bytes->setBinaryData(data);
}

bool readLength(KyContainer &event, const QString &lengthKey, QDataStream &stream)
{
    const auto len = event.getChildAs<KyMidiVariableLength>(lengthKey);
    return len && len->setAbsolute(stream, 0);
}

bool readData(KyContainer &event, const QString &lengthKey, const QString &dataKey, QDataStream &stream)
{
    const auto bytes = event.getChildAs<KyBinaryData>(dataKey);
    if (!bytes)
        return false;
    const quint64 wanted = length(event, lengthKey);
    const QIODevice *device = stream.device();
    // The length comes from the data itself, so it is compared with the bytes left before memory
    // is allocated. A length of 1000 with 20 bytes left fails here.
    if (wanted == 0xFFFFFFFFu || !device ||
        wanted > static_cast<quint64>(qMax<qint64>(0, device->bytesAvailable()))) {
        qCCritical(LOG_CAT_KY_OBJECT) << "MIDI event length" << wanted << "runs past the end of the data";
        return false;
    }
    QByteArray buffer(static_cast<int>(wanted), Qt::Uninitialized);
    // A length of 0 skips the read and stores an empty buffer, which is valid for events without
    // data.
    if (wanted > 0 && stream.readRawData(buffer.data(), static_cast<int>(wanted)) != static_cast<int>(wanted))
        return false;
    bytes->setBinaryData(buffer);
    return true;
}

QByteArray midiBinary(const KyContainer &event, const QString &lengthKey, const QString &dataKey)
{
    const auto len = event.getChildAs<KyMidiVariableLength>(lengthKey);
    const auto bytes = event.getChildAs<KyBinaryData>(dataKey);
    if (!len || !bytes)
        return QByteArray();
    const QByteArray lenBytes = len->toMidiBinary();
    if (lenBytes.isNull())
        return QByteArray();
    return lenBytes + bytes->getBinaryData();
}

} // namespace KyMidiPayload
