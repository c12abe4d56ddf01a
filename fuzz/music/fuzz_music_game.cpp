/*
 * Puts KYGM before the input, so seeds start after it, and writes back a game that reads.
 */
#include "KyGame.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes("KYGM");
    bytes.append(reinterpret_cast<const char *>(data), static_cast<int>(size));
    if (const auto game = KyGame::fromKyGameBinary(bytes))
        game->toKyGameBinary();
    return 0;
}
