// The oscillator module measured on its output ports: pitch of a keyboard-driven voice at the
// engine's rates, every port readable with its history, hard sync through a cable, fixed pitch
// across voice-count changes, the ports that keep a voice running, range fades, voice reset and
// hostile settings.
#include "engine/modules/oscillator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "tests/engine/dsp/oscillator_expectations.h"
#include "tests/engine/dsp/spectrum.h"
#include "tools/engine-smoke/test_patch.h"

namespace ostinar {
namespace {

using test::crossingFrequency;
using test::jitterBias;
using test::noteHz;
using test::toneAmplitude;

constexpr int32_t kSaw = OscillatorModule::kPortSaw, kSquare = OscillatorModule::kPortSquare,
                  kTriangle = OscillatorModule::kPortTriangle, kSine = OscillatorModule::kPortSine,
                  kSync = OscillatorModule::kPortSync, kGate = OscillatorModule::kPortCycleGate;
constexpr int32_t kAllPorts[6] = {kSaw, kSquare, kTriangle, kSine, kSync, kGate};

// OutputJackId / InputJackId of oscillator n (1..9).
constexpr int32_t sawJack(int n) { return 5 * (n - 1); }
constexpr int32_t syncJack(int n) { return 5 * (n - 1) + 4; }
constexpr int32_t fmInput(int n, int k) { return 8 * (n - 1) + k - 1; }
constexpr int32_t syncInput(int n) { return 8 * (n - 1) + 7; }

// Sends the per-block controls of one voice as the render does (local code 3).
void play(OscillatorModule& m, OscillatorSettings& s, int32_t v, float hz, float width = 0.0f,
          int32_t syncMode = 0, int32_t state = kVoiceSounding) {
    s.voice = v;
    s.frequency = hz;
    s.pulseWidth = width;
    s.voiceState = state;
    s.slowOutputs = 0;
    s.syncMode = syncMode;
    m.handleMessage(s, kOscillatorCodeVoice);
}

void send(OscillatorModule& m, OscillatorSettings& s, int32_t code) { m.handleMessage(s, code); }

// Stand-alone oscillators prepared as the engine prepares them (init at 44100 Hz, then the rate),
// without shared tables so each builds its own; drift off unless a test turns it on.
struct Oscillators {
    OscillatorSettings s;
    std::vector<std::unique_ptr<OscillatorModule>> m;

    Oscillators(int count, float rate, int32_t voices) {
        s.voiceCount = voices;
        for (int i = 0; i < count; ++i) {
            m.push_back(std::make_unique<OscillatorModule>());
            EXPECT_EQ(m.back()->init(s, 2, 44100, i + 1), 0);
            if (rate != 44100.0f) m.back()->setSampleRate(rate);
            s.voiceCount = voices;
            send(*m.back(), s, kOscillatorCodeVoiceCount);
            s.driftRate = 2e-6f;
            s.driftAmount = 0.0f;
            send(*m.back(), s, kOscillatorCodeDrift);
        }
    }
    OscillatorModule& operator[](int i) { return *m[size_t(i)]; }
};

// Renders `blocks` blocks of one module and collects one port of one voice.
std::vector<float> record(OscillatorModule& m, int32_t port, int32_t v, int blocks) {
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b) {
        m.process();
        const float* d = m.port(port, v).data;
        out.insert(out.end(), d, d + kBlockSize);
    }
    return out;
}

TEST(OscillatorModule, KeyboardPitchIsAccurateAtEveryRate) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        for (int note : {28, 45, 57, 69, 81, 93, 105}) {
            // Two voices at once, a fifth apart, so each reads only its own pitch.
            Oscillators osc(1, rate, 2);
            const double hz[2] = {noteHz(note), noteHz(note + 7)};
            for (int v = 0; v < 2; ++v) {
                osc[0].getOutput(kSaw, v);
                play(osc[0], osc.s, v, float(hz[v]));
            }
            const int blocks = int(rate * std::max(1.0, 60.0 / hz[0])) / kBlockSize;
            std::vector<float> saw[2];
            for (int b = 0; b < blocks; ++b) {
                osc[0].process();
                for (int v = 0; v < 2; ++v) {
                    const float* d = osc[0].port(kSaw, v).data;
                    saw[v].insert(saw[v].end(), d, d + kBlockSize);
                }
            }
            for (int v = 0; v < 2; ++v) {
                const double measured = crossingFrequency(saw[v], rate, 200, saw[v].size() - 200);
                SCOPED_TRACE(testing::Message() << rate << " Hz, " << hz[v] << " Hz");
                EXPECT_GT(measured, hz[v] * (1.0 - 2e-4));
                EXPECT_LT(measured, hz[v] / (1.0 - jitterBias(hz[v])) * (1.0 + 2e-4));
            }
        }
    }
}

