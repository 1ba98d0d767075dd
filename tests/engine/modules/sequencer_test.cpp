// The step sequencer inside the render, at 44.1 and 96 kHz: driven by commands and cables, read
// block by block from its shared ports (voice 0) and its current step, and heard as the pitch of
// an oscillator that follows one of its rows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/render_rig.h"
#include "tools/engine-smoke/test_patch.h"

namespace ostinar::test {
namespace {

constexpr int32_t kOutRow1 = 104;
constexpr int32_t kInFm = 154, kInNext = 157, kInRow3 = 160, kInSetStep6 = 166;
constexpr int32_t kOutKeyboardGate = 77;
// An input that only holds the cable: the noise low-pass runs only while its own output is taken.
constexpr int32_t kTaker = 148;
constexpr float kRates[] = {44100.0f, 96000.0f};

struct SeqSetting {
    float rateHz = 10.0f;
    int32_t tempoSync = 0;
    float tempo = 120.0f;
    int32_t tempoRatio = 1;
    float slewMs = 0.0f;  // all four outputs
    float gateMs = 0.0f;
    int32_t rowMode = 11;
    int32_t backAndForth = 0;
    float fmAmount = 0.0f;
};

struct StepSetting {
    float values[3] = {0.0f, 0.0f, 0.0f};
    int32_t length = 1;
    int32_t next = 0;
    int32_t tie = 0;
    int32_t repeat = 0;
};

struct SeqRig {
    EngineFixture rig;

    explicit SeqRig(float rate) : rig(rate) { rig.connect(kOutRow1, kTaker); }

    void set(const SeqSetting& s) {
        ModuleMessage& m = rig.message();
        m.rate = s.rateHz;
        m.tempoSync = s.tempoSync;
        m.tempo = s.tempo;
        m.tempoRatio1 = s.tempoRatio;
        m.seqSmoothing1 = m.seqSmoothing2 = m.seqSmoothing3 = m.seqSmoothing4 = s.slewMs;
        m.seqSustain = s.gateMs;
        m.seqOutput4Type = s.rowMode;
        m.seqProgression = s.backAndForth;
        m.modAmount1 = s.fmAmount;
        rig->dispatchWhileStopped(m, ModuleCode::SequencerSettings);
    }
    void setStep(int32_t index, const StepSetting& s) {
        ModuleMessage& m = rig.message();
        m.seqIndex = index;
        m.seqValue1 = s.values[0];
        m.seqValue2 = s.values[1];
        m.seqValue3 = s.values[2];
        m.seqWait = s.length;
        m.seqNext = s.next;
        m.seqTie = s.tie;
        m.seqRepeat = s.repeat;
        rig->dispatchWhileStopped(m, ModuleCode::SequencerStep);
    }
    // The panel's defaults: step k leads to k + 1, one tick each, row 1 holds k / 10.
    void defaultSteps() {
        for (int32_t k = 0; k < 8; ++k) setStep(k, {.values = {k / 10.0f, 0, 0}, .next = (k + 1) % 8});
    }
    void start() { rig->dispatchWhileStopped(rig.message(), ModuleCode::SequencerRun); }
    // One block with `left` pushed through the external left input (the FM source).
    void block(float left = 0.0f) { hostBlock(rig, left); }
    int32_t step() { return rig->getSequencerStep(); }
    float value(int32_t selector) { return rig->sequencer.port(selector, 0)->data[0]; }
    const GateRecord& trigger(int32_t selector) { return *rig->sequencer.port(selector, 0)->gateRecord(); }
    double blockMs() const { return 1000.0 * kBlockSize / rig.sampleRate(); }
    int32_t blocksFor(double ms) const { return static_cast<int32_t>(ms / blockMs()) + 1; }

