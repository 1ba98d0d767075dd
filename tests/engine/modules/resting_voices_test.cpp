// Modules whose voices have all fallen silent stop walking them, and the LFO stops refilling
// blocks that already hold their value. What they output must stay what the full walk gives, bit
// for bit. The mixer and the noise are checked against a twin in which one more voice slot keeps
// sounding, so that the twin never rests, through sound, silence (with settings and the voice
// count changed in it) and sound again; the twin's extra voice is left out of the comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dsp/denormals.h"
#include "engine/engine_constants.h"
#include "engine/modules/lfo.h"
#include "engine/modules/mixer.h"
#include "engine/modules/noise.h"

namespace ostinar {
namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kTwinVoice = 7;  // sounds in the twin only

// Per voice a buffer with history, refilled every block with the next stretch of a sine whose
// pitch differs from voice to voice.
struct Source {
    std::vector<float> buffer = std::vector<float>(size_t(kVoiceSlots) * kBufferLength);
    SignalPort ports[kVoiceSlots];
    double hz, amplitude;
    Source(double h, double a) : hz(h), amplitude(a) {
        for (int v = 0; v < kVoiceSlots; ++v) {
            ports[v].data = buffer.data() + v * kBufferLength + kHistoryLength;
            ports[v].historyLength = kHistoryLength;
            ports[v].blockLength = kBlockSize;
        }
    }
    void fill(long block) {
        for (int v = 0; v < kVoiceSlots; ++v)
            for (int i = 0; i < kBufferLength; ++i) {
                const double t = double(block * kBlockSize + i - kHistoryLength) / kRate;
                buffer[size_t(v * kBufferLength + i)] =
                    float(amplitude * std::sin(6.283185307 * hz * (1.0 + 0.013 * v) * t));
            }
    }
};

// A module's settings with the engine's voices and block geometry, as init takes them.
template <typename Settings>
Settings engineGeometry() {
    Settings s;
    s.voiceCount = kVoiceSlots;
    s.blockSize = kBlockSize;
    s.history = kHistoryLength;
    return s;
}

bool sameBlock(const SignalPort& a, const SignalPort& b) {
    return a.controlRate == b.controlRate &&
           std::memcmp(a.data - kHistoryLength, b.data - kHistoryLength, sizeof(float) * kBufferLength) == 0;
}

// Which voices sound in each block of the run: some, none for long (settings changed in it), and
// some again, other ones among them.
bool sounding(long block, int v) {
    if (block < 20) return v < 5 || v == 20;
    if (block < 70) return false;
    return v == 2 || v == 9 || v == 30;
}

TEST(RestingVoices, MixerGivesWhatTheFullWalkGives) {
    ScopedFlushDenormals ftz;
    MixerModule resting, walking;
    Source audio(330.0, 0.5), am(3.0, 0.9);
    for (MixerModule* m : {&resting, &walking}) {
        MixerSettings s = engineGeometry<MixerSettings>();
        ASSERT_EQ(m->init(s, MixerModule::kInitCode, kRate), 0);
        // Exponential audio-rate AM on 0 with 1 chained to it, a plain channel, a saturated one
        // and linear AM.
        for (int c : {0, 1, 4, 6, 13}) {
            s.channel = c;
            s.value = -2.0f;
            s.saturation = c == 6;
            m->handleMessage(s, kMixerCodeChannel);
            s.value = 0.6f;
            m->handleMessage(s, kMixerCodeAmAmount);
            for (int v = 0; v < kVoiceSlots; ++v) {
                if (c != 1) m->getOutput(c, v);
                m->bindInput(c, &audio.ports[v], v);
                if (c != 4) m->bindModInput(c, &am.ports[v], v);
            }
        }
        s.channel = 1;
        s.chain = 1;
        m->handleMessage(s, kMixerCodeChain);
    }
    const auto setVoices = [](MixerModule& m, long block, bool twin) {
        MixerSettings s;
        for (int v = 0; v < kVoiceSlots; ++v) {
            s.voice = v;
            s.voiceState = sounding(block, v) || (twin && v == kTwinVoice) ? kVoiceSounding : kVoiceFree;
            m.handleMessage(s, kMixerCodeVoiceState);
        }
    };
    for (long block = 0; block < 100; ++block) {
        MixerSettings s;
        if (block == 35) {
            s.channel = 0;
            s.value = 3.0f;
            for (MixerModule* m : {&resting, &walking}) m->handleMessage(s, kMixerCodeChannel);
        }
        // Voice 20 is left out while it sounds, and counted again in the silence.
        if (block == 15 || block == 50) {
            s.voiceCount = block == 15 ? kTwinVoice + 1 : kVoiceSlots;
            for (MixerModule* m : {&resting, &walking}) m->handleMessage(s, kMixerCodeVoiceCount);
        }
        for (MixerModule* m : {&resting, &walking})
            m->handleMessage(s, block >= 55 && block < 58 ? kMixerCodeAllVoicesOn : kMixerCodeAllVoicesOff);
        audio.fill(block);
        am.fill(block);
        setVoices(resting, block, false);
        setVoices(walking, block, true);
        resting.process();
        walking.process();
        for (int c = 0; c < MixerModule::kChannels; ++c)
            for (int v = 0; v < kVoiceSlots; ++v) {
                if (v == kTwinVoice) continue;
                ASSERT_TRUE(sameBlock(resting.port(c, v), walking.port(c, v)))
                    << "block " << block << ", channel " << c << ", voice " << v;
                ASSERT_EQ(resting.gain(c, v), walking.gain(c, v)) << "block " << block;
            }
    }
}

// Unplugged mixer voices write their silence once and then leave their buffers alone, and a chained
// channel nobody takes that is silent throughout is not walked at all. Their buffers, and the chain
// heads the plugged voices add into, must hold what they hold when every unplugged input is a
// silent cable instead: compared bit for bit, history included, while inputs come and go under
// chain heads, chained channels and plain ones, outputs are taken late, a chain is broken and
// joined again, the voice count changes and voices stop and start sounding.
TEST(RestingVoices, UnpluggedMixerVoicesGiveWhatSilentCablesGive) {
    ScopedFlushDenormals ftz;
    constexpr int kUsed = 8;
    MixerModule skipping, cabled;
    Source sources[] = {Source(330.0, 0.5), Source(1002.0, 0.3), Source(71.0, 0.8)};
    Source silence(0.0, 0.0);
    silence.fill(0);
    const auto both = [&](auto&& f) {
        for (MixerModule* m : {&skipping, &cabled}) f(*m);
    };
    const auto chain = [&](int c, bool on) {
        MixerSettings s;
        s.channel = c;
        s.chain = on ? 1 : 0;
        both([&](MixerModule& m) { m.handleMessage(s, kMixerCodeChain); });
    };
    both([&](MixerModule& m) {
        ASSERT_EQ(m.init(engineGeometry<MixerSettings>(), MixerModule::kInitCode, kRate), 0);
        for (int v = 0; v < kVoiceSlots; ++v)
            for (int c : {0, 2, 3, 5, 7}) m.getOutput(c, v);
    });
    // Heads 0, 3 and 5; 1 and 2 chain into 0, 4 into 3, 6 and 7 into 5. Levels at 0 dB, where the
    // gain stands from the start, so that a silent cable's gain stage changes nothing.
    for (int c : {1, 2, 4, 6, 7}) chain(c, true);
    // Every 12 blocks other inputs are plugged, and some channels lose all of theirs.
    const auto plugged = [](int c, int v, long block) {
        const long phase = block / 12;
        return (c + phase) % 3 != 1 && (c * 7 + v * 3 + phase * 5) % 4 != 0;
    };
    for (long block = 0; block < 96; ++block) {
        MixerSettings s;
        if (block == 40)
            both([](MixerModule& m) {
                for (int v = 0; v < kVoiceSlots; ++v) m.getOutput(1, v);
            });
        // Channel 6, unplugged and untaken, becomes the head of 7 for a while.
        if (block == 57 || block == 86) chain(6, block == 86);
        // Voices counted again while channel 1 rests hold what they had before they were dropped.
        if (block == 70 || block == 78) {
            s.voiceCount = block == 70 ? 20 : kVoiceSlots;
            both([&](MixerModule& m) { m.handleMessage(s, kMixerCodeVoiceCount); });
        }
        for (auto& source : sources) source.fill(block);
        for (int c = 0; c < kUsed; ++c)
            for (int v = 0; v < kVoiceSlots; ++v) {
                const SignalPort* signal = &sources[c % 3].ports[v];
                if (plugged(c, v, block)) {
                    skipping.bindInput(c, signal, v);
                    cabled.bindInput(c, signal, v);
                } else {
                    skipping.clearInput(c, v);
                    cabled.bindInput(c, &silence.ports[v], v);
                }
            }
        for (int v = 0; v < kVoiceSlots; ++v) {
            s.voice = v;
            const bool none = block >= 30 && block < 36;
            s.voiceState = !none && (v + block / 7) % 5 != 0 ? kVoiceSounding : kVoiceFree;
            both([&](MixerModule& m) { m.handleMessage(s, kMixerCodeVoiceState); });
        }
        skipping.process();
        cabled.process();
        for (int c = 0; c < kUsed; ++c)
            for (int v = 0; v < kVoiceSlots; ++v) {
                const SignalPort &a = skipping.port(c, v), &b = cabled.port(c, v);
                ASSERT_EQ(std::memcmp(a.data - kHistoryLength, b.data - kHistoryLength,
                                      sizeof(float) * kBufferLength),
                          0)
                    << "block " << block << ", channel " << c << ", voice " << v;
            }
    }
}

TEST(RestingVoices, NoiseGivesWhatTheFullWalkGives) {
    ScopedFlushDenormals ftz;
    // Every kind of output at once, and pink alone, where the other stream and the filters never
    // run.
    const std::vector<int32_t> takenSets[] = {{NoiseModule::kPortWhite0, NoiseModule::kPortPink1,
                                               NoiseModule::kPortLowPass, NoiseModule::kPortHighPass},
                                              {NoiseModule::kPortPink0}};
    for (const std::vector<int32_t>& outputs : takenSets) {
        NoiseModule resting, walking;
        Source input(1000.0, 0.7);
        for (NoiseModule* m : {&resting, &walking}) {
            NoiseSettings s = engineGeometry<NoiseSettings>();
            ASSERT_EQ(m->init(s, NoiseModule::kInitCode, kRate), 0);
            s.lowPassFrequency = 800.0f;
            s.highPassFrequency = 3000.0f;
            m->handleMessage(s, kNoiseCodeFilters);
            for (int v = 0; v < kVoiceSlots; ++v) {
                for (int32_t o : outputs) m->getOutput(o, v);
                m->bindInput(NoiseModule::kSlotLowPassInput, &input.ports[v], v);
                m->bindInput(NoiseModule::kSlotHighPassInput, &input.ports[v], v);
            }
        }
        for (long block = 0; block < 100; ++block) {
            NoiseSettings s;
            // Late in the silence, so that the coefficients still glide when the voices start again.
            if (block == 67) {
                s.lowPassFrequency = 5000.0f;
                s.highPassFrequency = 200.0f;
                for (NoiseModule* m : {&resting, &walking}) m->handleMessage(s, kNoiseCodeFilters);
            }
            input.fill(block);
            for (int v = 0; v < kVoiceSlots; ++v) {
                s.voice = v;
                s.voiceState = sounding(block, v) ? kVoiceSounding : kVoiceFree;
                resting.handleMessage(s, kNoiseCodeVoiceState);
                if (v == kTwinVoice) s.voiceState = kVoiceSounding;
                walking.handleMessage(s, kNoiseCodeVoiceState);
            }
            resting.process();
            walking.process();
            for (int32_t o : outputs)
                for (int v = 0; v < kVoiceSlots; ++v) {
                    if (v == kTwinVoice) continue;
                    ASSERT_TRUE(sameBlock(*resting.port(o, v), *walking.port(o, v)))
                        << outputs.size() << " outputs taken, block " << block << ", output " << o
                        << ", voice " << v;
                }
        }
    }
}

// Every taken LFO block holds one value throughout and carries the previous block's tail as its
// history, whether it was filled again or left as it was; a voice fading in, one at full level and
// one never struck (zeros) are among them.
struct LfoRig {
    LfoModule lfo;
    LfoSettings s = engineGeometry<LfoSettings>();
    std::vector<std::vector<float>> last = std::vector<std::vector<float>>(kVoiceSlots);