// Through the whole engine: notes played on the fixed test patch (oscillator 1 following the
// keyboard, one semitone per note from middle C at 261.62 Hz) come out at their pitch.
TEST(OscillatorModule, NotesThroughTheEngineSoundAtTheirPitch) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        for (int note : {36, 60, 69, 84, 96}) {
            test::EngineFixture rig(rate);
            smoke::buildTestPatch(rig.engine(), rig.message());
            smoke::playNote(rig.engine(), rig.message(), note, 100, true);
            const double hz = 261.62 * std::pow(2.0, (note - 60) / 12.0);
            rig.pullFrames(int32_t(rate * std::max(1.0, 40.0 / hz)));
            const std::vector<float>& out = rig.left();
            const size_t skip = size_t(rate / 10);
            const double measured = crossingFrequency(out, rate, skip, out.size() - skip);
            SCOPED_TRACE(testing::Message() << rate << " Hz, note " << note);
            EXPECT_GT(measured, hz * (1.0 - 2e-4));
            EXPECT_LT(measured, hz / (1.0 - jitterBias(hz)) * (1.0 + 2e-4));
        }
    }
}

// Every running oscillator that follows the keyboard gives the sounding voice middle C times the
// voice's follower ratio, its own sequencer row, bend, tune and amount, the voice's detune and the
// master tune; one that does not follow it keeps its fixed pitch on voice 0.
TEST(OscillatorModule, EachOscillatorTakesItsOwnFactorsOfTheKeyboardPitch) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    smoke::buildTestPatch(e, rig.message());
    // Oscillators 3, 4, 6 and 9 run too, feeding oscillator 2, which does not run.
    for (const auto& [from, input] : {std::pair{3, 1}, {4, 2}, {6, 4}, {9, 5}})
        rig.connect(sawJack(from), fmInput(2, input));
    for (int i = 0; i < kOscillatorCount; ++i) {
        e.oscBendFactor[i] = 1.0f + 0.01f * float(i);
        e.oscTuneRatio[i] = 1.5f - 0.03f * float(i);
        e.oscAmount[i] = 0.75f + 0.05f * float(i);
        e.oscSequencerChoice[i] = i % 5;
        e.oscKeyboardChoice[i] = 1;
        e.oscKeyboardFollow[i] = i == 3 ? 0 : 1;
    }
    e.masterTune = 1.01f;
    smoke::playNote(e, rig.message(), 67, 100, true);
    rig.pullFrames(kBlockSize);
    int32_t v = 0;
    while (v < kVoiceSlots && e.voiceState[v] != kVoiceSounding) ++v;
    ASSERT_LT(v, kVoiceSlots);
    for (int i : {0, 2, 5, 8}) {
        const double expected = double(e.middleC) * e.followerRatio(1, v) *
                                e.sequencer.rowRatio(e.oscSequencerChoice[i]) * e.oscBendFactor[i] *
                                e.oscTuneRatio[i] * e.oscAmount[i] * e.voiceDetune[v] * e.masterTune;
        EXPECT_NEAR(e.oscillators[i].core().voice(v).baseFrequency, expected, expected * 1e-4)
            << "oscillator " << i;
    }
    const double fixed = 500.0 * e.oscBendFactor[3] * e.oscTuneRatio[3] * e.oscAmount[3] * e.masterTune;
    EXPECT_NEAR(e.oscillators[3].core().voice(0).baseFrequency, fixed, fixed * 1e-4);
}

// The engine takes its block and history lengths from oscillator 1.
TEST(OscillatorModule, EngineBlockAndHistoryComeFromTheOscillator) {
    test::EngineFixture rig;
    ASSERT_TRUE(rig.prepared());
    EXPECT_EQ(rig->blockSize, rig->oscillators[0].blockSize());
    EXPECT_EQ(rig->historyLength, rig->oscillators[0].historyLength());
    EXPECT_EQ(rig->blockSize, 44);
    EXPECT_EQ(rig->historyLength, 9);
}