    // Blocks (from now) at which the current step changes, over `blocks` blocks; with `stepsSeen`
    // the steps entered.
    std::vector<int32_t> entries(int32_t blocks, std::vector<int32_t>* stepsSeen = nullptr,
                                 float left = 0.0f) {
        std::vector<int32_t> at;
        int32_t last = step();
        for (int32_t b = 0; b < blocks; ++b) {
            block(left);
            const int32_t s = step();
            if (s != last) {
                at.push_back(b);
                if (stepsSeen) stepsSeen->push_back(s);
            }
            last = s;
        }
        return at;
    }
};

// A row output that holds its value is not written again once its buffer holds nothing else.
// Every block must still carry the previous block's tail as its history and one value throughout:
// the step's own while nothing glides, through gliding, holding, a stop, the cable pulled (its
// buffer silenced) and plugged again. No step holds 0, so a buffer left silenced shows.
TEST(Sequencer, EveryRowBlockCarriesTheLastTailAndOneValue) {
    SeqRig s(44100.0f);
    for (int32_t k = 0; k < 8; ++k) s.setStep(k, {.values = {(k + 1) / 10.0f, 0, 0}, .next = (k + 1) % 8});
    s.set({.rateHz = 20.0f, .slewMs = 0.0f});
    s.start();
    std::vector<float> last;
    for (int b = 0; b < 600; ++b) {
        if (b == 150) s.set({.rateHz = 20.0f, .slewMs = 30.0f});
        if (b == 280) s.set({.rateHz = 20.0f, .slewMs = 0.0f});
        if (b == 300) s.rig->dispatchWhileStopped(s.rig.message(), ModuleCode::SequencerStop);
        if (b == 400) s.rig.unplug(kTaker);
        if (b == 420) s.rig.connect(kOutRow1, kTaker);
        if (b == 450) s.set({.rateHz = 35.0f, .slewMs = 0.0f});
        if (b == 460) s.start();
        s.block();
        const SignalPort* port = s.rig->sequencer.port(SequencerModule::kPortRow1, 0);
        const int32_t history = port->historyLength;
        const float* buffer = port->data - history;
        const std::vector<float> now(buffer, buffer + history + kBlockSize);
        const bool plugged = b < 400 || b >= 420;
        if (!plugged) {
            last.clear();
            continue;
        }
        if (!last.empty()) {
            for (int32_t i = 0; i < history; ++i)
                ASSERT_EQ(now[size_t(i)], last[size_t(kBlockSize + i)]) << "block " << b << ", history " << i;
        }
        for (int32_t i = 1; i < kBlockSize; ++i)
            ASSERT_EQ(now[size_t(history + i)], now[size_t(history)]) << "block " << b << ", sample " << i;
        if (b < 150 || b > 280) {
            ASSERT_EQ(now[size_t(history)], (s.step() + 1) / 10.0f) << "block " << b;
        }
        last = now;
    }
}

TEST(Sequencer, StepsLastTheirTicksAtTheFreeOrTempoRate) {
    struct Case {
        const char* name;
        SeqSetting s;
        double tickHz;
        int32_t longStep;  // a step of three ticks, -1 for none
    };
    const Case cases[] = {
        {"free 10 Hz", {.rateHz = 10.0f}, 10.0, -1},
        {"free 3.3 Hz, step 3 of three ticks", {.rateHz = 3.3f}, 3.3, 2},
        {"tempo 120 x 2", {.rateHz = 9.0f, .tempoSync = 1, .tempo = 120.0f, .tempoRatio = 2}, 4.0, -1},
        {"tempo 120 / 4", {.rateHz = 9.0f, .tempoSync = 1, .tempo = 120.0f, .tempoRatio = -4}, 0.5, -1},
        {"tempo 90 x 3, step 8 of three ticks",
         {.rateHz = 9.0f, .tempoSync = 1, .tempo = 90.0f, .tempoRatio = 3},
         4.5,
         7},
    };
    for (const float rate : kRates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << rate << " Hz");
            SeqRig q(rate);
            q.defaultSteps();
            if (c.longStep >= 0)
                q.setStep(c.longStep, {.values = {0.5f, 0, 0}, .length = 3, .next = (c.longStep + 1) % 8});
            q.set(c.s);
            q.start();
            const double tickMs = 1000.0 / c.tickHz;
            std::vector<int32_t> steps;
            const std::vector<int32_t> at = q.entries(q.blocksFor(12.5 * tickMs), &steps);
            // Step 0 comes with the first block; entry i follows the ticks of the steps before it.
            ASSERT_GE(at.size(), 10u);
            EXPECT_EQ(at[0], 0);
            int32_t ticks = 0;
            for (std::size_t i = 0; i < at.size(); ++i) {
                EXPECT_EQ(steps[i], static_cast<int32_t>(i % 8)) << "entry " << i;
                EXPECT_NEAR(at[i] * q.blockMs(), ticks * tickMs, q.blockMs()) << "entry " << i;
                ticks += steps[i] == c.longStep ? 3 : 1;
            }
        }
    }
}

