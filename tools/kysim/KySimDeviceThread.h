#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// The simulated device's own processor. A device that takes time to answer does its side of
// each transfer here while the host's thread sleeps, as a host sleeps in the kernel while a
// real bus carries the transfer: none of the device's work, its answering delay included, is
// then done on a host thread, so a host thread's CPU time is the host's alone.
class KySimDeviceThread
{
public:
    KySimDeviceThread();
    ~KySimDeviceThread();
    KySimDeviceThread(const KySimDeviceThread &) = delete;
    KySimDeviceThread &operator=(const KySimDeviceThread &) = delete;

    // Runs `job()` (returning int) on the device's thread, one caller at a time, and returns
    // its result once it has run.
    template<typename Job>
    int run(Job &job)
    {
        return runErased(&job, [](void *j) { return (*static_cast<Job *>(j))(); });
    }

    // How long the device's thread looks for the next transfer before it sleeps: between the
    // two halves of an exchange the host takes a few microseconds, and a device that slept
    // meanwhile would have to be woken by the host's thread.
    static constexpr int WatchUs = 100;

private:
    int runErased(void *job, int (*call)(void *));
    void loop();

    // One caller at a time: a device answers one transfer after the other.
    std::mutex callers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::atomic<void *> job_{nullptr};
    int (*call_)(void *) = nullptr;
    int result_ = 0;
    bool finished_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
