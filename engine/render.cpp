// One internal block of the whole patch. The caller (the pulls) owns the engine and holds the
// flush-to-zero scope.
//
// Order of a block:
//   control sources (LFOs, sequencer, trigger delay, the two VCA envelopes, mod wheel, external
//   audio, pads, fixed-pitch oscillators) -> per-voice control pass (voice states, aftertouch,
//   voice notifications, glide and followers, keyboard pitches of filters and oscillators) ->
//   every module -> bus 1 and bus 2 (voice sums, end-of-sound detectors, filter bank, stereo
//   gains, chorus or phaser, delay) -> bus outputs -> master gain -> one-block trigger flags.
//
// Nothing here allocates, locks or waits. A bus runs only while its VCA envelope is in use (the
// VCA's audio input holds a cable); a VCA that has stopped contributes nothing to its bus.
#include <algorithm>

#include "engine/module_order.h"
#include "engine/render_steps.h"

namespace ostinar {

using namespace render_steps;

void SynthEngine::renderBlock(float* left, float* right) {
    if (!isPrepared()) return;
    const int32_t n = blockSize;
    const ActiveModules active = askModules(*this);

    // Control sources.
    forEachControlModule(*this, [](auto& m, int32_t) { m.process(); });
    renderControlValue(*this, kSourceModWheel, modWheelValue, modWheelTarget);
    renderExternalInput(*this);
    for (int32_t p = 0; p < 4; ++p)
        renderControlValue(*this, static_cast<EngineSourceId>(kSourcePad1X + p), padValue[p], padTarget[p]);
    sendFixedPitches(*this);

    voicePass(*this, active);
    processModules(*this, active);

    // Buses. Each runs only while its VCA envelope is in use.
    std::fill(bus1Buffer, bus1Buffer + n, 0.0f);
    std::fill(bus2Buffer, bus2Buffer + n, 0.0f);
    const bool bus1On = envelopes[0].isActive() != 0;
    const bool bus2On = envelopes[1].isActive() != 0;
    if (toneOn == 1) {
        renderTone(*this, bus2Left);  // bus 2's stereo buffers are free until bus 2 renders
        if (bus1On) std::copy(bus2Left, bus2Left + n, bus1Buffer);
        if (bus2On) std::copy(bus2Left, bus2Left + n, bus2Buffer);
    }
    bus1Idle = 1;
    if (bus1On) {
        renderBus(*this, 0, active.vca[0], {bus1Level, bus1Loud, bus1EndGate, sources[kSourceEndTrigger1]},
                  left, right);
        bus1Idle = 0;
    } else {
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
    }
    bus2Idle = 1;
    if (bus2On) {
        renderBus(*this, 1, active.vca[1], {bus2Level, bus2Loud, bus2EndGate, sources[kSourceEndTrigger2]},
                  bus2Left, bus2Right);
        for (int32_t j = 0; j < n; ++j) {
            left[j] += bus2Left[j];
            right[j] += bus2Right[j];
        }
        bus2Idle = 0;
    }
    clampBlock(left, n);
    clampBlock(right, n);
    copyBusOutput(*this, kSourceBusLeft, left);
    copyBusOutput(*this, kSourceBusRight, right);
    if (bus1Idle && bus2Idle) {
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
    }
    applyMasterGain(*this, left, right);
    clampBlock(left, n);
    clampBlock(right, n);

    // The one-block trigger flags end here.
    clearBlockTriggers();
    publishReadouts();
}

}  // namespace ostinar