TEST(Sequencer, EachStepTriggerIsOnWhileItsStepIsCurrentAndRow1ShowsItsValue) {
    for (const float rate : kRates) {
        SeqRig q(rate);
        q.defaultSteps();
        q.set({.rateHz = 25.0f});
        q.start();
        for (int32_t b = 0; b < q.blocksFor(800.0); ++b) {
            q.block();
            const int32_t s = q.step();
            for (int32_t k = 0; k < 8; ++k)
                ASSERT_EQ(q.trigger(SequencerModule::kPortStep1Trigger + k).gate, k == s ? 1 : 0)
                    << "block " << b << " at " << rate;
            ASSERT_FLOAT_EQ(q.value(SequencerModule::kPortRow1), s / 10.0f);
        }
    }
}

TEST(Sequencer, SuccessorsAndBackAndForthGiveTheStepOrder) {
    struct Case {
        const char* name;
        int32_t backAndForth;
        int32_t next[8];
        std::vector<int32_t> order;
        bool ends = false;
    };
    const Case cases[] = {
        {"forwards", 0, {1, 2, 3, 4, 5, 6, 7, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2}},
        {"back and forth: the ends once a turn",
         1,
         {1, 2, 3, 4, 5, 6, 7, 0},
         {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3}},
        {"jumps", 0, {5, 2, 6, 0, 4, 1, 3, 0}, {0, 5, 1, 2, 6, 3, 0, 5}},
        {"successor -1 ends after its step", 0, {1, 2, 3, -1, 5, 6, 7, 0}, {0, 1, 2, 3}, true},
    };
    for (const float rate : kRates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << rate << " Hz");
            SeqRig q(rate);
            for (int32_t k = 0; k < 8; ++k) q.setStep(k, {.next = c.next[k]});
            q.set({.rateHz = 40.0f, .backAndForth = c.backAndForth});
            q.start();
            std::vector<int32_t> steps;
            q.entries(q.blocksFor(25.0 * (c.order.size() + (c.ends ? 0.5 : -0.5))), &steps);
            if (c.ends) {
                // The end: back on the last step, stopped, no further step entered.
                ASSERT_EQ(steps.size(), c.order.size() + 1);
                EXPECT_EQ(steps.back(), 7);
                steps.pop_back();
                EXPECT_EQ(q.rig->sequencer.isRunning(), 0);
                for (int32_t k = 0; k < 8; ++k)
                    EXPECT_EQ(q.trigger(SequencerModule::kPortStep1Trigger + k).gate, 0);
            }
            EXPECT_EQ(steps, c.order);
        }
    }
}

TEST(Sequencer, EndOfTheSequenceSendsEveryOutputToZeroAtItsSlew) {
    for (const float rate : kRates) {
        SCOPED_TRACE(rate);
        SeqRig q(rate);
        const float slewMs = 40.0f;
        q.setStep(0, {.values = {0.8f, -0.6f, 0.4f}, .length = 8, .next = -1});
        q.set({.rateHz = 10.0f, .slewMs = slewMs, .rowMode = 11});
        q.start();
        // Eight ticks of step 0 (800 ms) let every output settle on its value.
        const float settled[4] = {0.8f, -0.6f, 0.4f, 0.8f};  // output 4 plays row 1
        const int32_t ports[4] = {53, 54, 55, 56};
        float beforeEnd[4] = {};
        int32_t b = 1;
        for (q.block(); q.rig->sequencer.isRunning(); ++b) {
            for (int k = 0; k < 4; ++k) beforeEnd[k] = q.value(ports[k]);
            q.block();
        }
        EXPECT_NEAR(b * q.blockMs(), 800.0, 2 * q.blockMs());
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(beforeEnd[k], settled[k], 1e-3) << k;
        // From the block of the end each output falls as e^(-t / slew).
        for (int32_t i = 0; i < q.blocksFor(slewMs) - 1; ++i) q.block();
        const double t = q.blocksFor(slewMs) * q.blockMs();
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(q.value(ports[k]) / settled[k], std::exp(-t / slewMs), 0.03) << k;
        for (int32_t i = 0; i < q.blocksFor(10 * slewMs); ++i) q.block();
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(q.value(ports[k]), 0.0f, 1e-3) << k;
    }
}

