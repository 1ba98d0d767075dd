#pragma once

// A lazily created, process-wide instance of T, shared through holds.
//
// GetInstance hands out an Access: a hold on the instance for as long as the
// Access lives, normally the one call made through it, so the instance is
// never destroyed under a running call. Long-lived users (one per plug-in
// instance) take a lasting hold with Hold and give it back with Release.
// Release unpublishes the instance once no lasting hold is left (at once when
// none was taken, for a program that calls GetInstance at its start and
// Release at its end), waits for the calls still running on it and destroys
// it; the next GetInstance creates a new one. A thread must not call Release
// while it keeps an Access. An instance still alive at exit is destroyed
// then, while the standard streams still work.
//
// Running calls are counted in one of two sets of counters chosen by an
// epoch: a release turns the epoch and waits only for the counters of the old
// one, so a steady stream of new calls cannot hold it up. Each set is spread
// over cache lines by thread, so threads logging at once do not fight over
// one counter.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace ostinar {

template <class T>
class CSingleton {
public:
    class Access {
    public:
        Access() = default;
        Access(Access&& other) noexcept
            : instance_(std::exchange(other.instance_, nullptr)),
              calls_(std::exchange(other.calls_, nullptr)) {}
        Access& operator=(Access&& other) noexcept {
            if (this != &other) {
                reset();
                instance_ = std::exchange(other.instance_, nullptr);
                calls_ = std::exchange(other.calls_, nullptr);
            }
            return *this;
        }
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        ~Access() { reset(); }

        void reset() {
            if (calls_ != nullptr) calls_->fetch_sub(1, std::memory_order_release);
            calls_ = nullptr;
            instance_ = nullptr;
        }
        T* get() const { return instance_; }
        T* operator->() const { return instance_; }
        T& operator*() const { return *instance_; }
        explicit operator bool() const { return instance_ != nullptr; }

    private:
        friend class CSingleton;
        Access(T* instance, std::atomic<long>* calls) : instance_(instance), calls_(calls) {}

        T* instance_ = nullptr;
        std::atomic<long>* calls_ = nullptr;
    };

    virtual ~CSingleton() = default;

    static Access GetInstance() {
        ClassState& state = State();
        for (;;) {
            const unsigned epoch = state.epoch.load();
            std::atomic<long>& calls = state.calls[epoch & 1][Stripe()].value;
            calls.fetch_add(1);
            if (state.epoch.load() != epoch) {  // a release turned the epoch meanwhile
                calls.fetch_sub(1);
                continue;
            }
            if (T* instance = state.instance.load()) return Access(instance, &calls);
            calls.fetch_sub(1);
            break;
        }
        // First use, or first use after a release: create under the class
        // mutex, where no release can run.
        std::lock_guard<std::mutex> lock(state.mutex);
        T* instance = PublishedOrNew(state);
        std::atomic<long>& calls = state.calls[state.epoch.load() & 1][Stripe()].value;
        calls.fetch_add(1);
        return Access(instance, &calls);
    }

    static void Hold() {
        ClassState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        ++state.holds;
        PublishedOrNew(state);
    }

    static void Release() {
        ClassState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.holds > 0 && --state.holds > 0) return;
        Retire(state);
    }

private:
    static constexpr std::size_t kCallStripes = 16;

    struct alignas(64) CallCount {
        std::atomic<long> value{0};
    };

    struct ClassState {
        std::mutex mutex;
        std::atomic<T*> instance{nullptr};
        std::atomic<unsigned> epoch{0};
        CallCount calls[2][kCallStripes];
        std::unique_ptr<T> owned;  // under mutex
        int holds = 0;             // lasting holds, under mutex

        ~ClassState() {
            std::lock_guard<std::mutex> lock(mutex);
            Retire(*this);
        }
    };

    // The calling thread's counter within a set, dealt out in turn.
    static std::size_t Stripe() {
        static std::atomic<std::size_t> next{0};
        thread_local const std::size_t stripe = next.fetch_add(1, std::memory_order_relaxed) % kCallStripes;
        return stripe;
    }

    static ClassState& State() {
        static ClassState state;
        return state;
    }

    // Under the class mutex.
    static T* PublishedOrNew(ClassState& state) {
        if (!state.owned) {
            state.owned = std::make_unique<T>();
            state.instance.store(state.owned.get());
        }
        return state.owned.get();
    }

    // Under the class mutex: unpublish, wait for the calls of the old epoch,
    // destroy.
    static void Retire(ClassState& state) {
        if (!state.owned) return;
        state.instance.store(nullptr);
        for (CallCount& calls : state.calls[state.epoch.fetch_add(1) & 1])
            while (calls.value.load(std::memory_order_acquire) != 0) std::this_thread::yield();
        state.owned.reset();
    }
};

}  // namespace ostinar
