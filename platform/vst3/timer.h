#pragma once

// A periodic timer on a thread of its own: what a VST 3 host uses to hand
// a processor's changes to its controller every few milliseconds. The
// callback runs on the timer's thread; stop() (and destruction) returns
// once the callback has finished for good.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ostinar::vst3 {

class ITimerCallback {
public:
    virtual ~ITimerCallback() = default;
    virtual void onTimer() = 0;
};

class Timer {
public:
    Timer(ITimerCallback& callback, std::chrono::milliseconds period)
        : mCallback(callback), mPeriod(period), mThread([this] { run(); }) {}
    ~Timer() { stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void stop() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStopping = true;
        }
        mWake.notify_all();
        if (mThread.joinable()) mThread.join();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mWake.wait_for(lock, mPeriod, [this] { return mStopping; })) {
            lock.unlock();
            mCallback.onTimer();
            lock.lock();
        }
    }

    ITimerCallback& mCallback;
    std::chrono::milliseconds mPeriod;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mStopping = false;
    std::thread mThread;
};

}  // namespace ostinar::vst3
