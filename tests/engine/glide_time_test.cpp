// Glide heard in the pitch of the sound: a legato octave in mono mode on the fixed test patch, with
// oscillator 1 following the glided note, timed from the saw's periods at the host rates. The
// glide step is written for 44-sample blocks at 44.1 kHz; every rate glides in the same time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/engine_fixture.h"
#include "tests/engine/dsp/spectrum.h"
#include "tools/engine-smoke/test_patch.h"

namespace ostinar::test {
namespace {

constexpr int32_t kMonoMode = 0;
constexpr float kGlideMs = 195.0f;  // the portamento knob at its centre
constexpr int32_t kFromNote = 57, kToNote = 69;

// The test patch in mono mode with legato glide, follower 1 taking the glided note.
struct GlideRig {
    EngineFixture rig;

    explicit GlideRig(float rate) : rig(rate) {
        SynthEngine& e = rig.engine();
        ModuleMessage& m = rig.message();
        smoke::buildTestPatch(e, m);
        m.followGlide = 1;
        e.dispatchWhileStopped(m, ModuleCode::KeyFollower1);
        m.playMode = kMonoMode;
        e.dispatchWhileStopped(m, ModuleCode::PlayMode);
        m.glideTime = kGlideMs;
        m.busSwitch = 1;
        m.legatoKeepsGate = 1;
        m.glideEveryNote = 0;
        e.dispatchWhileStopped(m, ModuleCode::Glide);
    }
    void key(int32_t note) { smoke::playNote(rig.engine(), rig.message(), note, 100, true); }
};

// Pitch in semitones (relative to 440 Hz) of each saw period, placed at the period's middle (s).
struct PitchPoint {
    double seconds, semitones;
};
std::vector<PitchPoint> pitchTrack(const std::vector<float>& x, double rate) {
    const std::vector<double> t = fallingCrossings(x, 0, x.size());
    std::vector<PitchPoint> track;
    for (std::size_t i = 1; i < t.size(); ++i) {
        const double hz = rate / (t[i] - t[i - 1]);
        track.push_back({0.5 * (t[i] + t[i - 1]) / rate, 12.0 * std::log2(hz / 440.0)});
    }
    return track;
}

// Mean pitch of the track between two times.
double meanPitch(const std::vector<PitchPoint>& track, double from, double to) {
    double sum = 0.0;
    int n = 0;
    for (const PitchPoint& p : track)
        if (p.seconds >= from && p.seconds < to) sum += p.semitones, ++n;
    return n ? sum / n : 0.0;
}

// First time after `from` at which the pitch reaches `level`, interpolated between periods.
double timeReaching(const std::vector<PitchPoint>& track, double from, double level) {
    for (std::size_t i = 1; i < track.size(); ++i) {
        const PitchPoint a = track[i - 1], b = track[i];
        if (a.seconds < from || a.semitones >= level || b.semitones < level) continue;
        return a.seconds + (level - a.semitones) / (b.semitones - a.semitones) * (b.seconds - a.seconds);
    }
    return -1.0;
}

// Seconds the pitch takes from 10 % to 90 % of the way between the two held notes.
double glideSeconds(float rate) {
    GlideRig g(rate);
    constexpr double kLead = 0.3, kGlide = 0.6;
    g.key(kFromNote);
    g.rig.pullFrames(static_cast<int32_t>(rate * kLead));
    g.key(kToNote);  // the first key still held: legato
    g.rig.pullFrames(static_cast<int32_t>(rate * kGlide));
    const auto track = pitchTrack(g.rig.left(), rate);
    const double low = meanPitch(track, 0.1, kLead),
                 high = meanPitch(track, kLead + kGlide - 0.1, kLead + kGlide);
    EXPECT_NEAR(low, kFromNote - 69, 0.02) << rate;
    EXPECT_NEAR(high, kToNote - 69, 0.02) << rate;
    const double t10 = timeReaching(track, kLead, low + 0.1 * (high - low));
    const double t90 = timeReaching(track, kLead, low + 0.9 * (high - low));
    EXPECT_GT(t10, kLead) << rate;
    EXPECT_GT(t90, t10) << rate;
    return t90 - t10;
}

// The knob's time read as the step per 44-sample block at 44.1 kHz: 127 / (10 x time) notes a
// block, so 80 % of an octave takes 9.6 / step blocks of 44 / 44100 s.
TEST(GlideTime, EveryRateGlidesInTheTimeOf44100Hz) {
    const double blocks = 0.8 * (kToNote - kFromNote) / (127.0 / (10.0 * kGlideMs));
    const double expected = blocks * 44.0 / 44100.0;
    for (const float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        const double measured = glideSeconds(rate);
        // A glide ends on a block boundary of its own rate; the period track adds a little more.
        EXPECT_NEAR(measured, expected, 44.0 / rate + 0.0003)
            << rate << " Hz: " << 1000.0 * measured << " ms";
    }
}

// At 44.1 kHz the glided note moves by exactly the step of 127 / (10 x time) notes each block,
// as it always has, so what is heard there stays the same sample for sample.
TEST(GlideTime, At44100HzEachBlockStepsByTheKnobsNotesPerBlock) {
    GlideRig g(44100.0f);
    SynthEngine& e = g.rig.engine();
    g.key(kFromNote);
    g.rig.renderBlocks(20);
    ASSERT_EQ(e.glidePosition[0], static_cast<float>(kFromNote));
    g.key(kToNote);
    const float step = 127.0f / (kGlideMs * 10.0f);
    float expected = static_cast<float>(kFromNote);
    int32_t moving = 0;
    for (int32_t b = 0; b < 250; ++b) {
        g.rig.renderBlocks(1);
        expected = std::min(expected + step, static_cast<float>(kToNote));
        ASSERT_EQ(e.glidePosition[0], expected) << "block " << b;
        if (expected < kToNote) ++moving;
    }
    EXPECT_EQ(e.glidePosition[0], static_cast<float>(kToNote));
    EXPECT_GT(moving, 150);  // the comparison covered the glide, not only its end
}

}  // namespace
}  // namespace ostinar::test
