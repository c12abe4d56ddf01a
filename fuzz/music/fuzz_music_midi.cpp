/*
 * Reads the whole input as a MIDI file from memory and writes back one that is accepted.
 */
#include "KyMidiFile.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    // The buffer reads bytes in place, so bytes must outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (const auto file = KyMidiFile::fromMidiBinary(&buffer))
        file->toMidiBinary();
    return 0;
}