// Every port of a running voice: the signals at their levels and pitch with the previous block's
// tail as history, the cycle positions with frequency and period, and a gate per pulse.
TEST(OscillatorModule, EveryPortOfARunningVoiceIsReadable) {
    const float hz = 100.0f, width = 0.25f;
    Oscillators osc(1, 44100.0f, 1);
    for (int32_t p : kAllPorts) osc[0].getOutput(p, 0);
    play(osc[0], osc.s, 0, hz, width);

    std::vector<float> signal[4];
    std::vector<int64_t> positions;
    std::vector<int32_t> gates;
    float previousSaw[kBlockSize] = {};
    const int32_t h = osc[0].historyLength();
    for (int b = 0; b < 400; ++b) {
        osc[0].process();
        for (int k = 0; k < 4; ++k) {
            const float* d = osc[0].port(kAllPorts[k], 0).data;
            signal[k].insert(signal[k].end(), d, d + kBlockSize);
        }
        const float* saw = osc[0].port(kSaw, 0).data;
        if (b > 0) {
            for (int i = 0; i < h; ++i) ASSERT_EQ(saw[i - h], previousSaw[kBlockSize - h + i]) << b;
        }
        std::copy(saw, saw + kBlockSize, previousSaw);
        const int64_t* pos = osc[0].port(kSync, 0).cyclePositions();
        ASSERT_NE(pos, nullptr);
        positions.insert(positions.end(), pos, pos + kBlockSize);
        gates.push_back(osc[0].port(kGate, 0).gateRecord()->gate);
    }
    const size_t skip = 4400, n = signal[0].size() - skip;
    // Ramp, pulse and triangle at the note's pitch; the sine a pure full-scale tone.
    for (int k : {0, 1, 2}) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(crossingFrequency(signal[k], 44100.0, skip, n), hz, hz * 3e-3);
        EXPECT_LT(test::peak(std::span(signal[k]).subspan(skip)), 1.5);
    }
    EXPECT_NEAR(toneAmplitude(signal[3], hz, 44100.0, skip, n), 1.0, 0.01);
    EXPECT_LT(toneAmplitude(signal[3], 2 * hz, 44100.0, skip, n), 1e-3);
    // Pulse: high for `width` of the cycle.
    const auto high =
        std::count_if(signal[1].begin() + long(skip), signal[1].end(), [](float x) { return x > 0; });
    EXPECT_NEAR(double(high) / double(n), width, 0.01);
    // Cycle positions run over one cycle of ticks (edge jitter lets them overshoot a little).
    const double cycleTicks = 44100.0 * osc[0].core().stepTable().oversampling / hz;
    const auto [lowest, highest] = std::minmax_element(positions.begin() + long(skip), positions.end());
    EXPECT_GT(double(*lowest), -0.01 * cycleTicks);
    EXPECT_LT(double(*lowest), 0.01 * cycleTicks);
    EXPECT_GT(double(*highest), 0.99 * cycleTicks);
    EXPECT_LT(double(*highest), 1.01 * cycleTicks);
    EXPECT_FLOAT_EQ(osc[0].port(kSync, 0).param1, hz);
    EXPECT_FLOAT_EQ(osc[0].port(kSync, 0).param2, 1.0f / hz);
    // A 441-sample cycle spans ten blocks: some hold part of the high quarter, the others none.
    const auto open = std::count(gates.begin() + 100, gates.end(), 1);
    EXPECT_GT(open, 300 * 0.25);
    EXPECT_LT(open, 300 * 0.5);
}

TEST(OscillatorModule, CycleGateStaysShutUnderAudioRateFm) {
    Oscillators osc(2, 44100.0f, 1);
    osc[1].getOutput(kSaw, 0);  // audio-rate FM source held at 0: the pitch does not change
    osc[0].getOutput(kGate, 0);
    osc[0].bindInput(OscillatorModule::kFirstInputSlot, &osc[1].port(kSaw, 0), 0);
    play(osc[0], osc.s, 0, 200.0f, 0.5f);
    int open = 0;
    for (int b = 0; b < 200; ++b) {
        osc[0].process();
        open += osc[0].port(kGate, 0).gateRecord()->gate;
    }
    EXPECT_EQ(open, 0);
}

