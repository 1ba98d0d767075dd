// The two FIFOs between the host's buffer sizes and the engine's fixed blocks: the output FIFO the
// pulls serve from, rendering one block whenever too few frames are buffered, and the
// external-input FIFO the host's input is pushed into.
#include <algorithm>
#include <cstring>

#include "engine/dsp/denormals.h"
#include "engine/synth_engine.h"

namespace ostinar {

int32_t SynthEngine::pullReplacing(float* left, float* right, int32_t& frames, int32_t& more) {
    return pull(left, right, frames, more, false);
}

int32_t SynthEngine::pullAccumulating(float* left, float* right, int32_t& frames, int32_t& more) {
    return pull(left, right, frames, more, true);
}

int32_t SynthEngine::pull(float* left, float* right, int32_t& frames, int32_t& more, bool accumulate) {
    const int32_t asked = frames < 0 ? 0 : frames;
    if (!isPrepared()) {
        // Nothing to serve from: silence for every frame asked, in every buffer given.
        if (!accumulate) {
            if (left) std::fill(left, left + asked, 0.0f);
            if (right) std::fill(right, right + asked, 0.0f);
        }
        frames = left ? asked : 0;
        more = 0;
        return 0;
    }

    const bool stereo = channels == 2 && right != nullptr;
    // The render holds the lock for one block; the FIFO copy shares that hold.
    EngineLockGuard guard(engineLock);
    if (framesBuffered < asked && framesBuffered + blockSize <= outFifoLength) {
        ScopedFlushDenormals noDenormals;
        renderBlock(outFifoLeft + framesBuffered, outFifoRight + framesBuffered);
        framesBuffered += blockSize;
    }
    const int32_t n = std::min(asked, framesBuffered);
    frames = n;
    if (n > 0 && left) {
        const int32_t rest = framesBuffered - n;
        const auto serve = [&](float* host, float* fifo) {
            if (accumulate)
                for (int32_t i = 0; i < n; ++i) host[i] += fifo[i];
            else
                std::memcpy(host, fifo, sizeof(float) * static_cast<std::size_t>(n));
            std::memmove(fifo, fifo + n, sizeof(float) * static_cast<std::size_t>(rest));
        };
        serve(left, outFifoLeft);
        if (stereo) serve(right, outFifoRight);
        else std::memmove(outFifoRight, outFifoRight + n, sizeof(float) * static_cast<std::size_t>(rest));
        framesBuffered = rest;
    }
    more = framesBuffered > 0 ? 1 : 0;
    return 0;
}

int32_t SynthEngine::pushExternalInput(const float* left, const float* right, int32_t frames) {
    if (!isPrepared() || frames <= 0) return 0;
    EngineLockGuard guard(engineLock);
    extActive = 1;
    if (extWrite < extRead) extRead = extWrite = 0;
    if (extWrite >= extCapacity - frames) {
        const int32_t held = extWrite - extRead;
        std::memmove(extLeft, extLeft + extRead, sizeof(float) * static_cast<std::size_t>(held));
        std::memmove(extRight, extRight + extRead, sizeof(float) * static_cast<std::size_t>(held));
        extWrite = held;
        extRead = 0;
    }
    const int32_t fits = std::min(frames, extCapacity - extWrite);
    for (int32_t i = 0; i < fits; ++i) {
        extLeft[extWrite + i] = left ? left[i] : 0.0f;
        extRight[extWrite + i] = right ? right[i] : 0.0f;
    }
    extWrite = std::min(extWrite + frames, extCapacity);
    return 0;
}

}  // namespace ostinar
