#pragma once

#include "KyArray.h"
#include "KyInstrStructs.h"
#include "KyNote.h"

#include <QByteArray>
#include <QSharedPointer>

// Steps that bring ze-vorods written by older versions of the format up to date
// while they are read. They work on the raw structures so each can be checked on
// its own.
class KySoundUpgrade
{
public:
    // Version 3 and lower: the delay switch value 1 became 7 (manual delay) and
    // both slider controllers were reset to their defaults.
    static void fixPresets(sound_instr &data);

    // Version 2 and lower: very short loops are unrolled so the chip loops over
    // at least 64 bytes. `sampleOffset` is the sample's byte offset within the
    // sample-data area. Returns true when the data were changed.
    static bool unrollShortLoop(QByteArray &data, dsp_sp &sp, quint32 sampleOffset);

    // Version 2 and lower: mapping S did not exist and is the masked copy of
    // mapping L.
    static QSharedPointer<KyArray<KyNote>> deriveMappingS(const KyArray<KyNote> &mappingL);
};