// A slave whose sync input is cabled to a master's cycle positions takes the master's period;
// any other output plugged into the sync input leaves it unbound.
TEST(OscillatorModule, SyncThroughACableTakesTheMastersPeriod) {
    for (int32_t mode : {0, 1}) {
        test::EngineFixture rig;
        SynthEngine& e = rig.engine();
        rig.connect(syncJack(1), syncInput(2));
        rig.connect(sawJack(2), fmInput(3, 1));  // something takes the slave's ramp
        ASSERT_NE(e.oscillators[1].input(OscillatorModule::kSyncSlot, 0), nullptr);
        OscillatorSettings& s = e.oscillatorSettings;
        s.driftAmount = 0.0f;
        for (int i : {0, 1}) send(e.oscillators[i], s, kOscillatorCodeDrift);
        play(e.oscillators[0], s, 0, 1600.0f);
        play(e.oscillators[1], s, 0, 1100.0f, 0.0f, mode);
        std::vector<float> slave;
        for (int b = 0; b < 1000; ++b) {
            e.oscillators[0].process();
            e.oscillators[1].process();
            const float* d = e.oscillators[1].port(kSaw, 0).data;
            slave.insert(slave.end(), d, d + kBlockSize);
        }
        const double expected = mode == 1 ? 1600.0 : 1100.0;
        EXPECT_NEAR(crossingFrequency(slave, 44100.0, 4400, slave.size() - 4400), expected, expected * 1e-3)
            << "sync mode " << mode;
    }
    test::EngineFixture rig;
    rig.connect(sawJack(1), syncInput(2));
    EXPECT_EQ(rig->oscillators[1].input(OscillatorModule::kSyncSlot, 0), nullptr);
}

// A slave sizes its sync window from the master's period on the cycle-position port, so that
// period must follow the frequency at once, also while a change waits for the master's next edge
// (audio-rate FM changes the pitch at every sample, up to the block's last).
TEST(OscillatorModule, CyclePositionPortCarriesTheCurrentFrequencyAndItsInverse) {
    Oscillators osc(2, 44100.0f, 1);
    osc[1].getOutput(kSaw, 0);
    osc[0].getOutput(kSync, 0);
    osc[0].bindInput(OscillatorModule::kFirstInputSlot, &osc[1].port(kSaw, 0), 0);
    play(osc[1], osc.s, 0, 37.0f);
    play(osc[0], osc.s, 0, 2000.0f);
    // The modulator's ramp spans -0.5..0.5 plus its steps' overshoot: 16^x keeps the pitch
    // within about two and a half octaves either way.
    float lowest = 1e9f, highest = 0.0f;
    for (int b = 0; b < 400; ++b) {
        osc[1].process();
        osc[0].process();
        const SignalPort& p = osc[0].port(kSync, 0);
        ASSERT_GE(p.param1, 2000.0f / 6.0f) << "block " << b;
        ASSERT_LE(p.param1, 2000.0f * 6.0f) << "block " << b;
        ASSERT_FLOAT_EQ(p.param2, 1.0f / p.param1) << "block " << b;
        lowest = std::min(lowest, p.param1);
        highest = std::max(highest, p.param1);
    }
    EXPECT_GT(highest / lowest, 8.0f);  // the sweep covered most of the four octaves
}

