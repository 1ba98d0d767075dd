// Oscillator voice core measured on its rendered outputs.

#include "engine/dsp/oscillator_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tests/engine/dsp/oscillator_expectations.h"
#include "tests/engine/dsp/spectrum.h"

namespace ostinar::test {
namespace {

constexpr int kBlock = kBlockSize;
constexpr double kPi = kTwoPi / 2.0;

const OscillatorTables& tables() { return oscillatorTables(); }

// One oscillator core driven block by block as its module drives it.
struct CoreRig {
    OscillatorCore core;
    double rate;
    int history;
    std::vector<float> expFm, linFm;
    OscillatorCoreInputs in;
    OscillatorCoreOutputs outs{true, false, false};
    float frequency = 440.0f, width = 0.0f;
    int syncMode = 0;

    explicit CoreRig(double sampleRate, int index = 1, float driftAmount = 0.0f) : rate(sampleRate) {
        EXPECT_EQ(core.init(index, sampleRate, tables().sineTable(), tables().exp16Table()), 0);
        core.setDrift(2e-6f, driftAmount);
        history = core.historyLength();
        expFm.assign(size_t(history + kBlock), 0.0f);
        linFm.assign(size_t(history + kBlock), 0.0f);
        in.expFm = expFm.data() + history;
        in.linFm = linFm.data() + history;
    }
    void setExpFm(float x) { std::fill(expFm.begin(), expFm.end(), x); }
    void setLinFm(float x) { std::fill(linFm.begin(), linFm.end(), x); }

    // Renders one block of voice v and returns the chosen ring's samples.
    void renderBlock(int v, OscillatorRing which, float* out) {
        core.setVoiceControls(v, frequency, width, syncMode);
        core.renderVoice(v, in, outs);
        core.readBlock(v, which, out);
    }
    void endBlock(int v) {
        core.finishVoiceBlock(v);
        if (outs.sine) core.clearBehind(v, OscillatorRing::Sine);
        if (outs.triangle && core.loRange()) core.clearBehind(v, OscillatorRing::Triangle);
        core.advanceBlock();
    }
    std::vector<float> render(size_t samples, OscillatorRing which = OscillatorRing::Ramp, int v = 0) {
        std::vector<float> out((samples / kBlock + 1) * kBlock);
        for (size_t b = 0; b * kBlock < samples; ++b) {
            renderBlock(v, which, out.data() + b * kBlock);
            endBlock(v);
        }
        out.resize(samples);
        return out;
    }
};

// Saw pitch over the keyboard at each rate; the render's first second is
// skipped only by the width of the crossing search.
TEST(OscillatorCore, SawPitchIsAccurateAcrossTheKeyboard) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        for (int note = 21; note <= 108; note += 7) {
            const double hz = noteHz(note);
            CoreRig rig(rate);
            rig.frequency = float(hz);
            const size_t n = size_t(rate * std::max(1.0, 60.0 / hz));
            const std::vector<float> saw = rig.render(n);
            const double measured = crossingFrequency(saw, rate, 0, n);
            SCOPED_TRACE(testing::Message() << rate << " Hz, note " << note);
            EXPECT_GT(measured, hz * (1.0 - 2e-4));
            EXPECT_LT(measured, hz / (1.0 - jitterBias(hz)) * (1.0 + 2e-4));
        }
    }
}

