/*
 * Converts one note entry to and from the 32 bytes of `s_note` and defines the constant tables
 * that relate drum and sample numbers. The field table handles every field except the exclusive
 * pair, which shares one byte and is merged on writing and split on reading.
 */
#include "KyNote.h"

#include "KyBoolean.h"
#include "KyLogging.h"
#include "KyNumeric.h"

KY_NUMERIC_ACCESSOR_IMPL(KyNote, NoteGM)
KY_FLAG_ACCESSOR_IMPL(KyNote, IsExclusive)
KY_NUMERIC_ACCESSOR_IMPL(KyNote, ExclusiveNote)
KY_FLAG_ACCESSOR_IMPL(KyNote, NoteOff)
KY_NUMERIC_ACCESSOR_IMPL(KyNote, Note)
KY_TEXT_ACCESSOR_IMPL(KyNote, Name)
KY_TEXT_ACCESSOR_IMPL(KyNote, CategoryName)

namespace {
constexpr int OffsetExclusive = 1;
// Lies outside the 0 to 127 range of ExclusiveNote, so it cannot clash with a real note, not even
// note 0.
constexpr quint8 NotExclusive = 255;
} // namespace

// IsExclusive and ExclusiveNote share byte 1 (255 for "no exclusive note"), so
// they are coded by hand.
const KyField KyNote::fields[] = {
    {&KyNote::KeyNoteGM, 0, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyNote::KeyIsExclusive, -1, 1, false, 0, 0, 1, KyField::Flag},
    {&KyNote::KeyExclusiveNote, -1, 1, false, 0, 0, 127, KyField::Numeric},
    {&KyNote::KeyNoteOff, 2, 1, false, 1, 0, 1, KyField::Flag},
    {&KyNote::KeyNote, 3, 1, false, 1, 1, 116, KyField::Numeric},
    {&KyNote::KeyName, 4, 16, false, 0, 0, 16, KyField::Text},
    {&KyNote::KeyCategoryName, 20, 12, false, 0, 0, 12, KyField::Text},
};
const int KyNote::fieldCount = int(sizeof(fields) / sizeof(fields[0]));

// Two halves of 58 entries, each holding 1 to 58 once. The first half is reordered (entry 11 holds
// 21, entry 15 holds 11); the second runs straight through.
const int KyNote::drumMapping[MappingLCount] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 21, 22, 23, 24, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 45, 46, 47, 48, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,
    49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,
    39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58,
};

// Counting from 1, the ones stand at exactly the positions listed in `sampleMappingS`, 26 in each
// half. Change the two together.
const quint8 KyNote::mappingSDefaultMask[MappingLCount] = {
    1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1,
    1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1,
    1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// Each entry equals `drumMapping[sampleMappingS[i] - 1]`. At index 8, `sampleMappingS` has 12 and
// `drumMapping[11]` is 22, the value found here.
const int KyNote::drumMappingS[MappingSCount] = {
    1, 2, 3, 5, 6, 8, 9, 10, 22, 23, 11, 12, 13, 15, 16, 18, 19, 20, 25, 26, 27, 29, 30, 32, 33, 34,
    1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16, 18, 19, 20, 22, 23, 25, 26, 27, 29, 30, 32, 33, 34,
};

const int KyNote::sampleMappingS[MappingSCount] = {
    1,  2,  3,  5,  6,  8,  9,  10, 12, 13, 15, 16, 17, 19, 20, 22, 23, 24, 25, 26, 27, 29, 30, 32, 33, 34,
    59, 60, 61, 63, 64, 66, 67, 68, 69, 70, 71, 73, 74, 76, 77, 78, 80, 81, 83, 84, 85, 87, 88, 90, 91, 92,
};

KyNote::KyNote()
{
    KyFields::addChildren(*this, fields, fieldCount);
}

QSharedPointer<KyObject> KyNote::clone() const
{
    return QSharedPointer<KyNote>::create(*this);
}

// Byte 1 is split by hand: 255 clears the flag and leaves ExclusiveNote at its default, while 42
// sets the flag and stores 42. Corrected values are logged and the note is still returned.
QSharedPointer<KyNote> KyNote::fromBinary(const s_note &data)
{
    auto note = QSharedPointer<KyNote>::create();
    bool allSet = KyFields::read(*note, fields, fieldCount, data.bytes);
    const quint8 exclusive = data.bytes[OffsetExclusive];
    if (exclusive == NotExclusive) {
        allSet &= note->setIsExclusive(false);
    } else {
        allSet &= note->setIsExclusive(true);
        allSet &= note->setExclusiveNote(exclusive);
    }
    if (!allSet)
        qCDebug(LOG_CAT_KY_OBJECT_FIELDS) << "KyNote::fromBinary():\n"
                                          << "an attribute was not properly set";
    return note;
}

QByteArray KyNote::toKyMusicBinary() const
{
    s_note s;
    // The children are fetched directly because the table write skips both rows. Through the
    // getter, a missing ExclusiveNote would read as -1, which becomes 255 in a byte and would pass
    // for "not exclusive".
    const auto isExclusive = getChildAs<KyBoolean>(KeyIsExclusive);
    const auto exclusiveNote = getChildAs<KyNumeric>(KeyExclusiveNote);
    if (!isExclusive || !exclusiveNote || !KyFields::write(*this, fields, fieldCount, s.bytes))
        return QByteArray();
    // When the flag is off, the number in ExclusiveNote is not written, so it does not survive a
    // round trip.
    s.bytes[OffsetExclusive] =
        isExclusive->getBoolean() ? static_cast<quint8>(exclusiveNote->getNumeric()) : NotExclusive;
    return QByteArray(reinterpret_cast<const char *>(s.bytes), s_note::Size);
}

KY_DEFINE_DEBUG_OPERATORS(KyNote)
