#pragma once

// What this process holds in memory, as the system sees it (resident size, its peak) and as the
// allocator does (bytes of the heap in use). Under AddressSanitizer the allocator is the
// sanitizer's: the heap in use is its count, and the resident size holds its shadow memory.
#include <QByteArray>
#include <QFile>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define KY_MEMORY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KY_MEMORY_ASAN 1
#endif
#endif
#ifdef KY_MEMORY_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace KyMemory {

constexpr bool underSanitizer()
{
#ifdef KY_MEMORY_ASAN
    return true;
#else
    return false;
#endif
}

// A field of /proc/self/status in MB ("VmRSS", "VmHWM"); -1 when it cannot be read.
inline double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

inline double residentMb()
{
    return statusMb("VmRSS");
}

// The peak resident size counts from here on (the kernel's high-water mark is reset).
inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

inline double peakResidentMb()
{
    return statusMb("VmHWM");
}

// Bytes of the heap in use, whoever allocated them.
inline double heapInUseMb()
{
#ifdef KY_MEMORY_ASAN
    return double(__sanitizer_get_current_allocated_bytes()) / 1048576.0;
#else
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / 1048576.0;
#endif
}

} // namespace KyMemory
