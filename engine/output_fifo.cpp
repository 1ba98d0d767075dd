// The host-facing side of the two FIFOs: the pulls serve the output FIFO, applying the queued
// commands and rendering one block whenever too few frames are buffered; the push feeds the
// external-input FIFO. An engine that is not prepared serves silence and takes no input.
// Both run on the audio thread inside its RenderScope (engine/render_gate.h).
#include <algorithm>
#include <thread>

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
    if (!isPrepared()) {
        // Nothing to serve from: silence for every frame asked, in every buffer given.
        const int32_t asked = frames < 0 ? 0 : frames;
        if (!accumulate) {
            if (left) std::fill(left, left + asked, 0.0f);
            if (right) std::fill(right, right + asked, 0.0f);
        }
        frames = asked;
        more = 0;
        return 0;
    }
    const auto render = [this](float* l, float* r) {
        ScopedFlushDenormals noDenormals;
        renderBlocks_.fetch_add(1);
        renderThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        drainCommands();
        renderBlock(l, r);
    };
    return accumulate ? outFifo.pullAccumulating(left, right, frames, more, render)
                      : outFifo.pullReplacing(left, right, frames, more, render);
}

int32_t SynthEngine::pushExternalInput(const float* left, const float* right, int32_t frames) {
    if (!isPrepared() || frames <= 0) return 0;
    extFifo.push(left, right, frames);
    return 0;
}

}  // namespace ostinar
