#pragma once
// Every allocation the engine and its modules make during preparation goes through here, so a
// failure can be injected into any one of them and the clean-up paths be tested.
#include <cstddef>
#include <cstdint>

namespace ostinar {

// Zeroed array of n floats / int32s / int64s, or null when the allocation fails (or a failure is injected).
float* allocateFloats(std::size_t n);
int32_t* allocateInts(std::size_t n);
int64_t* allocateInt64s(std::size_t n);
// Frees what the allocators returned and nulls the pointer; null is harmless.
void freeFloats(float*& p);
void freeInts(int32_t*& p);
void freeInt64s(int64_t*& p);

// Failure injection for tests (per thread): the allocation numbered `k` (1-based, counted from the
// last reset) and, when `sticky`, every later one fail. k = 0 injects nothing.
struct AllocationFaults {
    static void reset();
    static void failAt(int64_t k, bool sticky = false);
    static int64_t count();  // allocations attempted since the last reset
    // Called with the element count of every allocation attempt (null: none), so a test can see
    // where one allocation site ends and the next begins.
    using Observer = void (*)(std::size_t elements);
    static void observe(Observer observer);
};

}  // namespace ostinar
