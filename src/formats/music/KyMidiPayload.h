#pragma once

#include <QByteArray>
#include <QDataStream>

class KyContainer;

// Length-and-data handling shared by the meta and system-exclusive events.
namespace KyMidiPayload {
unsigned int length(const KyContainer &event, const QString &lengthKey);
void setLength(KyContainer &event, const QString &lengthKey, const QString &dataKey, unsigned int length);
QByteArray data(const KyContainer &event, const QString &dataKey);
void setData(KyContainer &event, const QString &lengthKey, const QString &dataKey, const QByteArray &data);
bool readLength(KyContainer &event, const QString &lengthKey, QDataStream &stream);
// Reads as many bytes as the length says, refusing before any allocation a
// length that the stream cannot deliver.
bool readData(KyContainer &event, const QString &lengthKey, const QString &dataKey, QDataStream &stream);
// The length as a variable-length quantity followed by the data bytes.
QByteArray midiBinary(const KyContainer &event, const QString &lengthKey, const QString &dataKey);
} // namespace KyMidiPayload
