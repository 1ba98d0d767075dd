/*
 * Each allocator first asks a per-thread attempt counter whether to fail and only then calls
 * non-throwing new, so injected and real failures both reach the caller as null.
 */
#include "engine/engine_alloc.h"

#include <new>

namespace ostinar {

namespace {
thread_local int64_t tAttempts = 0;
thread_local int64_t tFailAt = 0;
thread_local bool tSticky = false;
thread_local AllocationFaults::Observer tObserver = nullptr;

bool injectFailure(std::size_t n) {
    // Counted before the comparison, so after failAt(3) the third attempt is refused; refused
    // attempts count too and still reach the observer.
    ++tAttempts;
    if (tObserver) tObserver(n);
    if (tFailAt <= 0) return false;
    return tSticky ? tAttempts >= tFailAt : tAttempts == tFailAt;
}
}  // namespace

float* allocateFloats(std::size_t n) {
    if (injectFailure(n)) return nullptr;
    // The trailing () zeroes the array; without it the floats would be indeterminate.
    return new (std::nothrow) float[n]();
}

int32_t* allocateInts(std::size_t n) {
    if (injectFailure(n)) return nullptr;
    return new (std::nothrow) int32_t[n]();
}

int64_t* allocateInt64s(std::size_t n) {
    if (injectFailure(n)) return nullptr;
    return new (std::nothrow) int64_t[n]();
}

void freeFloats(float*& p) {
    delete[] p;
    p = nullptr;
}

void freeInts(int32_t*& p) {
    delete[] p;
    p = nullptr;
}

void freeInt64s(int64_t*& p) {
    delete[] p;
    p = nullptr;
}

// Leaves the observer installed; observe(nullptr) removes it.
void AllocationFaults::reset() {
    tAttempts = 0;
    tFailAt = 0;
    tSticky = false;
}

void AllocationFaults::failAt(int64_t k, bool sticky) {
    tAttempts = 0;
    tFailAt = k;
    tSticky = sticky;
}

int64_t AllocationFaults::count() { return tAttempts; }

void AllocationFaults::observe(Observer observer) { tObserver = observer; }

}  // namespace ostinar
