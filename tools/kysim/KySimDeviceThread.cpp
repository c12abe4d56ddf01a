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
    {
        std::lock_guard<std::mutex> guard(mutex_);
        call_ = call;
        finished_ = false;
    }
    // A device thread still watching takes the job without the lock; one that sleeps is woken.
    // The lock taken in between orders the job before its look or its sleep before the wake.
    job_.store(job);
    {
        std::lock_guard<std::mutex> guard(mutex_);
    }
    wake_.notify_one();
    std::unique_lock<std::mutex> guard(mutex_);
    done_.wait(guard, [this] { return finished_; });
    return result_;
}

void KySimDeviceThread::loop()
{
    for (;;) {
        const auto watchEnd = std::chrono::steady_clock::now() + std::chrono::microseconds(WatchUs);
        while (!job_.load() && std::chrono::steady_clock::now() < watchEnd) {
        }
        void *job = job_.exchange(nullptr);
        if (!job) {
            std::unique_lock<std::mutex> guard(mutex_);
            wake_.wait(guard, [this] { return stopping_ || job_.load(); });
            job = job_.exchange(nullptr);
            if (!job)
                return;
        }
        const int result = call_(job);
        {
            std::lock_guard<std::mutex> guard(mutex_);
            result_ = result;
            finished_ = true;
        }
        done_.notify_one();
    }
}
