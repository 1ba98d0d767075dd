#pragma once

// Counts the calls running on something that another thread may take away,
// without a lock on the callers' side. A call enters, reads what it uses and
// leaves; the thread that takes the thing away unpublishes it first, then
// waits for the calls that entered before (WaitForEarlierCalls) and only then
// frees it. Calls that enter after the unpublishing cannot see it.
//
// The calls are counted in one of two sets of counters chosen by an epoch: a
// wait turns the epoch and waits only for the counters of the old one, so a
// steady stream of new calls cannot hold it up. Each set is spread over cache
// lines by thread, so threads calling at once do not fight over one counter.

#include <atomic>
#include <cstddef>
#include <thread>

namespace ostinar {

class CallEpochs {
public:
    using Counter = std::atomic<long>;

    // Counts a call that begins now; what it reads after this stays until it leaves.
    Counter* Enter() {
        for (;;) {
            const unsigned epoch = epoch_.load();
            Counter& calls = counts_[epoch & 1][Stripe()].value;
            calls.fetch_add(1);
            if (epoch_.load() == epoch) return &calls;
            calls.fetch_sub(1);  // a wait turned the epoch meanwhile
        }
    }
    static void Leave(Counter* calls) { calls->fetch_sub(1, std::memory_order_release); }

    // Turns the epoch and waits until every call that entered before has
    // left. One thread waits at a time (the caller serialises), and never
    // from inside a call of its own.
    void WaitForEarlierCalls() {
        for (CallCount& calls : counts_[epoch_.fetch_add(1) & 1])
            while (calls.value.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    }

    // One call, from construction to destruction.
    class Scope {
    public:
        explicit Scope(CallEpochs& epochs) : calls_(epochs.Enter()) {}
        ~Scope() { Leave(calls_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Counter* calls_;
    };

private:
    static constexpr std::size_t kStripes = 16;

    struct alignas(64) CallCount {
        Counter value{0};
    };

    // The calling thread's counter within a set, dealt out in turn.
    static std::size_t Stripe() {
        static std::atomic<std::size_t> next{0};
        thread_local const std::size_t stripe = next.fetch_add(1, std::memory_order_relaxed) % kStripes;
        return stripe;
    }

    std::atomic<unsigned> epoch_{0};
    CallCount counts_[2][kStripes];
};

}  // namespace ostinar