// Above 1500 Hz there is no jitter: harmonics of a saw on note 100 must
// follow 1/k, and whatever folds back below 15 kHz must stay 70 dB under the
// fundamental.
TEST(OscillatorCore, SawIsBandLimited) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        CoreRig rig(rate);
        rig.frequency = float(noteHz(100));
        const size_t n = size_t(rate);
        const std::vector<float> saw = rig.render(n + 4096);
        const double f0 = crossingFrequency(saw, rate, 4096, n);
        ASSERT_NEAR(f0, noteHz(100), 1.0);
        const double a1 = toneAmplitude(saw, f0, rate, 4096, n);
        EXPECT_NEAR(a1, 1.0 / kPi, 0.01);
        for (int k = 2; k * f0 < 15000.0; ++k)
            EXPECT_NEAR(toDb(toneAmplitude(saw, k * f0, rate, 4096, n) / a1), toDb(1.0 / k), 0.5)
                << "k " << k;
        double worst = -400.0;
        for (int k = 2; k * f0 < 40.0 * rate; ++k) {
            const double folded = std::fabs(std::remainder(k * f0, rate));
            if (folded >= 15000.0 || k * f0 < rate / 2) continue;
            // Components that fall on a true harmonic cannot be told apart.
            const double harmonic = std::fabs(std::remainder(folded, f0));
            if (harmonic < 20.0 || folded < 20.0) continue;
            worst = std::max(worst, toDb(toneAmplitude(saw, folded, rate, 4096, n) / a1));
        }
        EXPECT_LT(worst, -70.0);
    }
}

TEST(OscillatorCore, PulseDutyCycleFollowsWidth) {
    for (float width : {0.1f, 0.25f, 0.5f, 0.75f, 0.95f}) {
        CoreRig rig(44100.0);
        rig.frequency = 441.0f;
        rig.width = width;
        const std::vector<float> pulse = rig.render(44100, OscillatorRing::Pulse);
        // Levels are +-0.5, so the mean tells the fraction spent high.
        EXPECT_NEAR(mean(pulse, 4410, 39690) + 0.5, width, 0.003) << "width " << width;
        EXPECT_NEAR(crossingFrequency(pulse, 44100.0, 0, pulse.size()), 441.0, 441.0 * 0.0012);
    }
}

TEST(OscillatorCore, RampShapeFollowsWidth) {
    CoreRig quarter(44100.0);
    quarter.frequency = 441.0f;
    quarter.width = 0.25f;
    const std::vector<float> ramp = quarter.render(44100);
    // High quarter: from 0.5 down by w / (1 - w) = 1/3, so it never crosses 0.17 ...
    EXPECT_NEAR(crossingFrequency(ramp, 44100.0, 0, ramp.size(), 0.25), 2 * 441.0, 2 * 441.0 * 0.0012);
    EXPECT_NEAR(crossingFrequency(ramp, 44100.0, 0, ramp.size(), 0.0), 441.0, 441.0 * 0.0012);

    // ... and at width 0.5 both halves are alike: the ramp runs an octave up.
    CoreRig half(44100.0);
    half.frequency = 441.0f;
    half.width = 0.5f;
    const std::vector<float> fast = half.render(44100);
    EXPECT_NEAR(crossingFrequency(fast, 44100.0, 0, fast.size()), 882.0, 882.0 * 0.0012);
    const std::vector<float> pulse = half.render(44100, OscillatorRing::Pulse);
    EXPECT_NEAR(crossingFrequency(pulse, 44100.0, 0, pulse.size()), 441.0, 441.0 * 0.0012);
}

// Edges shrink by different amounts; the pulse must not wander away from
// +-0.5 over a long note.
TEST(OscillatorCore, PulseStaysCentredForAMinute) {
    CoreRig rig(44100.0);
    rig.frequency = 100.0f;
    rig.width = 0.3f;
    const std::vector<float> pulse = rig.render(60 * 44100, OscillatorRing::Pulse);
    for (size_t s = 0; s < 60; ++s)
        ASSERT_NEAR(mean(pulse, s * 44100, 44100) + 0.5, 0.3, 0.003) << "second " << s;
}

