#pragma once

// The latest value of each parameter, posted by any thread and taken by one
// other without either waiting: how changes cross between the AAX host's
// threads, the audio thread and the timer that feeds the controller. A
// value posted twice before it is taken is taken once, the later one.

#include <atomic>
#include <memory>

namespace ostinar {

class ParameterSlots {
public:
    // Before any thread posts or takes.
    void resize(int count) {
        mCount = count > 0 ? count : 0;
        mValues = std::make_unique<std::atomic<double>[]>(std::size_t(mCount));
        mPending = std::make_unique<std::atomic<bool>[]>(std::size_t(mCount));
        for (int i = 0; i < mCount; ++i) mPending[std::size_t(i)].store(false);
    }
    int size() const { return mCount; }

    void post(int index, double value) {
        if (index < 0 || index >= mCount) return;
        mValues[std::size_t(index)].store(value, std::memory_order_relaxed);
        mPending[std::size_t(index)].store(true, std::memory_order_release);
    }
    // Calls take(index, value) for each value posted since the last drain.
    template <class Take>
    void drain(Take take) {
        for (int i = 0; i < mCount; ++i)
            if (mPending[std::size_t(i)].exchange(false, std::memory_order_acq_rel))
                take(i, mValues[std::size_t(i)].load(std::memory_order_relaxed));
    }

private:
    int mCount = 0;
    std::unique_ptr<std::atomic<double>[]> mValues;
    std::unique_ptr<std::atomic<bool>[]> mPending;
};

}  // namespace ostinar