// Each FM input on its own, from a steady source read at control rate and at audio rate: an
// exponential input x moves the pitch by 16^x, the linear one adds x times 10 kHz, and once the
// cable is pulled the voice is back at its own pitch exactly.
TEST(OscillatorModule, EachFmInputMovesThePitchAndLetsGoWhenUnplugged) {
    constexpr float kBaseHz = 220.0f;
    struct Case {
        int input;  // FM 1..5
        float value;
        float expectedHz;
    };
    const Case cases[] = {{1, 0.25f, 2.0f * kBaseHz},
                          {2, -0.25f, 0.5f * kBaseHz},
                          {3, 0.01f, kBaseHz + 100.0f},
                          {4, 0.5f, 4.0f * kBaseHz},
                          {5, -0.5f, 0.25f * kBaseHz}};
    for (const Case& c : cases)
        for (const int32_t controlRate : {1, 0}) {
            Oscillators osc(1, 44100.0f, 1);
            osc[0].getOutput(kSaw, 0);
            play(osc[0], osc.s, 0, kBaseHz);
            std::vector<float> samples(kBufferLength, c.value);
            SignalPort source;
            source.data = samples.data() + kHistoryLength;
            source.historyLength = kHistoryLength;
            source.blockLength = kBlockSize;
            source.controlRate = controlRate;
            const int32_t slot = OscillatorModule::kFirstInputSlot + c.input - 1;
            osc[0].bindInput(slot, &source, 0);
            for (int b = 0; b < 4; ++b) osc[0].process();
            EXPECT_NEAR(osc[0].core().voice(0).frequency, c.expectedHz, c.expectedHz * 1e-4f)
                << "FM " << c.input << (controlRate ? " at control rate" : " at audio rate");
            osc[0].clearInput(slot, 0);
            for (int b = 0; b < 4; ++b) osc[0].process();
            EXPECT_EQ(osc[0].core().voice(0).frequency, kBaseHz)
                << "FM " << c.input << (controlRate ? " at control rate" : " at audio rate") << ", unplugged";
        }
}

// Inputs plugged and pulled one after the other, the exponential ones summed whichever of them is
// plugged first and whichever goes first: the pitch follows the inputs plugged at every step, at
// control rate, at audio rate, and with one audio-rate input among control-rate ones.
TEST(OscillatorModule, FmInputsPluggedTogetherSumWhicheverComeAndGo) {
    constexpr float kBaseHz = 220.0f;
    // FM 1..5: three exponential inputs, the linear one, one more exponential input.
    const float values[5] = {0.0625f, 0.25f, 0.01f, 0.125f, -0.5f};
    const auto hzOf = [&](unsigned plugged) {
        float exponent = 0.0f;
        for (int k : {0, 1, 3, 4})
            if (plugged & (1u << k)) exponent += values[k];
        return kBaseHz * std::pow(16.0f, exponent) + (plugged & 4u ? values[2] * 10000.0f : 0.0f);
    };
    // Each step plugs (+) or pulls (-) FM input k (1..5).
    const int steps[] = {+2, +4, +5, -2, +1, +3, -4, -1, -5, +2, -3, -2};
    for (const int audioRateInput : {0, 1, 2, 4}) {  // 0: every input at control rate
        Oscillators osc(1, 44100.0f, 1);
        osc[0].getOutput(kSaw, 0);
        play(osc[0], osc.s, 0, kBaseHz);
        std::vector<std::vector<float>> samples;
        SignalPort sources[5];
        for (int k = 0; k < 5; ++k) {
            samples.emplace_back(kBufferLength, values[k]);
            sources[k].data = samples.back().data() + kHistoryLength;
            sources[k].historyLength = kHistoryLength;
            sources[k].blockLength = kBlockSize;
            sources[k].controlRate = audioRateInput == 0 || k + 1 != audioRateInput ? 1 : 0;
        }
        unsigned plugged = 0;
        for (const int step : steps) {
            const int k = std::abs(step) - 1;
            const int32_t slot = OscillatorModule::kFirstInputSlot + k;
            if (step > 0) {
                osc[0].bindInput(slot, &sources[k], 0);
                plugged |= 1u << k;
            } else {
                osc[0].clearInput(slot, 0);
                plugged &= ~(1u << k);
            }
            for (int b = 0; b < 4; ++b) osc[0].process();
            const float expected = hzOf(plugged);
            EXPECT_NEAR(osc[0].core().voice(0).frequency, expected, expected * 1e-4f)
                << "audio-rate input " << audioRateInput << ", step " << step;
        }
        EXPECT_EQ(osc[0].core().voice(0).frequency, kBaseHz) << audioRateInput;
    }
}

