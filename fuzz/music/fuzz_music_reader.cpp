#include "KyMusic.h"
#include "KySound.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Bare ky-music data: whatever does not start with the bundle magic.
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    if (bytes.startsWith("KYMB"))
        bytes[0] = 'X';
    QVector<KySoundPtr> sounds;
    if (const auto music = KyMusic::fromBinary(bytes, sounds))
        music->toKyMusicBinary();
    return 0;
}