TEST(OscillatorCore, ExponentialFmIsFourOctavesPerUnit) {
    struct Case {
        float x;
        bool audioRate;
        double ratio;
    };
    const Case cases[] = {{0.25f, false, 2.0},
                          {0.5f, false, 4.0},
                          {-0.25f, false, 0.5},
                          {0.25f, true, 2.0},
                          {-0.5f, true, 0.25}};
    for (const Case& c : cases) {
        CoreRig rig(48000.0);
        rig.frequency = 220.0f;
        rig.setExpFm(c.x);
        rig.in.fmControlRate = !c.audioRate;
        const std::vector<float> saw = rig.render(96000);
        const double hz = 220.0 * c.ratio;
        const double measured = crossingFrequency(saw, 48000.0, 0, saw.size());
        SCOPED_TRACE(testing::Message() << "x " << c.x << (c.audioRate ? " audio" : " control"));
        EXPECT_GT(measured, hz * (1.0 - 3e-4));
        EXPECT_LT(measured, hz / (1.0 - jitterBias(hz)) * (1.0 + 3e-4));
    }
}

TEST(OscillatorCore, LinearFmAddsTenKilohertzPerUnit) {
    for (bool audioRate : {false, true}) {
        CoreRig rig(44100.0);
        rig.frequency = 200.0f;
        rig.setLinFm(0.03f);  // +300 Hz
        rig.in.fmControlRate = !audioRate;
        const std::vector<float> saw = rig.render(88200);
        const double measured = crossingFrequency(saw, 44100.0, 0, saw.size());
        EXPECT_GT(measured, 500.0 * (1.0 - 3e-4));
        EXPECT_LT(measured, 500.0 / (1.0 - jitterBias(500.0)) * (1.0 + 3e-4));
    }
}

// Master and slaves rendered block by block; slaves read the master's cycle
// positions through a buffer with history, as the module hands them over.
struct SyncRig {
    CoreRig master;
    std::vector<CoreRig*> slaves;
    std::vector<int64_t> positions;
    std::vector<float> masterRamp;  // the master's own ramp, block by block

    explicit SyncRig(double rate) : master(rate, 1) {
        positions.assign(size_t(master.history + kBlock), OscillatorCore::kNoPosition);
    }
    std::vector<std::vector<float>> render(size_t samples) {
        std::vector<std::vector<float>> out(slaves.size(), std::vector<float>(samples / kBlock * kBlock));
        float scratch[kBlock];
        for (size_t b = 0; b < samples / kBlock; ++b) {
            master.renderBlock(0, OscillatorRing::Ramp, scratch);
            masterRamp.insert(masterRamp.end(), scratch, scratch + kBlock);
            std::copy(positions.end() - master.history, positions.end(), positions.begin());
            master.core.readPositions(0, positions.data() + master.history);
            master.endBlock(0);
            for (size_t s = 0; s < slaves.size(); ++s) {
                slaves[s]->in.sync = positions.data() + master.history;
                slaves[s]->in.syncPeriod = 1.0f / master.frequency;
                slaves[s]->renderBlock(0, OscillatorRing::Ramp, out[s].data() + b * kBlock);
                slaves[s]->endBlock(0);
            }
        }
        return out;
    }
};

TEST(OscillatorCore, SyncedSlaveTakesTheMastersPeriod) {
    for (double rate : {44100.0, 96000.0}) {
        SyncRig rig(rate);
        rig.master.frequency = 1600.0f;
        CoreRig synced(rate, 2), free(rate, 3);
        synced.frequency = free.frequency = 1100.0f;
        synced.syncMode = 1;
        rig.slaves = {&synced, &free};
        const auto out = rig.render(size_t(rate));
        const size_t n = out[0].size() - 4400;
        EXPECT_NEAR(crossingFrequency(out[0], rate, 4400, n), 1600.0, 1600.0 * 3e-4) << rate;
        EXPECT_NEAR(crossingFrequency(out[1], rate, 4400, n), 1100.0, 1100.0 * 1e-3) << rate;
    }
}