// Step 0 lasts three ticks (a, b, c; c leaves it); every other step is tied and never fires, so
// every firing of the sequence trigger comes from step 0.
TEST(Sequencer, RepeatAndTieDecideWhichTicksFireTheSequenceTrigger) {
    struct Case {
        int32_t repeat, tie;
        bool fires[3];
    };
    const Case cases[] = {
        {0, 0, {false, false, true}},
        {1, 0, {true, true, true}},
        {0, 1, {false, false, false}},
        {1, 1, {true, true, false}},
    };
    for (const float rate : kRates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "repeat " << c.repeat << ", tie " << c.tie << " at " << rate);
            SeqRig q(rate);
            q.setStep(0, {.length = 3, .next = 1, .tie = c.tie, .repeat = c.repeat});
            for (int32_t k = 1; k < 8; ++k) q.setStep(k, {.next = (k + 1) % 8, .tie = 1});
            const double tickMs = 50.0;
            q.set({.rateHz = 20.0f, .gateMs = 0.0f});
            q.start();
            // Ticks 1..3 belong to step 0, then 11..13 on the next pass.
            std::vector<int32_t> firedTicks;
            int32_t onBlocks = 0, last = 0;
            for (int32_t b = 0; b < q.blocksFor(14.5 * tickMs); ++b) {
                q.block();
                const GateRecord& g = q.trigger(SequencerModule::kPortSequenceTrigger);
                if (g.gate && (!last || g.anyRetrigger))
                    firedTicks.push_back(static_cast<int32_t>(std::lround(b * q.blockMs() / tickMs)));
                onBlocks += g.gate;
                last = g.gate;
            }
            std::vector<int32_t> expected;
            for (const int32_t pass : {0, 10})
                for (int32_t t = 0; t < 3; ++t)
                    if (c.fires[t]) expected.push_back(pass + t + 1);
            EXPECT_EQ(firedTicks, expected);
            // A gate time of 0 still keeps the trigger on for three blocks.
            EXPECT_EQ(onBlocks, 3 * static_cast<int32_t>(expected.size()));
        }
    }
}

TEST(Sequencer, RowMode0MovesOutput4ToTheNextRowOnEachPassThroughStep1) {
    for (const float rate : kRates) {
        SeqRig q(rate);
        for (int32_t k = 0; k < 8; ++k) q.setStep(k, {.values = {0.1f, 0.2f, 0.3f}, .next = (k + 1) % 8});
        q.set({.rateHz = 40.0f, .rowMode = 0});
        q.start();
        std::vector<float> seen;
        for (int32_t b = 0; b < q.blocksFor(25.0 * (8 * 4 - 0.5)); ++b) {
            q.block();
            if (q.step() == 0 && (seen.empty() || q.value(SequencerModule::kPortChosenRow) != seen.back()))
                seen.push_back(q.value(SequencerModule::kPortChosenRow));
        }
        ASSERT_EQ(seen.size(), 4u) << rate;
        EXPECT_FLOAT_EQ(seen[0], 0.1f);
        EXPECT_FLOAT_EQ(seen[1], 0.2f);
        EXPECT_FLOAT_EQ(seen[2], 0.3f);
        EXPECT_FLOAT_EQ(seen[3], 0.1f);
    }
}

