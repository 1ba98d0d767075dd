#pragma once
// One instance of T per process, shared through counted references: the first
// getInstance creates it, and the release of the last reference destroys it.
// A later getInstance creates a new one.
//
// Creation, the count's last step and the destruction all happen under the
// singleton lock, and getInstance always takes it: a thread can neither pick
// up an instance that is being destroyed nor create a second one while the
// first is still saving on its way out. getInstance called from inside T's
// constructor gets a null reference.

#include <juce_core/juce_core.h>

#include <mutex>
#include <utility>

namespace ostinar {

template <class T>
class RefCountedSingleton : public juce::ReferenceCountedObject, public T {
public:
    class Reference {
    public:
        Reference() = default;
        Reference(const Reference& other) : object_(other.object_) {
            if (object_) object_->incReferenceCount();
        }
        Reference(Reference&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
        Reference& operator=(Reference other) noexcept {
            std::swap(object_, other.object_);
            return *this;
        }
        ~Reference() { reset(); }

        void reset() {
            if (object_) release(std::exchange(object_, nullptr));
        }
        T* get() const { return object_; }
        T* operator->() const { return object_; }
        T& operator*() const { return *object_; }
        explicit operator bool() const { return object_ != nullptr; }

    private:
        friend class RefCountedSingleton;
        explicit Reference(RefCountedSingleton* object) : object_(object) {
            if (object_) object_->incReferenceCount();
        }
        RefCountedSingleton* object_ = nullptr;
    };

    static Reference getInstance() {
        std::lock_guard<std::recursive_mutex> guard(singletonLock());
        if (instance() == nullptr) {
            if (creating()) return {};
            creating() = true;
            try {
                instance() = new RefCountedSingleton();
            } catch (...) {
                creating() = false;
                throw;
            }
            creating() = false;
        }
        return Reference(instance());
    }

    // The live instance's reference count, 0 when there is none.
    static int liveReferences() {
        std::lock_guard<std::recursive_mutex> guard(singletonLock());
        return instance() ? instance()->getReferenceCount() : 0;
    }

private:
    RefCountedSingleton() = default;
    ~RefCountedSingleton() override {
        if (instance() == this) instance() = nullptr;
    }

    static void release(RefCountedSingleton* object) {
        std::lock_guard<std::recursive_mutex> guard(singletonLock());
        if (object->decReferenceCountWithoutDeleting()) delete object;
    }

    static std::recursive_mutex& singletonLock() {
        static std::recursive_mutex lock;
        return lock;
    }
    static RefCountedSingleton*& instance() {
        static RefCountedSingleton* pointer = nullptr;
        return pointer;
    }
    static bool& creating() {
        static bool flag = false;
        return flag;
    }
};

}  // namespace ostinar