// A slave restarted by a master edge shows the restart as a short interval
// between its falling crossings; in mode 2 no restart comes before 3/4 of
// the slave's own cycle.
TEST(OscillatorCore, SyncModeTwoIgnoresEdgesEarlyInTheCycle) {
    double shortest[3] = {0, 0, 0};
    for (int mode : {1, 2}) {
        SyncRig rig(44100.0);
        rig.master.frequency = 97.0f;
        CoreRig slave(44100.0, 2);
        slave.frequency = 1600.0f;
        slave.syncMode = mode;
        rig.slaves = {&slave};
        const auto out = rig.render(88200);
        const std::vector<double> t = fallingCrossings(out[0], 4400, out[0].size() - 4400);
        shortest[mode] = 1e9;
        for (size_t i = 1; i < t.size(); ++i) shortest[mode] = std::min(shortest[mode], t[i] - t[i - 1]);
    }
    const double cycle = 44100.0 / 1600.0;
    EXPECT_LT(shortest[1], 0.7 * cycle);
    EXPECT_GT(shortest[2], 0.73 * cycle);
}

// The mean of a ramp that falls through `ratio` of its cycles per master cycle and restarts at +0.5
// with every master cycle: whole cycles add nothing, the part cycle left over adds its top.
double syncedRampMean(double ratio) {
    const double part = ratio - std::floor(ratio);
    return (0.5 * part - 0.5 * part * part) / ratio;
}

// Hard sync over the whole keyboard, the slave from below the master to far above it (clamped at
// the top of its range): the synced ramp is about as loud as a free one, its mean is that of a ramp
// restarted at every master cycle (plus the small offset the free ramp has at the same frequency),
// and it stays finite. A master whose cycle is shorter than the lookahead, and slave edges falling
// close before the master's, are where a sync edge once went missing and the ramp ran away.
TEST(OscillatorCore, SyncedRampKeepsItsLevelAndMeanOverTheKeyboard) {
    struct Case {
        double rate;
        int noteStep;
        int mode;
    };
    const Case cases[] = {{44100.0, 1, 1}, {48000.0, 3, 1}, {96000.0, 3, 1}, {44100.0, 2, 2}};
    const double ratios[] = {0.37, 1.0, 1.5, 2.39, 3.0, 4.71, 7.58, 16.0};
    for (const Case& c : cases) {
        for (int note = 0; note <= 127; note += c.noteStep) {
            for (double ratio : ratios) {
                const double masterHz = noteHz(note);
                SyncRig rig(c.rate);
                rig.master.frequency = float(masterHz);
                CoreRig synced(c.rate, 2), free(c.rate, 3);
                synced.frequency = free.frequency = float(std::min(masterHz * ratio, 20000.0));
                synced.syncMode = c.mode;
                rig.slaves = {&synced, &free};
                // Whole master cycles, six at least, after two that take the slave from its own start.
                const double cycle = c.rate / masterHz;
                const size_t skip = size_t(std::max(4400.0, 2.0 * cycle));
                const size_t n =
                    size_t(std::round(cycle * std::ceil(std::max(c.rate * 0.2, 6.0 * cycle) / cycle)));
                const auto out = rig.render(skip + n + kBlock);
                double peak[3] = {0, 0, 0};
                const std::vector<float>* signals[3] = {&out[0], &out[1], &rig.masterRamp};
                bool finite = true;
                for (int k = 0; k < 3; ++k)
                    for (size_t i = skip; i < skip + n; ++i) {
                        const float x = (*signals[k])[i];
                        finite = finite && std::isfinite(x);
                        peak[k] = std::max(peak[k], double(std::fabs(x)));
                    }
                SCOPED_TRACE(testing::Message() << c.rate << " Hz, mode " << c.mode << ", note " << note
                                                << ", slave " << synced.frequency << " Hz");
                ASSERT_TRUE(finite);
                // Band-limited steps close together ring a little more than a lone one. A slave
                // edge that falls between the master's fall and its edge is not taken: the ramp runs
                // on past its threshold for up to a couple of samples before the sync edge restarts
                // it, which a slave of a few samples' cycle shows as a peak of up to about twice.
                const double slope = double(synced.frequency) / c.rate;  // the ramp's fall per sample
                EXPECT_LT(peak[0], std::max(1.35, 1.0 + 5.0 * slope) * std::max(peak[1], peak[2]));
                if (c.mode != 1) continue;
                // The free ramp's own offset, over whole cycles of its own.
                const double freeCycle = c.rate / double(free.frequency);
                const size_t freeN = size_t(std::round(freeCycle * std::floor(double(n) / freeCycle)));
                const double expected =
                    syncedRampMean(double(synced.frequency) / masterHz) + mean(out[1], skip, freeN);
                // Each sync edge's step lies a fraction of a sample from where its jump is counted,
                // an offset that grows with the rate of sync edges; the run past a slave edge falling
                // just before the master's adds up to a couple of samples of its fall per master cycle.
                EXPECT_NEAR(mean(out[0], skip, n), expected,
                            0.01 + 0.2 * masterHz / c.rate + 3.0 * slope * masterHz / c.rate);
            }
        }
    }
}

