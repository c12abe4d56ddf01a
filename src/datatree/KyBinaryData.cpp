/*
 * Keeps a byte array in the QVariant of KyValue and gives it out raw, as JSON text or as shortened
 * hex for debugging. Changes take the bytes out, alter them and put them back through setValue(),
 * while checkValue() applies the length limit.
 */
#include "KyBinaryData.h"

#include "KyFieldCorrections.h"
#include "KyLogging.h"

#include <QDataStream>

KyBinaryData::KyBinaryData(int maxSize)
    : KyValue(maxSize)
{
    // Puts an empty byte array into m_value, so the value has its type from the start.
    resize(0);
}

QSharedPointer<KyObject> KyBinaryData::clone() const
{
    return QSharedPointer<KyBinaryData>::create(*this);
}

QByteArray KyBinaryData::getBinaryData() const
{
    return m_value.toByteArray();
}

bool KyBinaryData::setBinaryData(const QByteArray &data)
{
    return setValue(data);
}

bool KyBinaryData::setData(QDataStream &stream)
{
    QByteArray bytes(size(), Qt::Uninitialized);
    // readRawData() returns -1 on an error, which fails the comparison below just as a short read
    // does. The bytes go into a separate buffer because the value may change only after a complete
    // read.
    const int read = stream.readRawData(bytes.data(), bytes.size());
    if (read != bytes.size()) {
        // A short stream leaves the value as it was rather than half-filled.
        qCWarning(LOG_CAT_KY_OBJECT) << "KyBinaryData::setData():\n"
                                     << "stream ended after" << read << "of" << bytes.size() << "bytes";
        return false;
    }
    return setValue(bytes);
}

void KyBinaryData::resize(int n)
{
    QByteArray bytes = getBinaryData();
    m_value = QVariant(); // drop the variant's reference so the resize does not copy
    // Bytes gained by growing are not initialized; they must be filled, for instance by setData(),
    // before they are read.
    bytes.resize(n);
    setValue(bytes);
}

void KyBinaryData::append(char byte)
{
    QByteArray bytes = getBinaryData();
    // As in resize(): while the variant still holds the array, append() would have to detach and
    // copy it.
    m_value = QVariant();
    bytes.append(byte);
    setValue(bytes);
}

// Callers must look at both results. When accepted is false, an invalid variant means the value
// was unusable, while a valid one carries trimmed bytes: with a limit of 4, six bytes come back as
// the first four.
QVariant KyBinaryData::checkValue(const QVariant &value, bool &accepted) const
{
    if (!value.isValid() || !value.canConvert<QByteArray>()) {
        qCCritical(LOG_CAT_KY_OBJECT) << "value is not of type QByteArray:" << value;
        accepted = false;
        return QVariant();
    }
    if (m_maxSize == -1) {
        accepted = true;
        return value;
    }
    const QByteArray bytes = value.toByteArray();
    if (bytes.size() <= m_maxSize) {
        accepted = true;
        return value;
    }
    qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "the byte array was longer than the"
                                      << "maximum size" << m_maxSize << "and was truncated before being set";
    KyFieldCorrections::note();
    accepted = false;
    return bytes.left(m_maxSize);
}

QByteArray KyBinaryData::toKyMusicBinary() const
{
    QByteArray bytes = getBinaryData();
    // KyContainer::toKyMusicBinary() takes a null array for a failed child and gives up its whole
    // result, so a null value is swapped for a non-null array here.
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

QByteArray KyBinaryData::toMidiBinary() const
{
    return toKyMusicBinary();
}

QJsonValue KyBinaryData::toJson() const
{
    const QByteArray bytes = getBinaryData();
    // The text ends at the first zero byte: the bytes 'A', 'B', 0, 'C' give "AB". Without a zero
    // byte the whole array is decoded.
    const int zero = bytes.indexOf('\0');
    return QJsonValue(QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero)));
}

QDebug KyBinaryData::debugPrint(QDebug dbg) const
{
    QByteArray hex = getBinaryData().toHex();
    // Each byte takes two hex digits, so 19 bytes (38 digits) print whole, while 30 bytes (60
    // digits) show the first and last 10 bytes.
    if (hex.size() > 39)
        hex = hex.left(20) + "..." + hex.right(20);
    dbg.nospace() << "KyBinaryData(" << QString::fromLatin1(hex) << ")";
    dbg.space();
    return dbg;
}

int KyBinaryData::size() const
{
    return getBinaryData().size();
}

KY_DEFINE_DEBUG_OPERATORS(KyBinaryData)
