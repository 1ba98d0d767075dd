// Patch routing: a cable from an output jack to an input jack becomes direct port bindings for all
// 32 voice slots, made once when the cable is made. The render never consults the table.
#include "engine/synth_engine.h"

namespace ostinar {

namespace {
constexpr int32_t kOscillatorPortOf[5] = {OscillatorModule::kPortSaw, OscillatorModule::kPortSquare,
                                          OscillatorModule::kPortSine, OscillatorModule::kPortTriangle,
                                          OscillatorModule::kPortSync};
constexpr int32_t kNoisePortOf[6] = {3, 4, 5, 6, 8, 7};
constexpr int32_t kLfoPortOf[5] = {65, 67, 66, 69, 70};
constexpr int32_t kLfoTrigger = 71;
constexpr int32_t kOscillatorCycleGate = OscillatorModule::kPortCycleGate;
constexpr int32_t kEnvelopeOutput = EnvelopeModule::kOutputSelector;
constexpr int32_t kFollowerPortOf[3] = {3, 4, 5};
constexpr int32_t kSampleHoldOutput = 4;
constexpr int32_t kRingModOutput = 4;
constexpr int32_t kFormantOutput = 21;
constexpr int32_t kBodePortOf[3] = {5, 6, 7};

// The oscillator whose cycle positions a cable from output `out` carries into input `in` that is no
// sync input, or -1. Only sync inputs read cycle positions; any other reads the port's silent
// samples.
int32_t unreadPositionsOf(int32_t out, int32_t in) {
    const bool positions = out >= 0 && out <= 44 && kOscillatorPortOf[out % 5] == OscillatorModule::kPortSync;
    const bool sync =
        in >= 0 && in <= 71 && OscillatorModule::kFirstInputSlot + in % 8 == OscillatorModule::kSyncSlot;
    return positions && !sync ? out / 5 : -1;
}
constexpr int32_t kSequencerInputOf[14] = {32, 33, 34, 49, 50, 51, 35, 36, 37, 38, 39, 40, 41, 48};
constexpr int32_t kRingModInputOf[4] = {1, 5, 2, 3};

// Formant inputs 187..200: audio, F-mod 1..4, G-mod 1..4, R-mod 1..4, VM.
constexpr int32_t formantSlotOf(int32_t in) {
    const int32_t j = in - 187;
    return j == 0 ? 1 : j <= 8 ? 1 + j : j <= 12 ? 16 + (j - 9) : 20;
}

constexpr int32_t kVca1AudioInput = 132;
constexpr int32_t kVca2AudioInput = 133;

// Engine sources behind the output jacks that belong to no module; -1 elsewhere.
constexpr int32_t engineSourceOf(int32_t out) {
    if (out >= 73 && out <= 76) return kSourceKeyFollow1 + (out - 73);
    if (out >= 79 && out <= 82) return kSourceFollowTrigger1 + (out - 79);
    if (out >= 117 && out <= 120) return kSourcePad1X + (out - 117);
    switch (out) {
        case 77:
            return kSourceKeyboardGate;
        case 78:
            return kSourceReleaseTrigger;
        case 83:
            return kSourceModWheel;
        case 84:
            return kSourceVelocity;
        case 85:
            return kSourceAftertouch;
        case 121:
            return kSourceExternalTrigger1;
        case 122:
            return kSourceExternalTrigger2;
        case 134:
            return kSourceEndTrigger1;
        case 135:
            return kSourceEndTrigger2;
        case 136:
            return kSourceExternalLeft;
        case 137:
            return kSourceExternalRight;
        case 157:
            return kSourceBusLeft;
        case 158:
            return kSourceBusRight;
        default:
            return -1;
    }
}
}  // namespace

bool SynthEngine::isInputJack(int32_t in) {
    if (in < 0 || in >= kInputJackCount) return false;
    return !(in >= 72 && in <= 79) && in != 146 && in != 147;
}

SignalPort* SynthEngine::globalSource(EngineSourceId source, int32_t voice) {
    EngineSource& s = sources[source];
    ++s.connections;
    return s.perVoice ? &s.ports[voice] : &s.ports[0];
}

void SynthEngine::releaseGlobalSource(EngineSourceId source) {
    EngineSource& s = sources[source];
    if (s.connections > 0) --s.connections;
}

SignalPort* SynthEngine::resolveOutput(int32_t out, int32_t v) { return routeOutput(out, v, true); }

void SynthEngine::releaseSource(int32_t out, int32_t v) { routeOutput(out, v, false); }

// One dispatch over the output table for both directions: take (getOutput) or release.
SignalPort* SynthEngine::routeOutput(int32_t out, int32_t v, bool take) {
    if (!isOutputJack(out) || v < 0 || v >= kVoiceSlots) return nullptr;
    const auto act = [&](auto& module, int32_t selector) -> SignalPort* {
        if (take) return module.getOutput(selector, v);
        module.releaseOutput(selector, v);
        return nullptr;
    };
    if (const int32_t src = engineSourceOf(out); src >= 0) {
        const auto id = static_cast<EngineSourceId>(src);
        if (take) return globalSource(id, v);
        releaseGlobalSource(id);
        return nullptr;
    }
    if (out <= 44) return act(oscillators[out / 5], kOscillatorPortOf[out % 5]);
    if (out <= 48) {
        FilterModule& f = filters[out - 45];
        if (take) return f.getOutput(v);
        f.releaseOutput(v);
        return nullptr;
    }
    if (out <= 56) return act(envelopes[out - 49], kEnvelopeOutput);
    if (out <= 72) return act(mixer, out - 57);
    if (out == 86 || out == 87) {
        if (take) return triggerDelay.getOutput(out - 85, v);
        triggerDelay.releaseOutput(v);
        return nullptr;
    }
    if (out >= 88 && out <= 93) return act(noise, kNoisePortOf[out - 88]);
    if (out >= 94 && out <= 103) return act(lfos[(out - 94) / 5], kLfoPortOf[(out - 94) % 5]);
    if (out >= 104 && out <= 107) return act(sequencer, 53 + (out - 104));
    if (out == 108) return act(sequencer, 57);
    if (out >= 109 && out <= 116) return act(sequencer, 64 + (out - 109));
    if (out == 123 || out == 124) return act(lfos[out - 123], kLfoTrigger);
    if (out >= 125 && out <= 133) return act(oscillators[out - 125], kOscillatorCycleGate);
    if (out >= 138 && out <= 149) return act(followers[(out - 138) / 3], kFollowerPortOf[(out - 138) % 3]);
    if (out == 150 || out == 151) return act(sampleHolds[out - 150], kSampleHoldOutput);
    if (out == 152) return act(ringMod, kRingModOutput);
    if (out == 153) return act(formant, kFormantOutput);
    return act(bodeShifter, kBodePortOf[out - 154]);
}

void SynthEngine::bindInput(int32_t in, const SignalPort* port, int32_t v) { routeInput(in, v, port, true); }

void SynthEngine::clearInput(int32_t in, int32_t v) { routeInput(in, v, nullptr, false); }

// One dispatch over the input table for both directions: bind a port or clear the slot.
void SynthEngine::routeInput(int32_t in, int32_t v, const SignalPort* port, bool bind) {
    if (!isInputJack(in) || v < 0 || v >= kVoiceSlots) return;
    const auto act = [&](auto& module, int32_t selector) {
        if (bind)
            module.bindInput(selector, port, v);
        else
            module.clearInput(selector, v);
    };
    if (in <= 71) return act(oscillators[in / 8], OscillatorModule::kFirstInputSlot + in % 8);
    if (in <= 99) {
        FilterModule& f = filters[(in - 80) / 5];
        const int32_t slot = FilterModule::kFm1Slot + (in - 80) % 5;
        if (bind && slot == FilterModule::kAudioSlot) return f.bindAudioInput(port, v);
        return act(f, slot);
    }
    if (in <= 115) return act(mixer, in - 100);
    if (in <= 131) {
        if (bind) return mixer.bindModInput(in - 116, port, v);
        return mixer.clearModInput(in - 116, v);
    }
    if (in <= 133) return act(vcas[in - 132], VcaModule::kAudioSlot);
    if (in <= 135) {
        if (bind) return vcas[in - 134].bindCvInput(VcaModule::kAmSlot, port, v);
        return vcas[in - 134].clearCvInput(VcaModule::kAmSlot, v);
    }
    if (in <= 143) {
        if (bind) return envelopes[in - 136].bindInput(port, v);
        return envelopes[in - 136].clearInput(v);
    }
    if (in <= 145) return act(triggerDelay, in - 143);
    if (in == 148) return act(noise, NoiseModule::kSlotLowPassInput);
    if (in == 149) return act(noise, NoiseModule::kSlotHighPassInput);
    if (in <= 153) return act(lfos[(in - 150) / 2], 71 + (in - 150) % 2);
    if (in == 154) {
        if (bind) return sequencer.bindDirectInput(port, v);
        return sequencer.clearDirectInput(v);
    }
    if (in <= 168) return act(sequencer, kSequencerInputOf[in - 155]);
    if (in <= 176) return act(followers[(in - 169) / 2], 1 + (in - 169) % 2);
    if (in <= 182) return act(sampleHolds[(in - 177) / 3], 1 + (in - 177) % 3);
    if (in <= 186) return act(ringMod, kRingModInputOf[in - 183]);
    if (in <= 200) return act(formant, formantSlotOf(in));
    return act(bodeShifter, 1 + (in - 201));
}

int32_t SynthEngine::connectWhileStopped(int32_t out, int32_t in) {
    notePosted(EngineCommand::connect(out, in));
    makeCable(out, in);
    return 0;
}

void SynthEngine::unplugInputWhileStopped(int32_t in) {
    notePosted(EngineCommand::unplug(in));
    removeCable(in);
}

int32_t SynthEngine::getInputConnection(int32_t in) const {
    if (in < 0 || in >= kInputJackCount) return kNoJack;
    return postedConnection_[in].load(std::memory_order_relaxed);
}

void SynthEngine::clearConnections() {
    for (auto& o : inputToOutput) o = kNoJack;
    for (auto& o : postedConnection_) o.store(kNoJack, std::memory_order_relaxed);
}

void SynthEngine::notePosted(const EngineCommand& c) {
    if (!isInputJack(c.in)) return;
    std::atomic<int32_t>& posted = postedConnection_[c.in];
    if (c.kind == EngineCommand::Kind::Unplug) {
        posted.store(kNoJack, std::memory_order_relaxed);
    } else if (c.kind == EngineCommand::Kind::Connect && isOutputJack(c.out) && posted.load() < 0) {
        posted.store(c.out, std::memory_order_relaxed);
    }
}

void SynthEngine::makeCable(int32_t out, int32_t in) {
    // Ids that are not jacks change nothing: a preset may hold anything in a cable parameter.
    if (!isInputJack(in) || !isOutputJack(out)) return;
    if (inputToOutput[in] >= 0) return;
    inputToOutput[in] = out;
    for (int32_t v = 0; v < kVoiceSlots; ++v) bindInput(in, resolveOutput(out, v), v);
    if (const int32_t o = unreadPositionsOf(out, in); o >= 0) oscillators[o].changeUnreadPositionTakers(1);
    if (in == kVca1AudioInput || in == kVca2AudioInput) {
        // A VCA's own envelope shapes its gain exactly while its audio input holds a cable.
        const int32_t k = in - kVca1AudioInput;
        for (int32_t v = 0; v < kVoiceSlots; ++v)
            vcas[k].bindCvInput(VcaModule::kEnvelopeSlot, envelopes[k].getOutput(kEnvelopeOutput, v), v);
    }
}

void SynthEngine::removeCable(int32_t in) {
    if (!isInputJack(in)) return;
    const int32_t out = inputToOutput[in];
    if (out < 0) return;
    inputToOutput[in] = kNoJack;
    for (int32_t v = 0; v < kVoiceSlots; ++v) clearInput(in, v);
    if (const int32_t o = unreadPositionsOf(out, in); o >= 0) oscillators[o].changeUnreadPositionTakers(-1);
    if (in == kVca1AudioInput || in == kVca2AudioInput) {
        const int32_t k = in - kVca1AudioInput;
        for (int32_t v = 0; v < kVoiceSlots; ++v) {
            vcas[k].clearCvInput(VcaModule::kEnvelopeSlot, v);
            envelopes[k].releaseOutput(kEnvelopeOutput, v);
        }
    }
    for (int32_t v = 0; v < kVoiceSlots; ++v) releaseSource(out, v);
}

}  // namespace ostinar