TEST(OscillatorCore, SecondSlaveOfOneMasterSeesNoEvents) {
    SyncRig rig(44100.0);
    rig.master.frequency = 1600.0f;
    CoreRig first(44100.0, 2), second(44100.0, 3);
    first.frequency = second.frequency = 1100.0f;
    first.syncMode = second.syncMode = 1;
    rig.slaves = {&first, &second};
    const auto out = rig.render(44100);
    const size_t n = out[0].size() - 4400;
    EXPECT_NEAR(crossingFrequency(out[0], 44100.0, 4400, n), 1600.0, 1600.0 * 3e-4);
    EXPECT_NEAR(crossingFrequency(out[1], 44100.0, 4400, n), 1100.0, 1100.0 * 1e-3);
}

TEST(OscillatorCore, PendingSyncDoesNotOutliveItsSource) {
    SyncRig rig(44100.0);
    rig.master.frequency = 1600.0f;
    CoreRig slave(44100.0, 2);
    slave.frequency = 1100.0f;
    slave.syncMode = 1;
    rig.slaves = {&slave};
    // Render until a sync is pending, then unplug the master.
    for (int b = 0; b < 1000 && slave.core.voice(0).edgeState != 2; ++b) rig.render(kBlock);
    ASSERT_EQ(slave.core.voice(0).edgeState, 2);
    slave.in.sync = nullptr;
    const std::vector<float> saw = slave.render(44100);
    EXPECT_NEAR(crossingFrequency(saw, 44100.0, 0, saw.size()), 1100.0, 1100.0 * 1e-3);
}

// Work is skipped for outputs nobody takes; what is taken must not change
// with it, bit for bit, whatever the width glide and frequency do.
TEST(OscillatorCore, RampIsTheSameWhicheverOtherOutputsAreTaken) {
    auto run = [](OscillatorCoreOutputs outs) {
        CoreRig rig(44100.0);
        rig.outs = outs;
        std::vector<float> out;
        float buf[kBlock];
        for (int b = 0; b < 2000; ++b) {
            rig.frequency = 300.0f + 200.0f * float(b / 300);
            rig.in.pwm = 0.8f * float(std::sin(b * 0.05));
            rig.width = b < 1000 ? 0.2f : 0.5f;
            rig.renderBlock(0, OscillatorRing::Ramp, buf);
            out.insert(out.end(), buf, buf + kBlock);
            rig.endBlock(0);
        }
        return out;
    };
    const std::vector<float> everything = run({true, false, false, true, true, true});
    EXPECT_EQ(run({true, false, false, false, true, false}), everything);
    EXPECT_EQ(run({true, false, true, false, true, true}), everything);
}