TEST(Sequencer, TriggerInputsStepJumpAndChooseTheRowWhileStopped) {
    for (const float rate : kRates) {
        SCOPED_TRACE(rate);
        SeqRig q(rate);
        for (int32_t k = 0; k < 8; ++k)
            q.setStep(k, {.values = {k / 10.0f, 0.0f, -k / 10.0f}, .next = (k + 1) % 8});
        q.set({.rateHz = 40.0f, .rowMode = 11});
        const auto press = [&](int32_t n) {
            note(q.rig, n, true);
            for (int32_t b = 0; b < 3; ++b) q.block();
            note(q.rig, n, false);
            for (int32_t b = 0; b < 3; ++b) q.block();
        };
        q.rig.connect(kOutKeyboardGate, kInNext);
        for (const int32_t expected : {0, 1, 2}) {
            press(60);
            EXPECT_EQ(q.step(), expected);
        }
        EXPECT_EQ(q.rig->sequencer.isRunning(), 0);
        q.rig.unplug(kInNext);
        q.rig.connect(kOutKeyboardGate, kInSetStep6);
        press(62);
        EXPECT_EQ(q.step(), 5);
        EXPECT_EQ(q.trigger(SequencerModule::kPortStep1Trigger + 5).gate, 1);
        EXPECT_EQ(q.trigger(SequencerModule::kPortStep1Trigger + 2).gate, 0);
        EXPECT_FLOAT_EQ(q.value(SequencerModule::kPortChosenRow), 0.5f);  // row 1 so far
        q.rig.unplug(kInSetStep6);
        q.rig.connect(kOutKeyboardGate, kInRow3);
        press(64);
        EXPECT_EQ(q.rig->sequencer.row(), 2);
        EXPECT_FLOAT_EQ(q.value(SequencerModule::kPortChosenRow), -0.5f);
    }
}

// Oscillator 1 plays note 69 (440 Hz) and follows a sequencer row; each step's row value v sets
// the pitch ratio 2^(round(12 v) / 12).
TEST(Sequencer, RowValuesShiftAFollowingOscillatorByUpToAnOctave) {
    struct Case {
        const char* name;
        int32_t choice;    // 1: row 1; 4: output 4, here set to row 2
        double ratios[4];  // heard in steps 1..4
    };
    const Case cases[] = {
        {"row 1", 1, {2.0, 0.5, std::sqrt(2.0), 1.0}},
        {"output 4 on row 2", 4, {0.5, 2.0, 1.0, std::pow(2.0, 7.0 / 12.0)}},
    };
    const float row1[4] = {1.0f, -1.0f, 0.5f, 0.0f}, row2[4] = {-1.0f, 1.0f, 0.0f, 7.0f / 12.0f};
    for (const float rate : kRates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << rate << " Hz");
            EngineFixture rig(rate);
            smoke::buildTestPatch(rig.engine(), rig.message(), {.attackMs = 0.0f});
            ModuleMessage& m = rig.message();
            for (int32_t k = 0; k < 4; ++k) {
                m.seqIndex = k;
                m.seqValue1 = row1[k];
                m.seqValue2 = row2[k];
                m.seqValue3 = 0.0f;
                m.seqWait = 1;
                m.seqNext = (k + 1) % 4;
                m.seqTie = m.seqRepeat = 0;
                rig->dispatchWhileStopped(m, ModuleCode::SequencerStep);
            }
            m.rate = 2.0f;
            m.tempoSync = 0;
            m.seqSmoothing1 = m.seqSmoothing2 = m.seqSmoothing3 = m.seqSmoothing4 = 0.0f;
            m.seqOutput4Type = 11;
            m.seqProgression = 0;
            m.modAmount1 = 0.0f;
            rig->dispatchWhileStopped(m, ModuleCode::SequencerSettings);
            m.seqIndex = 1;
            rig->dispatchWhileStopped(m, ModuleCode::SequencerRow);
            m.moduleIndex = 0;
            m.sequencerChoice = c.choice;
            rig->dispatchWhileStopped(m, ModuleCode::OscillatorSequencer);
            rig->dispatchWhileStopped(m, ModuleCode::SequencerRun);
            note(rig, 69, true);
            // Each step sounds for 500 ms: measure from 100 ms after its start to 50 ms before its end.
            const auto ms = [&](double t) { return static_cast<int32_t>(t * rate / 1000.0); };
            for (int32_t k = 0; k < 4; ++k) {
                rig.clearOutput();
                rig.pullFrames(ms(500.0));
                const std::span<const float> x(rig.left().data() + ms(100.0), ms(350.0));
                EXPECT_NEAR(frequencyByZeroCrossings(x, rate), 440.0 * c.ratios[k],
                            440.0 * c.ratios[k] * 0.003)
                    << "step " << k + 1;
            }
        }
    }
}

