/*
 * Carries one `s_note` between its binary form and an object whose values are reached by name.
 * fromBinary builds a note from the structure, the accessors read and change its values, and
 * toKyMusicBinary produces the bytes again.
 */
#pragma once

#include "KyContainer.h"
#include "KyFieldTable.h"
#include "KyInstrStructs.h"

#include <QDebug>
#include <QSharedPointer>

// One entry of a key mapping of a percussion or sample sound: the 32-byte
// `s_note` structure.
class KyNote : public KyContainer
{
public:
    static constexpr int MappingLCount = 116;
    static constexpr int MappingSCount = 52;

    static const int drumMapping[MappingLCount];
    static const int drumMappingS[MappingSCount];
    static const int sampleMappingS[MappingSCount];
    // Sized by MappingLCount in spite of the S in its name: it has 116 entries, while drumMappingS
    // and sampleMappingS have 52.
    static const quint8 mappingSDefaultMask[MappingLCount];

    KyNote();
    KyNote(const KyNote &other) = default;
    ~KyNote() override = default;

    static QSharedPointer<KyNote> fromBinary(const s_note &data);
    QByteArray toKyMusicBinary() const override;
    QSharedPointer<KyObject> clone() const override;
    int size() const override { return s_note::Size; }

    KY_NUMERIC_ACCESSOR(NoteGM)
    KY_FLAG_ACCESSOR(IsExclusive)
    KY_NUMERIC_ACCESSOR(ExclusiveNote)
    KY_FLAG_ACCESSOR(NoteOff)
    KY_NUMERIC_ACCESSOR(Note)
    KY_TEXT_ACCESSOR(Name)
    KY_TEXT_ACCESSOR(CategoryName)

private:
    static const KyField fields[];
    static const int fieldCount;
};

KY_DECLARE_DEBUG_OPERATORS(KyNote)