// A ring that stops being written is cleared behind the read position only as long as it may
// still hold samples. Taken again after a gap, it must read exactly like the ring of a twin that
// never wrote it: nothing left over from before the gap comes round again.
TEST(OscillatorCore, RingTakenAgainHoldsNothingFromBeforeTheGap) {
    struct Case {
        OscillatorRing ring;
        int gapBlocks;
    };
    for (const Case c :
         {Case{OscillatorRing::Ramp, 3}, Case{OscillatorRing::Ramp, 6}, Case{OscillatorRing::Ramp, 13},
          Case{OscillatorRing::Pulse, 3}, Case{OscillatorRing::Pulse, 5}, Case{OscillatorRing::Pulse, 7}}) {
        const bool ramp = c.ring == OscillatorRing::Ramp;
        const OscillatorCoreOutputs taken{true, false, false, false, true, true};
        OscillatorCoreOutputs left = taken;
        (ramp ? left.ramp : left.pulse) = false;
        auto run = [&](bool takenBefore) {
            CoreRig rig(44100.0);
            rig.frequency = 1234.5f;
            rig.width = 0.3f;
            std::vector<float> after;
            float block[kBlock];
            for (int b = 0; b < 30 + c.gapBlocks + 12; ++b) {
                const bool before = b < 30, inGap = !before && b < 30 + c.gapBlocks;
                rig.outs = inGap || (before && !takenBefore) ? left : taken;
                rig.renderBlock(0, c.ring, block);
                if (!before && !inGap) after.insert(after.end(), block, block + kBlock);
                rig.endBlock(0);
            }
            return after;
        };
        const std::vector<float> afterGap = run(true);
        EXPECT_EQ(afterGap, run(false)) << "ring " << int(c.ring) << ", gap " << c.gapBlocks;
        EXPECT_TRUE(std::any_of(afterGap.begin(), afterGap.end(), [](float x) { return x != 0.0f; }));
    }
}

// A voice whose settings move on to a new period holds the slope, jump and thresholds a fresh
// voice works out for that period, also where the counts of ticks stay as they were: halves that
// become unequal by less than a tick, or a new rate at a pitch with the same count. The pitch
// wavers by a step of a float from block to block, as drift moves it, without moving a tick.
TEST(OscillatorCore, NewPeriodMatchesAFreshVoiceWhereTheTicksStay) {
    // 11000 high ticks out of 22000, where 11000 * (1 / 11000) is not 1 in double precision.
    const float hz44 = 512.0f * 44100.0f / 22000.0f, hz48 = 1024.0f * 48000.0f / 22000.0f;
    const float unequal = 0.5f + 1e-6f;
    struct Case {
        double rateBefore, rateAfter;
        float hzBefore, hzAfter, widthBefore, widthAfter;
    };
    for (const Case c : {Case{44100.0, 44100.0, hz44, hz44, 0.5f, unequal},
                         Case{44100.0, 44100.0, hz44, hz44, unequal, 0.5f},
                         Case{44100.0, 48000.0, hz44, hz48, unequal, unequal},
                         Case{44100.0, 48000.0, hz44, hz48, 0.5f, 0.5f}}) {
        auto blocks = [](CoreRig& rig, float hz, float width) {
            float block[kBlock];
            for (int b = 0; b < 40; ++b) {
                rig.frequency = b % 2 == 0 ? std::nextafter(hz, 0.0f) : hz;
                rig.width = width;
                rig.renderBlock(0, OscillatorRing::Ramp, block);
                rig.endBlock(0);
            }
        };
        CoreRig moved(c.rateBefore), fresh(c.rateAfter);
        blocks(moved, c.hzBefore, c.widthBefore);
        moved.core.setSampleRate(c.rateAfter);
        blocks(moved, c.hzAfter, c.widthAfter);
        blocks(fresh, c.hzAfter, c.widthAfter);
        const OscillatorVoice &x = moved.core.voice(0), &y = fresh.core.voice(0);
        ASSERT_EQ(y.cycleTicks, 22000);
        EXPECT_EQ(x.cycleTicks, y.cycleTicks);
        EXPECT_EQ(x.highTicks, y.highTicks);
        EXPECT_EQ(x.slopeTick, y.slopeTick);
        EXPECT_EQ(x.slope, y.slope);
        EXPECT_EQ(x.highJump, y.highJump);
        EXPECT_EQ(x.lowThreshold, y.lowThreshold);
        EXPECT_EQ(x.highThreshold, y.highThreshold);
    }
}

