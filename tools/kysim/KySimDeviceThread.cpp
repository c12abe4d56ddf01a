#include "KySimDeviceThread.h"

#include <chrono>

KySimDeviceThread::KySimDeviceThread()
    : thread_([this] { loop(); })
{}

KySimDeviceThread::~KySimDeviceThread()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

int KySimDeviceThread::runErased(void *job, int (*call)(void *))
{
    std::lock_guard<std::mutex> caller(callers_);
    std::unique_lock<std::mutex> guard(mutex_);
    call_ = call;
    finished_ = false;
    job_.store(job);
    guard.unlock();
    // Wakes the device's thread only when it sleeps; one still watching takes the job itself.
    wake_.notify_one();
    guard.lock();
    done_.wait(guard, [this] { return finished_; });
    return result_;
}

void KySimDeviceThread::loop()
{
    for (;;) {
        const auto watchEnd = std::chrono::steady_clock::now() + std::chrono::microseconds(WatchUs);
        while (!job_.load() && std::chrono::steady_clock::now() < watchEnd) {
        }
        std::unique_lock<std::mutex> guard(mutex_);
        wake_.wait(guard, [this] { return stopping_ || job_.load(); });
        void *job = job_.exchange(nullptr);
        if (!job)
            return;
        int (*call)(void *) = call_;
        guard.unlock();
        const int result = call(job);
        guard.lock();
        result_ = result;
        finished_ = true;
        guard.unlock();
        done_.notify_one();
    }
}