TEST(Sequencer, StepCommandsOutsideTheTablesChangeNothingAndValuesStayWithinAnOctave) {
    SeqRig q(44100.0f);
    q.defaultSteps();
    q.set({.rateHz = 100.0f, .rowMode = 11});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values beyond -1..1 are the ends of the range, a value that is not a number is 0.
    q.setStep(1, {.values = {5.0f, -7.0f, nan}, .next = 2});
    for (const int32_t index : {-1, -8, 8, std::numeric_limits<int32_t>::min()}) {
        q.setStep(index, {.values = {0.77f, 0.77f, 0.77f}, .length = 5, .next = 3});
        q.rig.message().seqIndex = index;
        q.rig.message().channelIndex = index;
        q.rig->dispatchWhileStopped(q.rig.message(), ModuleCode::SequencerStepAndRow);
    }
    EXPECT_EQ(q.step(), 7);
    EXPECT_EQ(q.rig->sequencer.row(), 0);
    q.start();
    std::vector<int32_t> steps;
    q.entries(q.blocksFor(10.0 * 7.5), &steps, 0.0f);
    EXPECT_EQ(steps, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    q.rig->dispatchWhileStopped(q.rig.message(), ModuleCode::SequencerStop);
    q.rig.message().seqIndex = 1;
    q.rig->dispatchWhileStopped(q.rig.message(), ModuleCode::SequencerStepAndRow);
    q.block();
    ASSERT_EQ(q.step(), 1);
    EXPECT_EQ(q.value(SequencerModule::kPortRow1), 1.0f);
    EXPECT_EQ(q.value(SequencerModule::kPortRow2), -1.0f);
    EXPECT_EQ(q.value(SequencerModule::kPortRow3), 0.0f);
    EXPECT_EQ(q.rig->sequencer.rowRatio1(), 2.0f);
    EXPECT_EQ(q.rig->sequencer.rowRatio2(), 0.5f);
    EXPECT_EQ(q.rig->sequencer.rowRatio3(), 1.0f);
    EXPECT_EQ(q.rig->sequencer.rowRatio4(), 2.0f);  // output 4 plays row 1
}

// Requests wait for the next block the sequencer computes; of a start and a stop made before it,
// the later one counts, so the stop of a play-mode change made while nothing used the sequencer
// cannot cancel a start that followed.
TEST(Sequencer, TheLaterOfAStartAndAStopRequestCounts) {
    struct Case {
        const char* name;
        std::vector<ModuleCode> requests;
        int32_t running;
    };
    const Case cases[] = {
        {"play mode, then start", {ModuleCode::PlayMode, ModuleCode::SequencerRun}, 1},
        {"start, then stop", {ModuleCode::SequencerRun, ModuleCode::SequencerStop}, 0},
        {"stop, then start", {ModuleCode::SequencerStop, ModuleCode::SequencerRun}, 1},
        {"start, then play mode", {ModuleCode::SequencerRun, ModuleCode::PlayMode}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeqRig q(44100.0f);
        q.rig.unplug(kTaker);
        q.block();
        for (const ModuleCode code : c.requests) q.rig->dispatchWhileStopped(q.rig.message(), code);
        q.block();
        q.rig.connect(kOutRow1, kTaker);
        q.block();
        EXPECT_EQ(q.rig->sequencer.isRunning(), c.running);
        EXPECT_EQ(q.step(), c.running ? 0 : 7);
    }
}

// A period shorter than a block, or a modulated one that rounds to 0 ms, steps once per block;
// once the period is long again the next step comes one period later, not a backlog of steps.
// An FM value that stretches the period beyond any int32 count of ms stops the clock.
TEST(Sequencer, ClockStepsAtMostOncePerBlockAndKeepsNoDebt) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float rateHz;            // for the first second, then 2 Hz
        float fm;                // on the FM input for the first second, then 0
        double firstIntervalMs;  // between steps in the first second; 0: no step
    };
    const Case cases[] = {
        {"rate 5 kHz", 5000.0f, 0.0f, -1.0},
        {"FM rounding the period to 0 ms", 2.0f, 100.0f, -1.0},
        {"FM of an infinite rate", 2.0f, inf, 500.0},  // not a number: no modulation
        {"FM one octave of six up", 2.0f, 1.0f, 8.0},  // 1000 / 128 Hz = 7.8 -> 8 ms
        {"FM stretching past int32 ms", 2.0f, -100.0f, 0.0},
        {"FM not a number", 2.0f, nan, 500.0},
    };
    for (const float rate : kRates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << rate << " Hz");
            SeqRig q(rate);
            q.defaultSteps();
            q.rig.connect(kOutExtLeft, kInFm);
            q.set({.rateHz = c.rateHz, .fmAmount = 1.0f});
            // The external input reaches the patch two blocks after it is pushed.
            for (int32_t b = 0; b < 2; ++b) q.block(c.fm);
            q.start();
            const std::vector<int32_t> first = q.entries(q.blocksFor(1000.0), nullptr, c.fm);
            if (c.firstIntervalMs < 0.0) {
                ASSERT_GE(first.size(), static_cast<std::size_t>(q.blocksFor(1000.0) - 1));
                for (std::size_t i = 1; i < first.size(); ++i) ASSERT_EQ(first[i] - first[i - 1], 1);
            } else if (c.firstIntervalMs == 0.0) {
                EXPECT_EQ(first.size(), 1u);  // the start's own step
            } else {
                ASSERT_GE(first.size(), 2u);
                const double mean = (first.back() - first.front()) * q.blockMs() / (first.size() - 1);
                EXPECT_NEAR(mean, c.firstIntervalMs, 0.02 * c.firstIntervalMs);
            }
            q.set({.rateHz = 2.0f, .fmAmount = 1.0f});
            for (int32_t b = 0; b < 2; ++b) q.block(0.0f);  // the last FM values still in the input
            const std::vector<int32_t> after = q.entries(q.blocksFor(1600.0), nullptr, 0.0f);
            // The phase keeps its place within the period, so the first step after the change
            // may come early, but never later than one period; the rest are a period apart.
            ASSERT_GE(after.size(), 3u);
            EXPECT_LE(after[0] * q.blockMs(), 500.0 + q.blockMs());
            EXPECT_LE((after[1] - after[0]) * q.blockMs(), 500.0 + q.blockMs());
            for (std::size_t i = 2; i < after.size(); ++i)
                EXPECT_NEAR((after[i] - after[i - 1]) * q.blockMs(), 500.0, q.blockMs());
        }
    }
}

