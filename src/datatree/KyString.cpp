/*
 * Holds a text field with an optional length limit and converts it to each output format.
 * checkValue() limits incoming text, and the converters all start from getString(). The encodings
 * differ: Latin-1 for the fixed-size binary form, the system's locale for MIDI, UTF-8 for web
 * forms.
 */
#include "KyString.h"

#include "KyFieldCorrections.h"
#include "KyLogging.h"
#include "KyNumeric.h"

#include <cstring>

// Starts as an empty text rather than an invalid QVariant, which checkValue() would refuse.
KyString::KyString(int maxSize)
    : KyValue(maxSize)
{
    setValue(QString(QLatin1String("")));
}

KyString::KyString(const QString &text, int maxSize)
    : KyValue(maxSize)
{
    setValue(text);
}

QSharedPointer<KyObject> KyString::clone() const
{
    return QSharedPointer<KyString>::create(*this);
}

QString KyString::getString() const
{
    return m_value.toString();
}

bool KyString::setString(const QString &text)
{
    return setValue(text);
}

// With a limit of 5, "abcdefg" comes back as "abcde" and accepted is false: a shortened value is
// returned, yet reported as not accepted.
QVariant KyString::checkValue(const QVariant &value, bool &accepted) const
{
    if (!value.isValid() || !value.canConvert<QString>()) {
        qCCritical(LOG_CAT_KY_OBJECT) << "value is not of type QString:" << value;
        accepted = false;
        return QVariant();
    }
    const QString text = value.toString();
    if (m_maxSize == -1 || text.size() <= m_maxSize) {
        accepted = true;
        return text;
    }
    qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "the byte array was longer than the"
                                      << "maximum size" << m_maxSize << "and was truncated before being set";
    KyFieldCorrections::note();
    accepted = false;
    return text.left(m_maxSize);
}

// With a limit of 8, "abc" gives 3 bytes plus 5 zero bytes; a text that fills the field has no
// terminator. With -1 nothing is padded.
QByteArray KyString::toKyMusicBinary() const
{
    QByteArray bytes = getString().toLatin1();
    if (m_maxSize >= 0) {
        // A limit lowered after the text was set must not widen the field.
        if (bytes.size() > m_maxSize)
            bytes.truncate(m_maxSize);
        bytes.append(QByteArray(m_maxSize - bytes.size(), '\0'));
    }
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

QByteArray KyString::toMidiBinary() const
{
    QByteArray bytes = getString().toLocal8Bit();
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

QJsonValue KyString::toJson() const
{
    return QJsonValue(getString());
}

QHttpPart KyString::toHttpPart(const QString &name) const
{
    return kyFormDataPart(name, getString().toUtf8());
}

QDebug KyString::debugPrint(QDebug dbg) const
{
    dbg.nospace() << "KyString(" << getString() << ")";
    dbg.space();
    return dbg;
}

// Stops at the first zero byte or at maxLen, so an unterminated field is fine: 'a', 'b', 0, 'c'
// gives "ab".
QString KyString::fromStruct(const unsigned char *data, unsigned int maxLen)
{
    if (!data)
        return QString(QLatin1String(""));
    const void *zero = std::memchr(data, 0, maxLen);
    const int length = zero ? int(static_cast<const unsigned char *>(zero) - data) : int(maxLen);
    return QString::fromLatin1(reinterpret_cast<const char *>(data), length);
}

KY_DEFINE_DEBUG_OPERATORS(KyString)
