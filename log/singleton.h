#pragma once

// A lazily created, process-wide instance of T, shared through holds.
//
// GetInstance hands out an Access: a hold on the instance for as long as the
// Access lives, normally the one call made through it, so the instance is
// never destroyed under a running call. Long-lived users (one per plug-in
// instance) take a lasting hold with Hold and give it back with Release.
// Release unpublishes the instance once no lasting hold is left (at once when
// none was taken, for a program that calls GetInstance at its start and
// Release at its end), waits for the calls still running on it (CallEpochs)
// and destroys it; the next GetInstance creates a new one. A thread must not
// call Release while it keeps an Access.
//
// An instance still alive when the process exits (or the module is unloaded)
// is destroyed then, while the standard streams still work. The class's own
// state is never destroyed, so a thread that still runs afterwards finds it
// whole; it then gets T::LateStandIn(), when T has one (an object that does
// nothing harmful and is never destroyed), and never a new instance. A T
// without a stand-in gets a new instance that nothing destroys.

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "log/call_epochs.h"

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
            if (calls_ != nullptr) CallEpochs::Leave(calls_);
            calls_ = nullptr;
            instance_ = nullptr;
        }
        T* get() const { return instance_; }
        T* operator->() const { return instance_; }
        T& operator*() const { return *instance_; }
        explicit operator bool() const { return instance_ != nullptr; }

    private:
        friend class CSingleton;
        Access(T* instance, CallEpochs::Counter* calls) : instance_(instance), calls_(calls) {}

        T* instance_ = nullptr;
        CallEpochs::Counter* calls_ = nullptr;
    };

    virtual ~CSingleton() = default;

    static Access GetInstance() {
        ClassState& state = State();
        CallEpochs::Counter* calls = state.calls.Enter();
        if (T* instance = state.instance.load()) return Access(instance, calls);
        CallEpochs::Leave(calls);
        // First use, or first use after a release: create under the class
        // mutex, where no release can run.
        std::lock_guard<std::mutex> lock(state.mutex);
        T* instance = PublishedOrNew(state);
        return Access(instance, state.calls.Enter());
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
    struct ClassState {
        std::mutex mutex;
        std::atomic<T*> instance{nullptr};
        CallEpochs calls;
        std::unique_ptr<T> owned;  // under mutex
        int holds = 0;             // lasting holds, under mutex
        bool closed = false;       // under mutex: the exit has destroyed the instance
    };

    // Destroys the instance at exit (or unload) and closes the class.
    struct Closer {
        ClassState& state;
        ~Closer() {
            std::lock_guard<std::mutex> lock(state.mutex);
            Retire(state);
            state.closed = true;
            if constexpr (requires { T::LateStandIn(); }) state.instance.store(T::LateStandIn());
        }
    };

    static ClassState& State() {
        static ClassState* const state = CreateState();
        return *state;
    }

    // Runs once. The state lives in static storage and is never destroyed;
    // the closer, made right after it, goes at exit before the statics made
    // later than it would, as a function-local static state would.
    static ClassState* CreateState() {
        alignas(ClassState) static unsigned char storage[sizeof(ClassState)];
        ClassState* state = new (storage) ClassState;
        static Closer closer{*state};
        return state;
    }

    // Under the class mutex.
    static T* PublishedOrNew(ClassState& state) {
        if (state.closed) {
            if (T* late = state.instance.load()) return late;
            T* late = new T();
            state.instance.store(late);
            return late;
        }
        if (!state.owned) {
            state.owned = std::make_unique<T>();
            state.instance.store(state.owned.get());
        }
        return state.owned.get();
    }

    // Under the class mutex: unpublish, wait for the calls that may still
    // use the instance, destroy.
    static void Retire(ClassState& state) {
        if (!state.owned) return;
        state.instance.store(nullptr);
        state.calls.WaitForEarlierCalls();
        state.owned.reset();
    }
};

}  // namespace ostinar
