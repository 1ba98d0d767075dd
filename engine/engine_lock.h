#pragma once
// The engine's one lock: a tiny spin lock that keeps commands and cable changes from running while
// a block renders.
//
// Threading design (one choice for the whole engine):
//   - The render holds the lock for one 44-sample block at a time (the pulls take it around each
//     block they render and around the FIFO copy), so a waiting command is delayed by at most one
//     block's work.
//   - Every command (dispatch) and every cable change (connect, unplugInput) holds it for that one
//     call only. A preset load is many such calls and never holds it across the whole load, so the
//     audio thread is never starved by one.
//   - Nothing inside the lock allocates, does I/O or waits on anything else, with one exception:
//     a sample-rate change above 96 kHz grows the delay lines; the plug-in holds its audio
//     callbacks off while it sends that command.
//   - The lock is not re-entrant: code that runs under it calls the unlocked engine operations,
//     never another locking entry point.
//   - prepare, freeBuffers and teardown take no lock: the plug-in keeps the audio callback away
//     while they run.
//   - Read-outs for the editor (lamps, connection queries) hold it for the read only, except the
//     external-input lamps, which are atomics.
#include <atomic>

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace ostinar {

class EngineLock {
public:
    void lock() noexcept {
        for (;;) {
            if (!flag_.exchange(true, std::memory_order_acquire)) return;
            while (flag_.load(std::memory_order_relaxed)) pause();
        }
    }
    bool try_lock() noexcept {
        return !flag_.load(std::memory_order_relaxed) && !flag_.exchange(true, std::memory_order_acquire);
    }
    void unlock() noexcept { flag_.store(false, std::memory_order_release); }

private:
    static void pause() noexcept {
#if defined(__SSE2__) || defined(__x86_64__)
        _mm_pause();
#endif
    }
    std::atomic<bool> flag_{false};
};

class EngineLockGuard {
public:
    explicit EngineLockGuard(EngineLock& l) noexcept : lock_(l) { lock_.lock(); }
    ~EngineLockGuard() { lock_.unlock(); }
    EngineLockGuard(const EngineLockGuard&) = delete;
    EngineLockGuard& operator=(const EngineLockGuard&) = delete;

private:
    EngineLock& lock_;
};

}  // namespace ostinar
