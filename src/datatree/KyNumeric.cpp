/*
 * Holds an integer as a QVariant in the base class and keeps it within its limits. A new value
 * goes from setNumeric() through the base's setValue(), with checkValue() deciding what is stored;
 * the constructor skips that path for a value already in range. The writers all start from
 * getNumeric(), and the two binary forms share toBytes(). The limit setters refuse a change that
 * would leave the held value or the default outside the rules.
 */
#include "KyNumeric.h"

#include "KyFieldCorrections.h"
#include "KyLogging.h"

#include <QNetworkRequest>
#include <limits>

namespace {

// Reads an int without going through QVariant's generic conversion for the common case.
inline bool variantToInt(const QVariant &value, int &out)
{
    if (value.userType() == QMetaType::Int) {
        out = *static_cast<const int *>(value.constData());
        return true;
    }
    if (!value.canConvert<int>())
        return false;
    out = value.toInt();
    return true;
}

} // namespace

QHttpPart kyFormDataPart(const QString &name, const QByteArray &body)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QVariant(QStringLiteral("form-data; name=\"%1\"").arg(name)));
    part.setBody(body);
    return part;
}

// Four bytes and the full int range, so nothing is ever clamped; the default is 0, not the given
// value.
KyNumeric::KyNumeric(int value)
    : KyNumeric(value, 4, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0)
{}

// The starting value doubles as the default, which later replaces forbidden values.
KyNumeric::KyNumeric(int value, int byteSize, int max, int min)
    : KyNumeric(value, byteSize, max, min, value)
{}

KyNumeric::KyNumeric(int value, int byteSize, int max, int min, int defaultValue)
    : KyValue(byteSize)
    , m_default(defaultValue)
    , m_max(max)
    , m_min(min)
{
    // A value in range is taken as checkValue would take it, without the round trip
    // through it: records build hundreds of these.
    if (value >= m_min && value <= m_max)
        m_value = QVariant(value);
    else
        setNumeric(value);
}

QSharedPointer<KyObject> KyNumeric::clone() const
{
    return QSharedPointer<KyNumeric>::create(*this);
}

int KyNumeric::getNumeric() const
{
    // An unset or unconvertible value reads as 0, which a caller cannot tell from a stored 0.
    int n = 0;
    if (!m_value.isValid() || !variantToInt(m_value, n))
        return 0;
    return n;
}

bool KyNumeric::setNumeric(int value)
{
    return setValue(QVariant(value));
}

// The return value is what to store, while accepted says whether the input was taken unchanged.
// With a range of 0 to 127, 200 returns 127 with accepted false and counts as one correction.
// Input that is no integer returns an invalid QVariant and is not counted.
QVariant KyNumeric::checkValue(const QVariant &value, bool &accepted) const
{
    int n = 0;
    if (!value.isValid() || !variantToInt(value, n)) {
        qCCritical(LOG_CAT_KY_OBJECT) << "value is not of type int:" << value;
        accepted = false;
        return QVariant();
    }
    if (n < m_min) {
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << n << "below" << m_min << "and could not be set\n"
                                          << m_min << "was set instead";
        KyFieldCorrections::note();
        accepted = false;
        return QVariant(m_min);
    }
    if (n > m_max) {
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << n << "above" << m_max << "and could not be set\n"
                                          << m_max << "was set instead";
        KyFieldCorrections::note();
        accepted = false;
        return QVariant(m_max);
    }
    if (!m_forbiddenValues.isEmpty() && m_forbiddenValues.contains(n)) {
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << n << "is a forbidden value"
                                          << "and could not be set\n"
                                          << m_default << "was set instead";
        KyFieldCorrections::note();
        accepted = false;
        return QVariant(m_default);
    }
    accepted = true;
    // The original variant is returned, not n, so a convertible value of another type keeps its
    // type and getNumeric() converts it on each read.
    return value;
}

