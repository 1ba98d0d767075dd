// The control-rate engine sources of a block: mod wheel, pads and the external audio input.
#include <algorithm>

#include "engine/render_steps.h"

namespace ostinar::render_steps {

// A control-rate engine source: history kept, the block filled with one value.
void fillSourceBlock(float* buffer, int32_t history, int32_t block, float value) {
    if (!buffer) return;
    keepHistory(buffer, history, block);
    std::fill(buffer + history, buffer + history + block, value);
}

// Mod wheel and pads: smoothed once per block while their source is connected, else at rest.
void renderControlValue(SynthEngine& e, EngineSourceId id, float& value, float target) {
    EngineSource& src = e.sources[id];
    if (!src.connected()) {
        if (id == kSourceModWheel) value = 0.0f;
        return;
    }
    value = glideToward(value, target, e.smoothFast);
    fillSourceBlock(src.buffers[0], e.historyLength, e.blockSize, value);
}

void renderExternalInput(SynthEngine& e) {
    float* blocks[2] = {nullptr, nullptr};
    const EngineSourceId ids[2] = {kSourceExternalLeft, kSourceExternalRight};
    for (int32_t c = 0; c < 2; ++c) {
        EngineSource& src = e.sources[ids[c]];
        if (!src.connected() || !src.buffers[0]) continue;
        keepHistory(src.buffers[0], e.historyLength, e.blockSize);
        blocks[c] = src.buffers[0] + e.historyLength;
    }
    // Reads the connected channels and advances the read index whether or not any is connected.
    e.extFifo.readBlock(blocks[0], blocks[1]);
    if (blocks[0] && blocks[0][0] != 0.0f) e.extActivityLeft.store(1, std::memory_order_relaxed);
    if (blocks[1] && blocks[1][0] != 0.0f) e.extActivityRight.store(1, std::memory_order_relaxed);
}

}  // namespace ostinar::render_steps
