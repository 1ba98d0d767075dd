#pragma once
// Counts the allocations one thread makes while armed: every operator new and,
// outside sanitizer builds (which own malloc), every malloc-family call.
// Replacing the global allocation functions is a whole-program act, so include
// this header from exactly one source file of a test program.
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OSTINAR_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OSTINAR_COUNT_MALLOC 0
#endif
#endif
#ifndef OSTINAR_COUNT_MALLOC
#define OSTINAR_COUNT_MALLOC 1
#endif

// The replacements below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace ostinar::test::allocation_count {
// Per thread, so that other threads of the program under test (workers that
// may allocate) never count against the thread being checked.
inline thread_local bool armed = false;
inline thread_local long count = 0;
inline void note() {
    if (armed) ++count;
}
}  // namespace ostinar::test::allocation_count

#if OSTINAR_COUNT_MALLOC
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t n) {
    ostinar::test::allocation_count::note();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    ostinar::test::allocation_count::note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    ostinar::test::allocation_count::note();
    return __libc_realloc(p, n);
}
}
#endif

void* operator new(std::size_t n) {
    ostinar::test::allocation_count::note();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ostinar::test::allocation_count::note();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace ostinar::test {

// Arms the calling thread's counter for its scope.
class ArmedCount {
public:
    ArmedCount() {
        allocation_count::count = 0;
        allocation_count::armed = true;
    }
    ~ArmedCount() { allocation_count::armed = false; }
    ArmedCount(const ArmedCount&) = delete;
    ArmedCount& operator=(const ArmedCount&) = delete;
    long count() const { return allocation_count::count; }
};

// Hands p to code the compiler cannot see. A compiler may leave out a new and delete (or malloc
// and free) pair whose memory nobody uses, so an allocation a test makes on purpose goes through
// this to be made at all.
inline void keepAllocation(void* p) { asm volatile("" : : "r"(p) : "memory"); }

}  // namespace ostinar::test
