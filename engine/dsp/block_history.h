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

template <typename T>
inline void keepBlockHistory(T* buffer, int32_t history, int32_t block) noexcept {
    if (history == kHistoryLength && block >= kHistoryLength) {
        // The two stretches do not overlap, so a plain copy of a known size is safe.
        __builtin_memcpy(buffer, buffer + block, sizeof(T) * kHistoryLength);
        return;
    }
    if (history > 0) std::memmove(buffer, buffer + block, sizeof(T) * static_cast<std::size_t>(history));
}

}  // namespace ostinar
