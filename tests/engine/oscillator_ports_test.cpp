// The oscillator module's ring-fed ports (ramp, pulse, sine) against a bare core driven as the
// module drives it: every block the core renders shows in the port with the tail of the block the
// port showed before it as history, through ring wraps at every rate, and a port that shows no new
// block (its cable gone, its voice out of the count or silenced) keeps showing what it showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/dsp/oscillator_core.h"
#include "engine/modules/oscillator.h"
#include "tests/engine/dsp/oscillator_expectations.h"

namespace ostinar {
namespace {

constexpr int kVoices = 2;
constexpr int kBlocks = 160;
constexpr int kChangeFrom = 50;  // the first block of the scenario's change
constexpr float kHz[kVoices] = {220.0f, 3150.0f};
constexpr float kWidth = 0.3f;

struct RingPort {
    int32_t port;
    OscillatorRing ring;
};
constexpr RingPort kRingPorts[] = {{OscillatorModule::kPortSaw, OscillatorRing::Ramp},
                                   {OscillatorModule::kPortSquare, OscillatorRing::Pulse},
                                   {OscillatorModule::kPortSine, OscillatorRing::Sine}};
constexpr int kPorts = 3;

enum class Change { None, SawCableOut, VoiceOutOfCount, VoiceSilenced };

struct Scenario {
    Change change;
    int blocks;  // how long the change lasts
    float rate;
};

// What the module is told, block by block: whether voice v takes port k, whether it is counted
// and whether it sounds.
struct Plan {
    Change change;
    int blocks;
    bool during(int b) const { return b >= kChangeFrom && b < kChangeFrom + blocks; }
    bool taken(int b, int v, int k) const {
        return !(change == Change::SawCableOut && during(b) && v == 0 && k == 0);
    }
    int count(int b) const { return change == Change::VoiceOutOfCount && during(b) ? 1 : kVoices; }
    bool sounding(int b, int v) const { return !(change == Change::VoiceSilenced && during(b) && v == 1); }
};

// The core the module drives, driven here the same way, with the block it renders copied out.
struct TwinCore {
    OscillatorCore core;
    TwinCore(float rate) {
        const auto& t = test::oscillatorTables();
        EXPECT_EQ(core.init(1, 44100.0, t.sineTable(), t.exp16Table()), 0);
        if (rate != 44100.0f) core.setSampleRate(rate);
        core.setDrift(2e-6f, 0.0f);
    }
    // The block of each voice and port, or nothing where the voice does not render.
    void render(const Plan& plan, int b, std::vector<float> (&shown)[kVoices][kPorts],
                bool (&rendered)[kVoices]) {
        int voices[kVoices];
        OscillatorCoreInputs inputs[kVoices];
        OscillatorCoreOutputs outputs[kVoices];
        int n = 0;
        for (int v = 0; v < plan.count(b); ++v) {
            rendered[v] = plan.sounding(b, v);
            if (!rendered[v]) {
                if (core.voice(v).hasRun) core.resetVoice(v);
                continue;
            }
            core.setVoiceControls(v, kHz[v], kWidth, 0);
            OscillatorCoreOutputs& o = outputs[n];
            o.edges = true;
            o.triangle = false;
            o.positions = false;
            o.ramp = plan.taken(b, v, 0);
            o.pulse = true;
            o.sine = true;
            voices[n++] = v;
        }
        for (int v = plan.count(b); v < kVoices; ++v) rendered[v] = false;
        core.renderVoices(voices, n, inputs, outputs);
        for (int i = 0; i < n; ++i) {
            const int v = voices[i];
            for (int k = 0; k < kPorts; ++k) {
                shown[v][k].assign(kBlockSize, 0.0f);
                core.readBlock(v, kRingPorts[k].ring, shown[v][k].data());
            }
            core.clearBehind(v, OscillatorRing::Sine);
            core.finishVoiceBlock(v);
        }
        core.advanceBlock();
    }
};

// The port's history and block, as a consumer may read them.
std::vector<float> window(const OscillatorModule& m, int32_t port, int v) {
    const int h = m.historyLength();
    const float* d = m.port(port, v).data;
    return std::vector<float>(d - h, d + kBlockSize);
}

class OscillatorPorts : public ::testing::TestWithParam<Scenario> {};

TEST_P(OscillatorPorts, ShowTheCoresBlocksAfterTheTailOfWhatTheyShowedLast) {
    const Scenario& c = GetParam();
    const Plan plan{c.change, c.blocks};
    OscillatorSettings s;
    s.voiceCount = kVoices;
    s.sineTable = test::oscillatorTables().sineTable();
    s.exp16Table = test::oscillatorTables().exp16Table();
    OscillatorModule m;
    ASSERT_EQ(m.init(s, kOscillatorCodeInit, 44100, 1), 0);
    if (c.rate != 44100.0f) m.setSampleRate(c.rate);
    s.voiceCount = kVoices;
    m.handleMessage(s, kOscillatorCodeVoiceCount);
    s.driftRate = 2e-6f;
    s.driftAmount = 0.0f;
    m.handleMessage(s, kOscillatorCodeDrift);
    for (int v = 0; v < kVoices; ++v)
        for (const RingPort& p : kRingPorts) m.getOutput(p.port, v);
    TwinCore twin(c.rate);

    const int h = m.historyLength();
    // What each port showed last, history and block: what it must show until it shows a new block.
    std::vector<std::vector<float>> last(kVoices * kPorts, std::vector<float>(size_t(h + kBlockSize), 0.0f));
    int served = 0;
    for (int b = 0; b < kBlocks; ++b) {
        SCOPED_TRACE("block " + std::to_string(b));
        // The change starts and ends between blocks.
        for (int v = 0; v < kVoices; ++v)
            for (int k = 0; k < kPorts; ++k)
                if (plan.taken(b, v, k) != plan.taken(b - 1, v, k)) {
                    if (plan.taken(b, v, k))
                        m.getOutput(kRingPorts[k].port, v);
                    else
                        m.releaseOutput(kRingPorts[k].port, v);
                }
        if (plan.count(b) != plan.count(b - 1)) {
            s.voiceCount = plan.count(b);
            m.handleMessage(s, kOscillatorCodeVoiceCount);
        }
        for (int v = 0; v < kVoices; ++v) {
            s.voice = v;
            s.frequency = kHz[v];
            s.pulseWidth = kWidth;
            s.voiceState = plan.sounding(b, v) ? kVoiceSounding : kVoiceFree;
            s.slowOutputs = 0;
            s.syncMode = 0;
            if (v < plan.count(b)) m.handleMessage(s, kOscillatorCodeVoice);
        }
        for (int v = 0; v < kVoices; ++v)
            for (int k = 0; k < kPorts; ++k)
                ASSERT_EQ(window(m, kRingPorts[k].port, v), last[size_t(v * kPorts + k)])
                    << "before the block, voice " << v << " port " << k;

        std::vector<float> shown[kVoices][kPorts];
        bool rendered[kVoices];
        twin.render(plan, b, shown, rendered);
        m.process();

        for (int v = 0; v < kVoices; ++v)
            for (int k = 0; k < kPorts; ++k) {
                std::vector<float>& expected = last[size_t(v * kPorts + k)];
                if (!rendered[v] && plan.count(b) > v) {
                    // A silenced voice's ports are cleared.
                    std::fill(expected.begin(), expected.end(), 0.0f);
                } else if (rendered[v] && plan.taken(b, v, k)) {
                    std::copy(expected.end() - h, expected.end(), expected.begin());
                    std::copy(shown[v][k].begin(), shown[v][k].end(), expected.begin() + h);
                    ++served;
                }
                ASSERT_EQ(window(m, kRingPorts[k].port, v), expected) << "voice " << v << " port " << k;
            }
    }
    EXPECT_GT(served, kBlocks * kVoices * kPorts * 9 / 10);
    double energy = 0.0;
    for (const auto& w : last)
        for (float x : w) energy += double(x) * double(x);
    EXPECT_GT(energy, 1.0) << "the ports are silent";
}

// Every change for a block and for spells long enough that the ring turns over more than once,
// at a rate of each ring length.
std::vector<Scenario> scenarios() {
    std::vector<Scenario> all;
    for (float rate : {44100.0f, 96000.0f}) {
        all.push_back({Change::None, 0, rate});
        for (Change change : {Change::SawCableOut, Change::VoiceOutOfCount, Change::VoiceSilenced})
            for (int blocks : {1, 2, 5, 9, 13, 29}) all.push_back({change, blocks, rate});
    }
    return all;
}

std::string scenarioName(const Scenario& c) {
    const char* names[] = {"Steady", "SawCableOut", "VoiceOutOfCount", "VoiceSilenced"};
    return std::string(names[int(c.change)]) + "_" + std::to_string(c.blocks) + "_" +
           std::to_string(int(c.rate)) + "Hz";
}

INSTANTIATE_TEST_SUITE_P(Changes, OscillatorPorts, ::testing::ValuesIn(scenarios()),
                         [](const auto& info) { return scenarioName(info.param); });

}  // namespace
}  // namespace ostinar