    LfoRig() { EXPECT_EQ(lfo.init(s, kLfoCodeVoiceCount, kRate), 0); }
    void settings(float rate, float fadeMs) {
        s.rate = rate;
        s.width = 0.3f;
        s.fadeTime = fadeMs;
        s.delayTime = 0.0f;
        lfo.handleMessage(s, kLfoCodeSettings);
    }
    void voice(int v, int32_t state) {
        s.voice = v;
        s.voiceState = state;
        if (state == kVoiceSounding) lfo.handleMessage(s, kLfoCodeNoteOn);
        lfo.handleMessage(s, kLfoCodeVoiceState);
    }
    // One block; checks every voice of `selector` against what it held before.
    void block(int32_t selector, const std::string& where) {
        lfo.process();
        for (int v = 0; v < kVoiceSlots; ++v) {
            const float* d = lfo.port(selector, v)->data;
            std::vector<float> now(d - kHistoryLength, d + kBlockSize);
            for (int i = 1; i < kBlockSize; ++i)
                ASSERT_EQ(std::memcmp(&d[i], &d[0], sizeof(float)), 0) << where << ", voice " << v;
            if (!last[size_t(v)].empty()) {
                ASSERT_EQ(std::memcmp(now.data(), last[size_t(v)].data() + kBlockSize,
                                      sizeof(float) * kHistoryLength),
                          0)
                    << where << ", voice " << v;
            }
            last[size_t(v)] = now;
        }
    }
};

TEST(RestingVoices, LfoBlocksHoldTheirValueWhetherFilledOrLeft) {
    for (const int32_t selector :
         {LfoModule::kPortSine, LfoModule::kPortSampleHold, LfoModule::kPortSquare}) {
        SCOPED_TRACE("output " + std::to_string(selector));
        LfoRig r;
        r.settings(0.05f, 40.0f);
        for (int v = 0; v < kVoiceSlots; ++v) r.lfo.getOutput(selector, v);
        r.voice(0, kVoiceSounding);
        for (int b = 0; b < 300 && !::testing::Test::HasFatalFailure(); ++b) {
            if (b == 50) r.voice(3, kVoiceSounding);
            if (b == 120) r.voice(0, kVoiceFree);
            if (b == 200) r.settings(4.0f, 0.0f);
            r.block(selector, "block " + std::to_string(b));
        }
    }
}

// Dropping every output silences the blocks; taken again, they must be filled again, even with
// the value they held before the silence.
TEST(RestingVoices, LfoRefillsBlocksThatWereSilenced) {
    LfoRig r;
    r.settings(1e-4f, 0.0f);  // the held value stays for the whole test
    const int32_t selector = LfoModule::kPortSampleHold;
    r.lfo.getOutput(selector, 0);
    r.voice(0, kVoiceSounding);
    for (int b = 0; b < 10; ++b) r.lfo.process();
    const float held = r.lfo.port(selector, 0)->data[0];
    ASSERT_NE(held, 0.0f);
    r.lfo.releaseOutput(selector, 0);
    r.lfo.process();
    ASSERT_EQ(r.lfo.port(selector, 0)->data[0], 0.0f) << "the dropped output was not silenced";
    r.lfo.getOutput(selector, 0);
    for (int b = 0; b < 3; ++b) {
        r.lfo.process();
        for (int i = -kHistoryLength; i < kBlockSize; ++i)
            if (b > 0 || i >= 0) {
                ASSERT_EQ(r.lfo.port(selector, 0)->data[i], held) << "block " << b << ", " << i;
            }
    }
}

}  // namespace
}  // namespace ostinar