TEST(OscillatorCore, SineOutputIsAPureTone) {
    CoreRig rig(44100.0);
    rig.outs = {false, false, true};
    rig.frequency = 1000.0f;
    const std::vector<float> sine = rig.render(44100, OscillatorRing::Sine);
    EXPECT_NEAR(crossingFrequency(sine, 44100.0, 0, sine.size()), 1000.0, 1000.0 * 2e-4);
    const double a1 = toneAmplitude(sine, 1000.0, 44100.0, 0, 44100);
    EXPECT_NEAR(a1, 1.0, 0.01);
    for (int k = 2; k <= 10; ++k)
        EXPECT_LT(toDb(toneAmplitude(sine, 1000.0 * k, 44100.0, 0, 44100) / a1), -80.0);
}

// With only the sine taken the ramp is neither advanced nor written.
TEST(OscillatorCore, SineAloneLeavesTheEdgeRingsAlone) {
    CoreRig rig(44100.0);
    rig.outs = {false, false, true};
    const std::vector<float> ramp = rig.render(4400, OscillatorRing::Ramp);
    EXPECT_TRUE(std::all_of(ramp.begin(), ramp.end(), [](float x) { return x == 0.0f; }));
}

TEST(OscillatorCore, LowRangeTriangleRisesOverTheHighHalf) {
    CoreRig rig(44100.0);
    rig.core.setLoRange(true);
    rig.outs = {true, true, false};
    rig.frequency = 5.0f;
    rig.width = 0.5f;
    const std::vector<float> tri = rig.render(88200, OscillatorRing::Triangle);
    EXPECT_NEAR(crossingFrequency(tri, 44100.0, 0, tri.size()), 5.0, 5.0 * 2e-3);
    const auto [lo, hi] = std::minmax_element(tri.begin() + 10000, tri.end());
    EXPECT_NEAR(*lo, -0.5, 0.01);
    EXPECT_NEAR(*hi, 0.5, 0.01);
    // Straight lines both ways: one unit per half cycle, up and down alike.
    double up = 0, down = 0;
    int ups = 0, downs = 0;
    for (size_t i = 10001; i < tri.size(); ++i) {
        const double d = double(tri[i]) - tri[i - 1];
        if (d > 0 && d < 0.001) up += d, ++ups;
        if (d < 0 && d > -0.001) down -= d, ++downs;
    }
    const double perSample = 2.0 * 5.0 / 44100.0;
    EXPECT_NEAR(up / ups, perSample, perSample * 0.01);
    EXPECT_NEAR(down / downs, perSample, perSample * 0.01);
}

// At 96 kHz the slowest cycle is about 1.8e13 ticks: it must still fall at
// the right slope (one unit per cycle).
TEST(OscillatorCore, SlowestFrequencyKeepsItsSlopeAt96kHz) {
    CoreRig rig(96000.0);
    rig.frequency = 0.001f;  // clamped to 0.0107 Hz
    const std::vector<float> ramp = rig.render(96000 * 3);
    EXPECT_FLOAT_EQ(rig.core.voice(0).frequency, OscillatorCore::kMinFrequencyHz);
    EXPECT_GT(rig.core.voice(0).cycleTicks, int64_t(INT32_MAX));
    const double fall = double(ramp[96000]) - double(ramp[96000 * 2]);
    EXPECT_NEAR(fall, 0.0107, 0.0107 * 0.01);
}

TEST(OscillatorCore, FastestFrequencyIsClamped) {
    CoreRig rig(44100.0);
    rig.frequency = 30000.0f;
    const std::vector<float> saw = rig.render(44100);
    EXPECT_FLOAT_EQ(rig.core.voice(0).frequency, OscillatorCore::kMaxFrequencyHz);
    // 20 kHz is the strongest component (the step passes it within 6 dB of a
    // saw's full fundamental, 1/pi); 30 kHz would have folded to 14.1 kHz.
    const double a = toneAmplitude(saw, 20000.0, 44100.0, 0, 44100);
    EXPECT_GT(a, 0.5 / kPi);
    EXPECT_LT(toDb(toneAmplitude(saw, 14100.0, 44100.0, 0, 44100) / a), -60.0);
}

