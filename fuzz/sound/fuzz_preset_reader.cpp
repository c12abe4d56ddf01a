// Preset files (binary JSON) and preset structures.
#include "KyPreset.h"

#include <QBuffer>
#include <QLoggingCategory>

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer file;
    // Set before the open, since QBuffer takes no new data once it is open.
    file.setData(reinterpret_cast<const char *>(data), static_cast<int>(size));
    file.open(QIODevice::ReadOnly);
    if (const auto preset = KyPreset::fromPresetFile(&file)) {
        preset->toKyMusicBinary();
        preset->toPresetFile();
    }
    // The same input serves again as a bare structure, whatever the file reader made of it. The
    // copy takes exactly Size bytes: a shorter input skips this step, and bytes past Size are
    // ignored.
    if (size >= preset_instr::Size) {
        preset_instr s;
        memcpy(s.bytes, data, preset_instr::Size);
        KyPreset::fromKyMusicBinary(s)->toKyMusicBinary();
    }
    return 0;
}
