#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <initializer_list>

class KyContainer;

// One field of a fixed binary structure of the instrument.
struct KyStructField
{
    enum Kind {
        Numeric, // little-endian integer of `width` bytes (1 to 4)
        String,  // Latin-1 text zero-padded to `width` bytes
        Bytes    // raw bytes, exactly `width` of them
    };

    QString key;
    int offset;
    int width;
    bool isSigned;
    int defaultValue;
    int min;
    int max;
    Kind kind;
};

// A declarative table of a fixed byte layout: one row per field (key, offset,
// width, signedness, default, minimum, maximum). It adds a container's children,
// reads them from the instrument's bytes and writes them back at their offsets,
// so a record of a fixed structure is its table plus typed getters.
//
// Keep one table per structure in a function-local static so it is built once,
// after the keys it uses:
//   static const KyStructLayout layout(48, {
//       {keyVolume(), 0, 1, false, 100, 0, 127, KyStructField::Numeric},
//       {keyName(), 1, 32, false, 0, 0, 0, KyStructField::String}, ...});
// Bytes not covered by a field are written as zero.
class KyStructLayout
{
public:
    KyStructLayout(int byteSize, std::initializer_list<KyStructField> fields);

    int byteSize() const { return m_byteSize; }
    const QVector<KyStructField> &fields() const { return m_fields; }
    // False (and logged) when a field lies outside the structure or overlaps another.
    bool isValid() const { return m_valid; }

    // Adds every field as a child at its default: KyNumeric(default, width, max,
    // min), KyString(width) or KyBinaryData(width) of `width` zero bytes.
    void addChildren(KyContainer &container) const;

    // Reads every field from data. False without changing anything when data is
    // shorter than the structure; otherwise true when every value was accepted
    // unchanged (a value out of its range is clamped and stored, and reported by
    // false, as setValue does).
    bool read(KyContainer &container, const QByteArray &data) const;
    bool read(KyContainer &container, const char *data, int length) const;

    // The structure's bytes, or a null array (logged) when a field's child is
    // missing or of the wrong kind.
    QByteArray write(const KyContainer &container) const;

    // Little-endian integer of 1 to 4 bytes at data, sign-extended when isSigned.
    static int readInt(const char *data, int width, bool isSigned);

private:
    int m_byteSize;
    QVector<KyStructField> m_fields;
    bool m_valid;
};
