/*
 * Turns a table of field rows into working code for a fixed byte record. The constructor checks
 * the rows against the record size and against one another. After that, addChildren creates the
 * container's children, read fills them from bytes, and write gathers them back into bytes. The
 * children are found by field key, so addChildren has to run on a container before read or write
 * can succeed on it. The layout keeps no record data of its own, so one table can serve many
 * containers.
 */
#include "KyStructLayout.h"

#include "KyBinaryData.h"
#include "KyContainer.h"
#include "KyLogging.h"
#include "KyNumeric.h"
#include "KyString.h"

#include <cstring>

KyStructLayout::KyStructLayout(int byteSize, std::initializer_list<KyStructField> fields)
    : m_byteSize(byteSize)
    , m_fields(fields)
    , m_valid(true)
{
    // One marker per byte of the record, set once a field claims it. A zero or negative size gives
    // an empty map, and the bounds test below then keeps the marking loop from indexing it.
    QByteArray covered(byteSize > 0 ? byteSize : 0, '\0');
    for (const KyStructField &field : m_fields) {
        // Numeric fields stop at 4 bytes because readInt and write pack them into 32 bits. Text
        // and raw fields may have width 0, which claims no byte.
        const bool widthOk =
            field.kind == KyStructField::Numeric ? field.width >= 1 && field.width <= 4 : field.width >= 0;
        if (!widthOk || field.offset < 0 || field.offset + field.width > byteSize) {
            qCCritical(LOG_CAT_KY_OBJECT) << "KyStructLayout:\n"
                                          << "field" << field.key << "at" << field.offset << "of width"
                                          << field.width << "does not fit in" << byteSize << "bytes";
            m_valid = false;
            // Skipping the row keeps the marking loop inside the map, while later rows are still
            // checked and logged.
            continue;
        }
        for (int i = field.offset; i < field.offset + field.width; ++i) {
            // For example, a row at offset 0 of width 4 and one at offset 3 of width 2 collide at
            // byte 3.
            if (covered.at(i)) {
                qCCritical(LOG_CAT_KY_OBJECT)
                    << "KyStructLayout:\n"
                    << "field" << field.key << "overlaps another field at byte" << i;
                m_valid = false;
                break;
            }
            covered[i] = 1;
        }
    }
}

void KyStructLayout::addChildren(KyContainer &container) const
{
    for (const KyStructField &field : m_fields) {
        switch (field.kind) {
        case KyStructField::Numeric:
            // The maximum comes before the minimum here, the reverse of their order in the row.
            container.addChild(field.key, KyNumericPtr::create(field.defaultValue, field.width, field.max,
                                                               field.min, field.defaultValue));
            break;
        case KyStructField::String:
            container.addChild(field.key, KyStringPtr::create(field.width));
            break;
        case KyStructField::Bytes: {
            auto bytes = KyBinaryDataPtr::create(field.width);
            bytes->setBinaryData(QByteArray(field.width, '\0'));
            container.addChild(field.key, bytes);
            break;
        }
        }
    }
}

int KyStructLayout::readInt(const char *data, int width, bool isSigned)
{
    quint32 bits = 0;
    // The cast to unsigned char stops a byte such as 0xFE from spreading ones into the higher
    // bytes when it is widened.
    for (int i = 0; i < width; ++i)
        bits |= quint32(static_cast<unsigned char>(data[i])) << (8 * i);
    // With width 1, byte 0xFE gives 254; its bit 7 is set, so the upper 24 bits are filled and the
    // result is -2. Width 4 is already full, and shifting by 32 would be undefined.
    if (isSigned && width < 4 && (bits & (1u << (8 * width - 1))))
        bits |= ~((1u << (8 * width)) - 1);
    return static_cast<int>(bits);
}

bool KyStructLayout::read(KyContainer &container, const QByteArray &data) const
{
    return read(container, data.constData(), data.size());
}

bool KyStructLayout::read(KyContainer &container, const char *data, int length) const
{
    // Extra bytes after the structure are accepted and ignored.
    if (!data || length < m_byteSize) {
        qCWarning(LOG_CAT_KY_OBJECT) << "KyStructLayout::read():\n"
                                     << length << "bytes given for a structure of" << m_byteSize;
        return false;
    }
    // A refused value or missing child does not end the loop, so the remaining fields are still
    // read.
    bool allAccepted = true;
    for (const KyStructField &field : m_fields) {
        const char *at = data + field.offset;
        bool accepted = false;
        switch (field.kind) {
        case KyStructField::Numeric: {
            const auto numeric = container.getChildAs<KyNumeric>(field.key);
            accepted = numeric && numeric->setNumeric(readInt(at, field.width, field.isSigned));
            break;
        }
        case KyStructField::String: {
            const auto text = container.getChildAs<KyString>(field.key);
            accepted = text && text->setString(KyString::fromStruct(
                                   reinterpret_cast<const unsigned char *>(at), unsigned(field.width)));
            break;
        }
        case KyStructField::Bytes: {
            const auto bytes = container.getChildAs<KyBinaryData>(field.key);
            accepted = bytes && bytes->setBinaryData(QByteArray(at, field.width));
            break;
        }
        }
        allAccepted = allAccepted && accepted;
    }
    return allAccepted;
}

QByteArray KyStructLayout::write(const KyContainer &container) const
{
    // Starting from zeros gives short text its padding and fills the gaps between fields.
    QByteArray out(m_byteSize, '\0');
    char *dst = out.data();
    for (const KyStructField &field : m_fields) {
        // This shared pointer keeps the child alive while the raw pointers below refer to it.
        const KyObjectConstPtr child = container.getChild(field.key);
        const KyNumeric *numeric = nullptr;
        const KyString *text = nullptr;
        const KyBinaryData *data = nullptr;
        switch (field.kind) {
        case KyStructField::Numeric:
            numeric = dynamic_cast<const KyNumeric *>(child.data());
            break;
        case KyStructField::String:
            text = dynamic_cast<const KyString *>(child.data());
            break;
        case KyStructField::Bytes:
            data = dynamic_cast<const KyBinaryData *>(child.data());
            break;
        }
        if (!numeric && !text && !data) {
            qCWarning(LOG_CAT_KY_OBJECT) << "KyStructLayout::write():\n"
                                         << "field" << field.key << "is missing or not of its kind";
            return QByteArray();
        }
        if (numeric) {
            // Going through an unsigned type makes the shifts well defined for negatives: -2 in
            // width 2 is written as FE FF.
            const quint32 bits = static_cast<quint32>(numeric->getNumeric());
            for (int i = 0; i < field.width; ++i)
                dst[field.offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFFu);
            continue;
        }
        // Cutting to the width protects the neighbouring field. Text that fills its width exactly
        // has no zero after it, which fromStruct allows for.
        const QByteArray bytes =
            (text ? text->getString().toLatin1() : data->getBinaryData()).left(field.width);
        std::memcpy(dst + field.offset, bytes.constData(), size_t(bytes.size()));
    }
    return out;
}