// The sequence trigger's length and the output slews are times: after a change of sample rate
// they last as long as before.
TEST(Sequencer, GateTimeAndSlewKeepTheirMillisecondsAcrossASampleRateChange) {
    struct Case {
        float from, to;
    };
    for (const Case c : {Case{44100.0f, 96000.0f}, Case{96000.0f, 44100.0f}, Case{44100.0f, 44100.0f}}) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        SeqRig q(c.from);
        const float gateMs = 120.0f, slewMs = 60.0f;
        q.setStep(0, {.values = {1.0f, 0.0f, 0.0f}, .length = 8, .next = 1});
        q.set({.rateHz = 1.0f, .slewMs = slewMs, .gateMs = gateMs});
        q.rig.message().sampleRate = c.to;
        q.rig->dispatchWhileStopped(q.rig.message(), ModuleCode::SampleRate);
        ASSERT_EQ(q.rig->sampleRate, c.to);
        // Step 1 is entered by step 8, whose leaving fires the sequence trigger.
        q.start();
        int32_t onBlocks = 0, reached = -1;
        for (int32_t b = 0; b < q.blocksFor(400.0); ++b) {
            q.block();
            onBlocks += q.trigger(SequencerModule::kPortSequenceTrigger).gate;
            if (reached < 0 && q.value(SequencerModule::kPortRow1) >= 1.0f - std::exp(-1.0f)) reached = b + 1;
        }
        const double blockMs = 1000.0 * kBlockSize / c.to;
        EXPECT_NEAR(onBlocks * blockMs, gateMs, blockMs);
        EXPECT_NEAR(reached * blockMs, slewMs, blockMs);
    }
}

}  // namespace
}  // namespace ostinar::test
