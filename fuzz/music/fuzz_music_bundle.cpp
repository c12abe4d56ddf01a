/*
 * Puts the KYMB magic before the input, so seeds must leave it out, and writes music that reads
 * back as a bundle.
 */
#include "KyMusic.h"
#include "KySound.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes("KYMB");
    bytes.append(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QVector<KySoundPtr> sounds;
    if (const auto music = KyMusic::fromBinary(bytes, sounds))
        music->toKyMusicBundleBinary({});
    return 0;
}