// The signal ports carry the rate the voice's controls ask for, each time it changes, for the
// voice addressed (held within the count) and no other, and again after a new init.
TEST(OscillatorModule, SignalPortsFollowTheRateOfEveryVoiceMessage) {
    const int32_t kSignalPorts[4] = {kSaw, kSquare, kTriangle, kSine};
    Oscillators osc(1, 44100.0f, 4);
    const auto expectRates = [&](const int32_t(&rates)[4], const std::string& where) {
        for (int v = 0; v < 4; ++v)
            for (int32_t port : kSignalPorts)
                EXPECT_EQ(osc[0].port(port, v).controlRate, rates[v])
                    << where << " voice " << v << " port " << port;
    };
    struct Step {
        int32_t voice;
        int32_t slowOutputs;
        int32_t rates[4];  // every voice's port rate after the message
    };
    const Step steps[] = {{1, 1, {0, 1, 0, 0}}, {1, 1, {0, 1, 0, 0}}, {2, 7, {0, 1, 0, 0}},
                          {9, 1, {0, 1, 0, 1}}, {1, 0, {0, 0, 0, 1}}, {0, 1, {1, 0, 0, 1}}};
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {  // a new init sets every port up afresh
            ASSERT_EQ(osc[0].init(osc.s, 2, 44100, 1), 0);
            osc.s.voiceCount = 4;
            send(osc[0], osc.s, kOscillatorCodeVoiceCount);
            expectRates({0, 0, 0, 0}, "after init");
        }
        for (const Step& step : steps) {
            osc.s.voice = step.voice;
            osc.s.frequency = 220.0f;
            osc.s.voiceState = kVoiceSounding;
            osc.s.slowOutputs = step.slowOutputs;
            send(osc[0], osc.s, kOscillatorCodeVoice);
            expectRates(step.rates, "round " + std::to_string(round) + " voice " +
                                        std::to_string(step.voice) + " slow " +
                                        std::to_string(step.slowOutputs));
        }
    }
}

// Fixed pitch marks every voice slot's ports as shared, so consumers of voices added by a later
// voice-count change read voice 0 too; only voice 0 runs.
TEST(OscillatorModule, FixedPitchReachesVoicesAddedLater) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    rig.connect(sawJack(1), fmInput(2, 1));
    OscillatorModule& osc = e.oscillators[0];
    OscillatorSettings& s = e.oscillatorSettings;
    s.voiceCount = 2;
    send(osc, s, kOscillatorCodeVoiceCount);
    s.fixedPitch = 1;
    send(osc, s, kOscillatorCodeFixedPitch);
    s.voiceCount = 8;
    send(osc, s, kOscillatorCodeVoiceCount);
    for (int v = 0; v < kVoiceSlots; ++v) {
        const SignalPort* seen = e.oscillators[1].input(OscillatorModule::kFirstInputSlot, v);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->shared, 1) << "voice " << v;
    }
    play(osc, s, 0, 300.0f);
    for (int v = 1; v < 8; ++v) EXPECT_EQ(osc.voiceState(v), kVoiceFree);
    const std::vector<float> voice0 = record(osc, kSaw, 0, 50);
    EXPECT_GT(test::rms(voice0), 0.1);
    for (int v = 1; v < 8; ++v) EXPECT_EQ(osc.core().voice(v).hasRun, 0) << v;

    s.fixedPitch = 0;
    send(osc, s, kOscillatorCodeFixedPitch);
    for (int v = 0; v < kVoiceSlots; ++v)
        EXPECT_EQ(e.oscillators[1].input(OscillatorModule::kFirstInputSlot, v)->shared, 0) << v;
}

// A voice that stops sounding is reset once: its ports fall silent and it starts afresh.
TEST(OscillatorModule, SilencedVoiceAndReleasedModuleClearTheirPorts) {
    Oscillators osc(1, 44100.0f, 2);
    for (int32_t p : kAllPorts)
        for (int v : {0, 1}) osc[0].getOutput(p, v);
    play(osc[0], osc.s, 0, 220.0f, 0.3f);
    play(osc[0], osc.s, 1, 330.0f, 0.3f);
    record(osc[0], kSaw, 0, 20);
    play(osc[0], osc.s, 1, 330.0f, 0.3f, 0, kVoiceFree);
    osc[0].process();
    const auto silent = [&](int v) {
        const int32_t h = osc[0].historyLength();
        for (int32_t p : {kSaw, kSquare, kTriangle, kSine})
            for (int i = -h; i < kBlockSize; ++i)
                if (osc[0].port(p, v).data[i] != 0.0f) return false;
        for (int i = -h; i < kBlockSize; ++i)
            if (osc[0].port(kSync, v).cyclePositions()[i] != kNoCyclePosition) return false;
        return osc[0].port(kGate, v).gateRecord()->gate == 0;
    };
    EXPECT_TRUE(silent(1));
    EXPECT_EQ(osc[0].core().voice(1).hasRun, 0);
    EXPECT_FALSE(silent(0));

    for (int32_t p : kAllPorts)
        for (int v : {0, 1}) osc[0].releaseOutput(p, v);
    EXPECT_EQ(osc[0].isActive(), 0);
    osc[0].process();
    EXPECT_TRUE(silent(0));
}