TEST(OscillatorCore, FreshCoresRenderIdentically) {
    auto run = [](int index) {
        CoreRig rig(44100.0, index, 1.0f);
        rig.outs = {true, false, true};
        rig.width = 0.3f;
        std::vector<float> out;
        float buf[kBlock];
        for (int b = 0; b < 500; ++b) {
            for (int v = 0; v < 4; ++v) {
                rig.frequency = 110.0f * float(v + 1);
                rig.renderBlock(v, OscillatorRing::Ramp, buf);
                out.insert(out.end(), buf, buf + kBlock);
                rig.core.readBlock(v, OscillatorRing::Sine, buf);
                out.insert(out.end(), buf, buf + kBlock);
                rig.core.finishVoiceBlock(v);
                rig.core.clearBehind(v, OscillatorRing::Sine);
            }
            rig.core.advanceBlock();
        }
        return out;
    };
    EXPECT_EQ(run(4), run(4));
    EXPECT_NE(run(4), run(5));
}

TEST(OscillatorCore, VoicesStartAtDifferentPhases) {
    CoreRig rig(44100.0);
    rig.frequency = 100.0f;
    float a[kBlock], b[kBlock];
    rig.renderBlock(0, OscillatorRing::Ramp, a);
    rig.renderBlock(1, OscillatorRing::Ramp, b);
    EXPECT_GT(std::fabs(a[0] - b[0]), 0.01f);
}

TEST(OscillatorCore, EveryOscillatorDriftsItsOwnWay) {
    std::vector<std::vector<double>> drift(9);
    for (int index = 1; index <= 9; ++index) {
        CoreRig rig(44100.0, index, 1.0f);
        for (int b = 0; b < 2000; ++b) {
            rig.render(kBlock);
            drift[size_t(index - 1)].push_back(rig.core.driftValue());
        }
        EXPECT_LT(std::fabs(drift[size_t(index - 1)].back()), 0.01);
    }
    for (size_t i = 0; i < 9; ++i)
        for (size_t j = i + 1; j < 9; ++j) EXPECT_NE(drift[i], drift[j]) << i + 1 << " and " << j + 1;
}

// Hostile settings and inputs: the outputs stay finite and rendering ends.
TEST(OscillatorCore, OutputsStayFiniteForAnyInput) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, 100000.0f, -100000.0f, nan};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> wide(-100000.0f, 100000.0f);
    std::uniform_int_distribution<int64_t> ticks(-2000000, 200000000);
    for (int mode = 0; mode < 6; ++mode) {
        for (bool loRange : {false, true}) {
            CoreRig rig(mode % 2 ? 96000.0 : 44100.0);
            rig.core.setLoRange(loRange);
            rig.outs = {true, true, true};
            rig.in.fmControlRate = mode >= 3;
            rig.syncMode = 1 + mode % 2;
            std::vector<int64_t> sync(size_t(rig.history + kBlock));
            rig.in.sync = sync.data() + rig.history;
            float buf[kBlock];
            for (int b = 0; b < 300; ++b) {
                auto pick = [&]() { return mode < 4 ? values[(b + mode) % 4] : wide(random); };
                rig.frequency = pick();
                rig.width = pick();
                rig.in.pwm = pick();
                rig.in.syncPeriod = pick();
                for (float& x : rig.expFm) x = pick();
                for (float& x : rig.linFm) x = pick();
                for (int64_t& x : sync) x = ticks(random);
                const int v = b % 3;
                for (int r = 0; r < 4; ++r) {
                    if (r == 0)
                        rig.renderBlock(v, OscillatorRing::Ramp, buf);
                    else
                        rig.core.readBlock(v, OscillatorRing(r), buf);
                    for (float x : buf) ASSERT_TRUE(std::isfinite(x)) << mode << " " << b << " " << r;
                }
                rig.endBlock(v);
                if (b % 50 == 49) rig.core.resetVoice(v);
            }
        }
    }
}

}  // namespace
}  // namespace ostinar::test
