#pragma once

#include "KySimBus.h"
#include "KySimDeviceThread.h"

#include <chrono>

// The CPU time a host thread spends per exchange on the simulated bus's wait alone, measured
// the way the instrument answers: a request it answers after `latencyUs` on its own thread,
// then the reply it hands over at once, with no host work around them. That is what sleeping
// in two transfers and being woken costs the host on this machine; the host's work is what
// its threads spend beyond it.
inline double busWaitUsPerExchange(int latencyUs, int exchanges)
{
    if (exchanges <= 0)
        return 0;
    KySimDeviceThread device;
    auto answerLater = [latencyUs] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(latencyUs);
        while (std::chrono::steady_clock::now() < deadline) {
        }
        return 0;
    };
    auto answerNow = [] { return 0; };
    const long long before = KySimBus::threadCpuNs();
    for (int i = 0; i < exchanges; ++i) {
        device.run(answerLater);
        device.run(answerNow);
    }
    return double(KySimBus::threadCpuNs() - before) / 1000.0 / exchanges;
}
