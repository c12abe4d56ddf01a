#include "KyHeap.h"

#include <QtGlobal>

#include <cstdint>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Whether the program set the allocator up itself: settings the user gave it through its
// environment variables are never overridden.
bool g_setUp = false;

} // namespace

namespace KyHeap {

// Building the window at start allocates a great many small objects on every thread, the
// software renderer's shader compiler most of all, and the kernel hands their memory over one
// 4 KB page fault at a time: on a virtual machine those faults are a tenth of the start-up. The
// threads share the main heap, whose first 128 MB are asked of the kernel in 2 MB pages (a
// request the kernel may decline; untouched pages cost nothing).
void takeLargePagesForStart()
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    if (qEnvironmentVariableIsSet("GLIBC_TUNABLES") || qEnvironmentVariableIsSet("MALLOC_ARENA_MAX"))
        return;
    g_setUp = true;
    constexpr uintptr_t largePage = uintptr_t(2) << 20;
    constexpr int stretch = 128 << 20;
    mallopt(M_ARENA_MAX, 1);
    // Set apart, these also end the allocator's own tuning of its thresholds: blocks up to 4 MB
    // come from the heap, and a free top of up to the stretch and a little more is kept rather
    // than given back and faulted in again.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, stretch + (16 << 20));
    mallopt(M_TOP_PAD, stretch);
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    void *volatile grow = malloc(largePage);
    free(grow);
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, 128 << 10);
    const uintptr_t start = (before + largePage - 1) & ~(largePage - 1);
    const uintptr_t end = after & ~(largePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#endif
}

void handBackFreed()
{
#ifdef __GLIBC__
    if (!g_setUp)
        return;
    // Kept as set for the start, a freed top of up to 144 MB would stay with the program for good
    // and every buffer up to 4 MB would come from (and be freed into) the heap.
    mallopt(M_TRIM_THRESHOLD, 4 << 20);
    mallopt(M_MMAP_THRESHOLD, 512 << 10);
#endif
}

void giveBackFreed()
{
#ifdef __GLIBC__
    if (g_setUp)
        malloc_trim(0);
#endif
}

} // namespace KyHeap