// A sounding voice runs while any one of its ports is taken, whichever it is, and goes back to
// its reset state when the cable goes; a voice whose ports nobody takes does not run at all.
TEST(OscillatorModule, AVoiceRunsWhileAnyOneOfItsPortsIsTaken) {
    for (int32_t p : kAllPorts) {
        SCOPED_TRACE(p);
        Oscillators osc(1, 44100.0f, 3);
        // Voice 2 keeps a cable in so that the module stays active throughout.
        osc[0].getOutput(kSaw, 2);
        osc[0].getOutput(p, 0);
        for (int v : {0, 1, 2}) play(osc[0], osc.s, v, 220.0f + 110.0f * float(v), 0.3f);
        osc[0].process();
        EXPECT_EQ(osc[0].core().voice(0).hasRun, 1);
        EXPECT_EQ(osc[0].core().voice(1).hasRun, 0);
        EXPECT_EQ(osc[0].core().voice(2).hasRun, 1);

        osc[0].releaseOutput(p, 0);
        osc[0].process();
        EXPECT_EQ(osc[0].core().voice(0).hasRun, 0);
        EXPECT_EQ(osc[0].core().voice(2).hasRun, 1);

        osc[0].getOutput(p, 0);
        osc[0].process();
        EXPECT_EQ(osc[0].core().voice(0).hasRun, 1);
    }
}

// A range change fades the triangle in from silence; sending the same range again does not.
// Two oscillators of the same number run in step, so the one told of a change can be compared
// sample by sample with the one told nothing new.
TEST(OscillatorModule, RangeChangeFadesTheTriangleIn) {
    for (int32_t lo : {1, 0}) {
        SCOPED_TRACE(lo);
        Oscillators osc(2, 44100.0f, 1);
        OscillatorModule& changed = osc[0];
        OscillatorModule& same = *osc.m.emplace_back(std::make_unique<OscillatorModule>());
        ASSERT_EQ(same.init(osc.s, 2, 44100, 1), 0);
        send(same, osc.s, kOscillatorCodeVoiceCount);
        send(same, osc.s, kOscillatorCodeDrift);
        for (OscillatorModule* m : {&changed, &same}) {
            m->getOutput(kTriangle, 0);
            osc.s.loRange = lo;
            send(*m, osc.s, kOscillatorCodeRange);
            play(*m, osc.s, 0, 440.0f, 0.3f);
            record(*m, kTriangle, 0, 100);
        }
        // There and back again: the range ends where it was, but it changed.
        for (int32_t value : {1 - lo, lo}) {
            osc.s.loRange = value;
            send(changed, osc.s, kOscillatorCodeRange);
        }
        send(same, osc.s, kOscillatorCodeRange);
        const std::vector<float> a = record(changed, kTriangle, 0, 40), b = record(same, kTriangle, 0, 40);
        const std::vector<float> later(b.begin() + 20 * kBlockSize, b.end());
        const double level = test::peak(later);
        ASSERT_GT(level, 0.05);
        if (lo == 1) {
            // The lines scaled by a 2 ms one-pole rising from 0.
            const double c = 1.0 - std::exp(-1.0 / (44.1 * 2.0));
            for (size_t i = 0; i < 400; ++i)
                ASSERT_NEAR(a[i], b[i] * (1.0 - std::pow(1.0 - c, double(i))), 1e-3 * level) << i;
        } else {
            // The integrated pulse: its first samples lag behind, then the two meet again.
            double early = 0;
            for (size_t i = 0; i < 40; ++i) early = std::max(early, std::fabs(double(a[i]) - b[i]));
            EXPECT_GT(early, 1e-3 * level);
            EXPECT_TRUE(test::allFinite(a));
        }
        // Telling the unchanged oscillator its range again changed nothing: it matches a third,
        // fresh one of the same number rendered without that message.
        Oscillators fresh(1, 44100.0f, 1);
        fresh[0].getOutput(kTriangle, 0);
        fresh.s.loRange = lo;
        send(fresh[0], fresh.s, kOscillatorCodeRange);
        play(fresh[0], fresh.s, 0, 440.0f, 0.3f);
        record(fresh[0], kTriangle, 0, 100);
        EXPECT_EQ(record(fresh[0], kTriangle, 0, 40), b);
    }
}