// Writes the lowest byteSize bytes in the order asked for: 300 (0x12C) in two bytes is 2C 01
// little-endian and 01 2C big-endian. Higher bytes are dropped without a message, so a field's
// range has to fit its size.
QByteArray KyNumeric::toBytes(bool bigEndian, const char *method) const
{
    const int byteSize = m_maxSize;
    // Size 0 is a valid field that writes nothing: the result is empty but not null, unlike the
    // null array returned for a negative size.
    if (byteSize == 0)
        return QByteArray("");
    if (byteSize < 0) {
        qCWarning(LOG_CAT_KY_OBJECT) << method << "invalid numeric size";
        return QByteArray();
    }
    // Unsigned bits make the right shifts below well defined; -2 becomes 0xFFFFFFFE and is written
    // in two bytes as FE FF, little-endian.
    const quint32 bits = static_cast<quint32>(getNumeric());
    const bool negative = static_cast<qint32>(bits) < 0;
    QByteArray bytes(byteSize, Qt::Uninitialized);
    char *out = bytes.data();
    // The i < 4 test also keeps the shift under 32 bits, beyond which it would be undefined.
    for (int i = 0; i < byteSize; ++i) {
        // Beyond four bytes the value is sign-extended.
        const char byte = i < 4 ? static_cast<char>((bits >> (8 * i)) & 0xFFu) : (negative ? '\xFF' : '\0');
        out[bigEndian ? byteSize - 1 - i : i] = byte;
    }
    return bytes;
}

QByteArray KyNumeric::toKyMusicBinary() const
{
    return toBytes(false, "KyNumeric::toKyMusicBinary():\n");
}

QByteArray KyNumeric::toMidiBinary() const
{
    return toBytes(true, "KyNumeric::toMidiBinary():\n");
}

QJsonValue KyNumeric::toJson() const
{
    return QJsonValue(getNumeric());
}

QHttpPart KyNumeric::toHttpPart(const QString &name) const
{
    return kyFormDataPart(name, QByteArray::number(getNumeric()));
}

QDebug KyNumeric::debugPrint(QDebug dbg) const
{
    dbg.nospace() << "KyNumeric(" << getNumeric() << ")";
    dbg.space();
    return dbg;
}

bool KyNumeric::equals(const KyObject &other) const
{
    // Has to come first: static_cast checks nothing, so the cast below relies on the base
    // comparison to turn away other kinds of object.
    if (!KyValue::equals(other))
        return false;
    const auto &numeric = static_cast<const KyNumeric &>(other);
    // The rules count as well as the value: 5 in the range 0 to 10 differs from 5 in the range 0
    // to 20.
    return m_default == numeric.m_default && m_max == numeric.m_max && m_min == numeric.m_min &&
           m_forbiddenValues == numeric.m_forbiddenValues;
}

bool KyNumeric::setDefault(int defaultValue)
{
    if (defaultValue < m_min || defaultValue > m_max) {
        qCWarning(LOG_CAT_KY_OBJECT) << defaultValue << "not comprised between" << m_min << "and" << m_max;
        return false;
    }
    m_default = defaultValue;
    return true;
}

bool KyNumeric::setMax(int max)
{
    // To narrow a range, lower the value and the default first: with 10 held, setMax(5) is refused
    // and the old maximum stays.
    if (max < getNumeric() || max < m_default) {
        qCWarning(LOG_CAT_KY_OBJECT) << "KyNumeric::setMax():\n"
                                     << max << "is below" << getNumeric() << "or" << m_default
                                     << "and was not set";
        return false;
    }
    m_max = max;
    return true;
}

bool KyNumeric::setMin(int min)
{
    // The mirror case: with 3 held, setMin(4) is refused.
    if (min > getNumeric() || min > m_default) {
        qCWarning(LOG_CAT_KY_OBJECT) << "KyNumeric::setMin():\n"
                                     << min << "is above" << getNumeric() << "or" << m_default
                                     << "and was not set";
        return false;
    }
    m_min = min;
    return true;
}

bool KyNumeric::setForbiddenValues(const QVector<int> &values)
{
    // A forbidden default could not serve as the replacement for forbidden input. An accepted list
    // replaces the earlier one, and an empty list lifts the ban.
    if (values.contains(getNumeric()) || values.contains(m_default)) {
        qCWarning(LOG_CAT_KY_OBJECT) << values << "contains" << getNumeric() << "or" << m_default
                                     << "and was not set";
        return false;
    }
    m_forbiddenValues = values;
    return true;
}

KY_DEFINE_DEBUG_OPERATORS(KyNumeric)
