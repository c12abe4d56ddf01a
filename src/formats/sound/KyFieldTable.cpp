#include "KyFieldTable.h"

#include "KyBoolean.h"
#include "KyContainer.h"
#include "KyNumeric.h"
#include "KyString.h"

namespace KyFields {

void addChildren(KyContainer &record, const KyField *table, int count)
{
    for (int i = 0; i < count; ++i) {
        const KyField &f = table[i];
        switch (f.kind) {
        case KyField::Numeric:
            record.addChild(*f.key, new KyNumeric(f.def, f.width, f.max, f.min, f.def));
            break;
        case KyField::Flag:
        case KyField::FlagInverted:
            record.addChild(*f.key, new KyBoolean(f.def != 0));
            break;
        case KyField::Text:
            record.addChild(*f.key, new KyString(f.max));
            break;
        case KyField::Enum:
        case KyField::Child:
            break;
        }
    }
}

quint32 getLE(const quint8 *data, int width)
{
    quint32 v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | data[i];
    return v;
}

qint32 getSignedLE(const quint8 *data, int width)
{
    const quint32 v = getLE(data, width);
    if (width >= 4)
        return static_cast<qint32>(v);
    const quint32 signBit = 1u << (8 * width - 1);
    return static_cast<qint32>((v ^ signBit)) - static_cast<qint32>(signBit);
}

void putLE(quint8 *out, int width, quint32 value)
{
    for (int i = 0; i < width; ++i) {
        out[i] = static_cast<quint8>(value & 0xFF);
        value >>= 8;
    }
}

void putText(quint8 *out, int width, const QString &text)
{
    const QByteArray latin = text.toLatin1();
    const int n = qMin(width, latin.size());
    for (int i = 0; i < width; ++i)
        out[i] = i < n ? static_cast<quint8>(latin.at(i)) : 0;
}

bool read(KyContainer &record, const KyField *table, int count, const quint8 *data)
{
    bool allSet = true;
    for (int i = 0; i < count; ++i) {
        const KyField &f = table[i];
        if (f.offset < 0)
            continue;
        const quint8 *p = data + f.offset;
        switch (f.kind) {
        case KyField::Numeric:
        case KyField::Enum: {
            const int v = f.isSigned ? getSignedLE(p, f.width) : static_cast<int>(getLE(p, f.width));
            allSet &= setNumeric(record, *f.key, v);
            break;
        }
        case KyField::Flag:
            allSet &= setFlag(record, *f.key, *p == 1);
            break;
        case KyField::FlagInverted:
            allSet &= setFlag(record, *f.key, *p == 0);
            break;
        case KyField::Text:
            allSet &= setText(record, *f.key,
                              KyString::fromStruct(reinterpret_cast<const unsigned char *>(p),
                                                   static_cast<unsigned int>(f.width)));
            break;
        case KyField::Child:
            break;
        }
    }
    return allSet;
}

bool write(const KyContainer &record, const KyField *table, int count, quint8 *out)
{
    for (int i = 0; i < count; ++i) {
        const KyField &f = table[i];
        if (f.offset < 0)
            continue;
        quint8 *p = out + f.offset;
        switch (f.kind) {
        case KyField::Numeric:
        case KyField::Enum: {
            // A missing child is the failure, not the value: -1 is a legal value of
            // several fields.
            const auto child = record.getChildAs<KyNumeric>(*f.key);
            if (!child)
                return false;
            putLE(p, f.width, static_cast<quint32>(child->getNumeric()));
            break;
        }
        case KyField::Flag:
        case KyField::FlagInverted: {
            const auto child = record.getChildAs<KyBoolean>(*f.key);
            if (!child)
                return false;
            const bool v = child->getBoolean();
            *p = (f.kind == KyField::Flag ? v : !v) ? 1 : 0;
            break;
        }
        case KyField::Text: {
            const auto child = record.getChildAs<KyString>(*f.key);
            if (!child || child->getString().isNull())
                return false;
            putText(p, f.width, child->getString());
            break;
        }
        case KyField::Child:
            break;
        }
    }
    return true;
}

int getNumeric(const KyContainer &record, const QString &key, int fallback)
{
    const auto child = record.getChildAs<KyNumeric>(key);
    return child ? child->getNumeric() : fallback;
}

bool setNumeric(KyContainer &record, const QString &key, int value)
{
    const auto child = record.getChildAs<KyNumeric>(key);
    return child ? child->setNumeric(value) : false;
}

bool getFlag(const KyContainer &record, const QString &key)
{
    const auto child = record.getChildAs<KyBoolean>(key);
    return child ? child->getBoolean() : false;
}

bool setFlag(KyContainer &record, const QString &key, bool value)
{
    const auto child = record.getChildAs<KyBoolean>(key);
    return child ? child->setBoolean(value) : false;
}

QString getText(const KyContainer &record, const QString &key)
{
    const auto child = record.getChildAs<KyString>(key);
    return child ? child->getString() : QString();
}

bool setText(KyContainer &record, const QString &key, const QString &value)
{
    const auto child = record.getChildAs<KyString>(key);
    return child ? child->setString(value) : false;
}

} // namespace KyFields
