// ze-vorod binaries from files, chunks and instrument slots.
#include "KySound.h"

#include <QLoggingCategory>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    if (const auto sound = KySound::fromBinary(bytes)) {
        // A sound can be read without its samples; only one that has them is measured and written,
        // with both values of the flag.
        if (sound->getHasSamplesDownloaded()) {
            sound->size();
            sound->toBinary(false);
            sound->toBinary(true);
        }
    }
    // Tried even when the whole sound was refused. The size test matters because left() would
    // quietly return a shorter block.
    if (bytes.size() >= KySound::HeaderBlockSize)
        KySound::fromHeaderBinary(bytes.left(KySound::HeaderBlockSize));
    return 0;
}
