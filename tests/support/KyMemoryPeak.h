#pragma once

// The highest this process's memory reaches while a piece of work runs: the resident size's peak as
// the kernel keeps it (its high-water mark, reset at the start), and the heap in use sampled every
// few milliseconds from a thread of its own. Under AddressSanitizer the resident size holds the
// sanitizer's shadow and quarantine; the heap in use is its own count and tells what the program
// holds.
#include "KyMemory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

class KyMemoryPeak
{
public:
    KyMemoryPeak()
        : m_residentBefore(KyMemory::residentMb())
        , m_heapBefore(KyMemory::heapInUseMb())
        , m_heapPeak(m_heapBefore)
    {
        KyMemory::resetPeak();
        m_sampler = std::thread([this] {
            while (!m_stop) {
                const double now = KyMemory::heapInUseMb();
                double most = m_heapPeak;
                while (now > most && !m_heapPeak.compare_exchange_weak(most, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        });
    }
    ~KyMemoryPeak() { stop(); }
    KyMemoryPeak(const KyMemoryPeak &) = delete;
    KyMemoryPeak &operator=(const KyMemoryPeak &) = delete;

    // Ends the sampling: the figures are those of the work until now.
    void stop()
    {
        if (m_sampler.joinable()) {
            m_stop = true;
            m_sampler.join();
            m_residentPeak = KyMemory::peakResidentMb();
        }
    }

    double residentBefore() const { return m_residentBefore; }
    // Above the size at the start, in MB.
    double residentPeakAbove() const { return m_residentPeak - m_residentBefore; }
    double heapPeakAbove() const { return m_heapPeak - m_heapBefore; }
    double heapNowAbove() const { return KyMemory::heapInUseMb() - m_heapBefore; }
    double residentNowAbove() const { return KyMemory::residentMb() - m_residentBefore; }

private:
    double m_residentBefore;
    double m_heapBefore;
    std::atomic<double> m_heapPeak;
    double m_residentPeak = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_sampler;
};
