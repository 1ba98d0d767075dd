#pragma once
// Buffers that carry a block of samples behind its history ([history | block]): before the next
// block is written, the last `history` samples of the block move in front of it, where a consumer
// that rewinds reads them again.
//
// Every voice of every module moves its history once per block, so the engine's own history length
// takes a fixed-size copy the compiler keeps inline; a library call for nine samples costs more
// than the copy itself.
#include <cstdint>
#include <cstring>

#include "engine/engine_constants.h"

namespace ostinar {

// kUsual is the history length most calls take (the engine's own unless a caller keeps a longer
// one).
template <int32_t kUsual = kHistoryLength, typename T>
inline void keepBlockHistory(T* buffer, int32_t history, int32_t block) noexcept {
    if (history == kUsual && block >= kUsual) {
        // The two stretches do not overlap, so a plain copy of a known size is safe.
        __builtin_memcpy(buffer, buffer + block, sizeof(T) * kUsual);
        return;
    }
    if (history > 0) std::memmove(buffer, buffer + block, sizeof(T) * static_cast<std::size_t>(history));
}

// A block of n samples copied, a fixed-size copy kept inline for the engine's block size.
inline void copyBlock(float* to, const float* from, int32_t n) noexcept {
    if (n == kBlockSize) {
        __builtin_memcpy(to, from, sizeof(float) * kBlockSize);
        return;
    }
    std::memcpy(to, from, sizeof(float) * static_cast<std::size_t>(n));
}

}  // namespace ostinar