TEST(OscillatorModule, VoiceCountsFromInitAndFromTheVoiceCountCode) {
    OscillatorSettings s;
    s.voiceCount = 32;
    OscillatorModule osc;
    ASSERT_EQ(osc.init(s, 2, 44100, 1), 0);
    EXPECT_EQ(osc.voiceCount(), 31);
    send(osc, s, kOscillatorCodeVoiceCount);
    EXPECT_EQ(osc.voiceCount(), 32);
}

// Settings and inputs no patch should hold, cycled over many blocks with every port taken and a
// sync cable between the two: the outputs stay finite.
TEST(OscillatorModule, HostileSettingsKeepEveryOutputFinite) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, -1.0f, 1e5f, -1e5f, inf, -inf, nan, 1e-30f, 3.0f};
    const int32_t ints[] = {-5, 0, 1, 2, 3, 40, 1 << 30};
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, 8), pickInt(0, 6);
    std::vector<float> fmBuffer(kSilentHistory + kBlockSize);
    SignalPort fm;
    fm.data = fmBuffer.data() + kSilentHistory;
    fm.historyLength = kHistoryLength;
    fm.blockLength = kBlockSize;
    for (float rate : {44100.0f, 96000.0f}) {
        Oscillators osc(2, rate, 4);
        for (int i : {0, 1})
            for (int32_t p : kAllPorts)
                for (int v = 0; v < kVoiceSlots; ++v) osc[i].getOutput(p, v);
        for (int v = 0; v < kVoiceSlots; ++v) {
            osc[1].bindInput(OscillatorModule::kSyncSlot, &osc[0].port(kSync, v), v);
            for (int32_t slot = 9; slot <= 15; ++slot) osc[1].bindInput(slot, &fm, v);
        }
        OscillatorSettings& s = osc.s;
        for (int b = 0; b < 600; ++b) {
            const float x = values[pick(random)];
            std::fill(fmBuffer.begin(), fmBuffer.end(), values[pick(random)]);
            fm.controlRate = b % 2;
            s.amount1 = s.amount2 = s.amount3 = s.amount4 = s.amount5 = x;
            s.driftRate = values[pick(random)];
            s.driftAmount = values[pick(random)];
            s.loRange = ints[pickInt(random)];
            s.fixedPitch = ints[pickInt(random)];
            s.voiceCount = ints[pickInt(random)];
            s.slowOutputs = ints[pickInt(random)];
            for (int i : {0, 1}) {
                for (int32_t code : {kOscillatorCodeRange, kOscillatorCodeDrift, kOscillatorCodeFmAmounts,
                                     kOscillatorCodePwmAmounts})
                    send(osc[i], s, code);
                if (b % 50 == 0) send(osc[i], s, kOscillatorCodeFixedPitch);
                if (b % 70 == 0) send(osc[i], s, kOscillatorCodeVoiceCount);
                send(osc[i], s, b % 3 == 0 ? kOscillatorCodeEveryVoice : kOscillatorCodeSoundingVoices);
                for (int v = -1; v < 6; ++v)
                    play(osc[i], s, v, values[pick(random)], values[pick(random)], ints[pickInt(random)],
                         b % 5 ? kVoiceSounding : ints[pickInt(random)]);
                osc[i].process();
                for (int v = 0; v < kVoiceSlots; ++v)
                    for (int32_t p : {kSaw, kSquare, kTriangle, kSine})
                        ASSERT_TRUE(test::allFinite(
                            std::span(osc[i].port(p, v).data - kHistoryLength, kBufferLength)))
                            << "rate " << rate << " block " << b << " osc " << i << " voice " << v;
            }
        }
    }
}

}  // namespace
}  // namespace ostinar
