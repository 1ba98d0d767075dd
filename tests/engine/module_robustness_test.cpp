// Every module, with a hostile source in every input and every output taken, keeps its outputs
// finite block after block: inputs at 0, at +/-100000, at random values, and as flickering triggers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/module_order.h"
#include "support/engine_fixture.h"

namespace ostinar {
namespace {

// A source a cable could carry: its own samples, and a gate record so trigger inputs see it too.
struct HostileSource {
    std::vector<float> buffer = std::vector<float>(kSilentHistory + kBlockSize, 0.0f);
    GateRecord gates[kVoiceSlots];
    SignalPort ports[kVoiceSlots];

    explicit HostileSource(int32_t kind) {
        for (int v = 0; v < kVoiceSlots; ++v) {
            ports[v].data = buffer.data() + kSilentHistory;
            ports[v].historyLength = kHistoryLength;
            ports[v].blockLength = kBlockSize;
            ports[v].kind = kind;
            ports[v].aux = kind == kPortTrigger ? &gates[v] : nullptr;
        }
    }
    void fill(float value) { std::fill(buffer.begin(), buffer.end(), value); }
};

void processEveryModule(SynthEngine& e) {
    forEachModule(e, [](auto& m, int32_t) { m.process(); });
}

TEST(ModuleRobustness, HostileInputsNeverMakeAnOutputNonFinite) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    HostileSource signal(kPortSignal), trigger(kPortTrigger);

    // Every output taken for every voice, as cables would.
    std::vector<const SignalPort*> outputs;
    for (int32_t out = 0; out < kOutputJackCount; ++out)
        for (int v = 0; v < kVoiceSlots; ++v) outputs.push_back(e.resolveOutput(out, v));
    // Every input fed: trigger inputs by the trigger source, the others by the signal source.
    const auto isTriggerInput = [](int32_t in) {
        return (in >= 136 && in <= 145) || (in >= 155 && in <= 168) || in == 178 || in == 181;
    };
    for (int32_t in = 0; in < kInputJackCount; ++in)
        for (int v = 0; v < kVoiceSlots; ++v)
            e.bindInput(in, isTriggerInput(in) ? &trigger.ports[v] : &signal.ports[v], v);
    // Every voice sounding, so voice-gated modules compute.
    for (int v = 0; v < kVoiceSlots; ++v) {
        e.vcaSettings.voice = v;
        e.vcaSettings.voiceState = kVoiceSounding;
        for (auto& m : e.vcas) m.handleMessage(e.vcaSettings, kVcaCodeVoiceState);
        e.oscillatorSettings.voice = v;
        e.oscillatorSettings.voiceState = kVoiceSounding;
        e.oscillatorSettings.frequency = 440.0f;
        e.oscillatorSettings.pulseWidth = 0.3f;
        for (auto& m : e.oscillators) m.handleMessage(e.oscillatorSettings, kOscillatorCodeVoice);
        e.mixerSettings.voice = v;
        e.mixerSettings.voiceState = kVoiceSounding;
        e.mixer.handleMessage(e.mixerSettings, kMixerCodeVoiceState);
        e.ringModSettings.voice = v;
        e.ringModSettings.selector = kVoiceSounding;
        e.ringMod.handleMessage(e.ringModSettings, kRingModCodeVoiceState);
        e.bodeShifterSettings.voice = v;
        e.bodeShifterSettings.voiceState = kVoiceSounding;
        e.bodeShifter.handleMessage(e.bodeShifterSettings, kBodeCodeVoiceState);
        e.noiseSettings.voice = e.sampleHoldSettings.voice = e.lfoSettings.voice = v;
        e.noiseSettings.voiceState = e.sampleHoldSettings.voiceState = e.lfoSettings.voiceState =
            kVoiceSounding;
        e.noise.handleMessage(e.noiseSettings, kNoiseCodeVoiceState);
        for (auto& m : e.sampleHolds) m.handleMessage(e.sampleHoldSettings, kSampleHoldCodeVoiceState);
        for (auto& m : e.lfos) m.handleMessage(e.lfoSettings, kLfoCodeVoiceState);
        e.followerSettings.voice = v;
        e.followerSettings.voiceState = kVoiceSounding;
        for (auto& m : e.followers) m.handleMessage(e.followerSettings, kFollowerCodeVoiceState);
    }
    // The ring modulator oversampled, at full depth.
    e.ringModSettings.frequency = 440.0f;
    e.ringModSettings.value = 1.0f;
    e.ringModSettings.selector = 1;
    e.ringMod.handleMessage(e.ringModSettings, kRingModCodeSettings);
    // Chains, saturation and full AM on every mixer channel.
    for (int32_t c = 0; c < MixerModule::kChannels; ++c) {
        e.mixerSettings.channel = c;
        e.mixerSettings.chain = c % 2;
        e.mixer.handleMessage(e.mixerSettings, kMixerCodeChain);
        e.mixerSettings.value = 12.0f;
        e.mixerSettings.saturation = c % 3 == 0;
        e.mixer.handleMessage(e.mixerSettings, kMixerCodeChannel);
        e.mixerSettings.value = 1.0f;
        e.mixer.handleMessage(e.mixerSettings, kMixerCodeAmAmount);
    }

    // The sequencer running fast with full FM and every step leading to a random one.
    e.sequencerSettings.rate = 200.0f;
    e.sequencerSettings.fmAmount = 1.0f;
    e.sequencerSettings.slew1 = e.sequencerSettings.slew4 = 5.0f;
    e.sequencerSettings.rowMode = 10;
    e.sequencer.handleMessage(e.sequencerSettings, kSequencerCodeSettings);
    for (int32_t k = 0; k < SequencerModule::kSteps; ++k) {
        e.sequencerSettings.index = k;
        e.sequencerSettings.value1 = 1e5f;
        e.sequencerSettings.value2 = -1e5f;
        e.sequencerSettings.length = 2;
        e.sequencerSettings.next = 8;
        e.sequencerSettings.repeat = 1;
        e.sequencer.handleMessage(e.sequencerSettings, kSequencerCodeStep);
    }
    e.sequencer.handleMessage(e.sequencerSettings, kSequencerCodeStart);

    std::mt19937 random(7);
    std::uniform_real_distribution<float> wide(-1e5f, 1e5f);
    const float fixed[] = {0.0f, 1e5f, -1e5f};
    for (int block = 0; block < 400; ++block) {
        if (block < 300)
            signal.fill(fixed[block / 100]);
        else
            for (auto& x : signal.buffer) x = wide(random);
        for (int v = 0; v < kVoiceSlots; ++v) {
            const bool on = (block + v) % 3 != 0;
            if (on)
                gateOn(trigger.gates, v);
            else
                gateOff(trigger.gates, v, kVoiceSlots);
        }
        processEveryModule(e);
        for (const SignalPort* p : outputs) {
            ASSERT_NE(p, nullptr);
            for (int i = -p->historyLength; i < p->blockLength; ++i)
                ASSERT_TRUE(std::isfinite(p->data[i])) << "block " << block;
        }
        for (int32_t row = 1; row <= 4; ++row) {
            ASSERT_GE(e.sequencer.rowRatio(row), 0.5f) << "block " << block;
            ASSERT_LE(e.sequencer.rowRatio(row), 2.0f) << "block " << block;
        }
    }
    for (int32_t in = 0; in < kInputJackCount; ++in)
        for (int v = 0; v < kVoiceSlots; ++v) e.clearInput(in, v);
}

}  // namespace
}  // namespace ostinar
