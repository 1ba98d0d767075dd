/*
 * Mixes a stereo signal with its own echoes, held in two delay lines that feed themselves and each
 * other. init() comes first, since it allocates the lines; handleMessage() then sets targets only,
 * and process() moves the gains and times towards them as it renders. process() picks one of two
 * forms of run(): one reads and writes the lines, the other leaves them alone while they and the
 * input are all zero. silentRun_ drives that choice, so init(), setSampleRate() and clear()
 * restart it.
 */
#include "engine/modules/delay.h"

#include <cmath>
#include <cstring>

#include "engine/dsp/effect_levels.h"
#include "engine/dsp/one_pole.h"
#include "engine/dsp/silence_scan.h"

namespace ostinar {

namespace {

constexpr float kMsPerMinute = 60000.0f;
// Samples whose times and reads are worked out together.
constexpr int32_t kChunk = 64;

// A beat multiplier n >= 0 gives n beats, n < 0 a beat divided by |n|.
float beatTimeMs(float tempo, int32_t multiplier) {
    // At 120 beats per minute a beat is 500 ms: multiplier 3 gives 1500 ms, -4 gives 125 ms and 0
    // gives 0 ms. The caller keeps a tempo of 0 away from this division.
    const float beat = kMsPerMinute / tempo;
    if (multiplier >= 0) return beat * static_cast<float>(multiplier);
    return beat / std::fabs(static_cast<float>(multiplier));
}

// One step of the time glide changes no bit of the time.
bool timeSettled(double time, double target) {
    // This has to stay the same step as the one in run(), or the glide could be taken for finished
    // while it still moves.
    const double next = time + (target - time) * DelayEffect::kTimeGlidePerSample;
    return std::memcmp(&next, &time, sizeof time) == 0;
}

}  // namespace

int32_t DelayEffect::init(int32_t sampleRate) {
    sampleRate_ = sampleRate == 0 ? 44100.0f : static_cast<float>(sampleRate);
    smoothCoef_ = onePoleCoefficient(sampleRate_ * kGlideSeconds);
    wetTarget_ = wet_ = 1.0f;
    dryTarget_ = dry_ = 0.0f;
    int32_t failed = 0;
    for (auto& l : lines_) {
        failed |= l.configure(sampleRate_, kMaxTimeMs);
        // configure() resets the line's mode, so the mode command has to follow it.
        l.handleMessage(lineCommand_, kDelayLineCodeMode);
    }
    for (int s = 0; s < 2; ++s) {
        feedback_[s] = cross_[s] = feedbackTarget_[s] = crossTarget_[s] = 1.0f;
        timeTarget_[s] = time_[s] = 1000.0f;
    }
    silentRun_ = 0;
    if (failed) freeBuffers();
    return failed;
}

void DelayEffect::setSampleRate(float sr) {
    sampleRate_ = sr;
    smoothCoef_ = onePoleCoefficient(sr * kGlideSeconds);
    for (auto& l : lines_) l.setSampleRate(sr);
    // The rings have a new capacity, so a run counted against the old one proves nothing.
    silentRun_ = 0;
}

void DelayEffect::freeBuffers() {
    for (auto& l : lines_) l.free();
}

void DelayEffect::clear() {
    for (auto& l : lines_) l.clear();
    silentRun_ = 0;
}

int32_t DelayEffect::handleMessage(const DelaySettings& s, int32_t code) {
    if (code != kDelayCodeSettings) return 0;
    dryTarget_ = gainFromDb(s.dryDb);
    wetTarget_ = gainFromDb(s.wetDb);
    const float feedbackDb[2] = {s.feedbackLeftDb, s.feedbackRightDb};
    const float crossDb[2] = {s.crossIntoLeftDb, s.crossIntoRightDb};
    float times[2] = {s.timeLeftMs, s.timeRightMs};
    const int32_t multipliers[2] = {s.beatMultiplierLeft, s.beatMultiplierRight};
    for (int side = 0; side < 2; ++side) {
        float feedback = gainFromDb(feedbackDb[side]);
        if (feedback > kMaxFeedback) feedback = kMaxFeedback;
        float cross = gainFromDb(crossDb[side]);
        // The line's own feedback takes its share first and the cross feedback gets what is left:
        // gains of 0.7 and 0.5 become 0.7 and 0.29.
        if (feedback + cross > kMaxFeedback) cross = kMaxFeedback - feedback;
        feedbackTarget_[side] = feedback;
        crossTarget_[side] = cross;
        // Without sync, or with a tempo of 0, the times in milliseconds stand.
        if (s.tempoSync != 0 && s.tempo != 0.0f) times[side] = beatTimeMs(s.tempo, multipliers[side]);
        // Not a number, or longer than the lines: the longest time.
        timeTarget_[side] = times[side] <= kMaxTimeMs ? times[side] : kMaxTimeMs;
    }
    return 0;
}

void DelayEffect::process(const float* inL, const float* inR, float* outL, float* outR, int32_t count) {
    // An allpass read changes the line's memory, so skipping it would alter later output. Both
    // lines get the same mode command, so the first one's mode answers for both. The input scans
    // come last and run only once the lines are known to be silent.
    const bool silent = linesSilent() && lines_[0].mode() != kDelayLineModeAllpass && allZero(inL, count) &&
                        allZero(inR, count);
    if (silent)
        run<true>(inL, inR, outL, outR, count);
    else
        run<false>(inL, inR, outL, outR, count);
}

// The order has to match the gains and targets arrays in run().
void DelayEffect::keepGains(const float (&gains)[6]) {
    feedback_[0] = gains[0];
    feedback_[1] = gains[1];
    cross_[0] = gains[2];
    cross_[1] = gains[3];
    wet_ = gains[4];
    dry_ = gains[5];
}

template <bool kLinesSilent>
void DelayEffect::run(const float* inL, const float* inR, float* outL, float* outR, int32_t count) {
    float gains[6] = {feedback_[0], feedback_[1], cross_[0], cross_[1], wet_, dry_};
    const float targets[6] = {feedbackTarget_[0], feedbackTarget_[1], crossTarget_[0],
                              crossTarget_[1],    wetTarget_,         dryTarget_};
    bool gliding = false;
    // One gain still away from its target keeps all six gliding for the whole call. Once all are
    // within 1e-4 they jump to their targets together.
    for (int g = 0; g < 6; ++g) gliding |= std::fabs(gains[g] - targets[g]) > kGainSettled;
    if (!gliding)
        for (int g = 0; g < 6; ++g) gains[g] = targets[g];
    float& fbL = gains[0];
    float& fbR = gains[1];
    float& crossL = gains[2];
    float& crossR = gains[3];
    float& wet = gains[4];
    float& dry = gains[5];
    double timeL = time_[0], timeR = time_[1];
    const double targetL = timeTarget_[0], targetR = timeTarget_[1];
    const float c = smoothCoef_;
    DelayLine& left = lines_[0];
    DelayLine& right = lines_[1];
    // What a read of a line of zeros gives, wherever it reads (the reads keep no memory in these
    // modes).
    const float silentL = kLinesSilent ? left.read(0.0f) : 0.0f;
    const float silentR = kLinesSilent ? right.read(0.0f) : 0.0f;
    // Lines of zeros are not read, so times that one more step would leave as they are stay put.
    const bool timesMove = !kLinesSilent || !timeSettled(timeL, targetL) || !timeSettled(timeR, targetR);
    // The times and the silent run are unchanged here, so only the gains need storing.
    if (kLinesSilent && !gliding && !timesMove) {
        // At rest nothing steps: each sample is the sum the loop below forms, without its tests.
        for (int32_t i = 0; i < count; ++i) {
            const float xL = inL[i], xR = inR[i];
            outL[i] = xL * dry + silentL * wet;
            outR[i] = xR * dry + silentR * wet;
        }
        keepGains(gains);
        return;
    }
    int32_t silentRun = silentRun_;
    for (int32_t start = 0; start < count; start += kChunk) {
        // A count of 150 is taken as 64, 64 and 22.
        const int32_t n = count - start < kChunk ? count - start : kChunk;
        // The times glide on their own; the block's reads may then all be taken before it writes.
        float times[2][kChunk], shortest[2] = {kMaxTimeMs, kMaxTimeMs};
        for (int32_t i = 0; i < n; ++i) {
            if (timesMove) {
                timeL += (targetL - timeL) * kTimeGlidePerSample;
                timeR += (targetR - timeR) * kTimeGlidePerSample;
            }
            times[0][i] = static_cast<float>(timeL);
            times[1][i] = static_cast<float>(timeR);
            for (int side = 0; side < 2; ++side) {
                const float t = times[side][i] >= 0.0f ? times[side][i] : 0.0f;  // NaN reads at 0
                shortest[side] = t < shortest[side] ? t : shortest[side];
            }
        }
        // readBefore() works in groups of eight and may touch entries past n, 24 of them for n =
        // 22, so kChunk has to stay a multiple of eight.
        float reads[2][kChunk];
        // Reading ahead needs every delay in the chunk to reach back at least n - 1 samples. At 48
        // kHz a 1 ms delay is about 48 samples, short of the 63 a full chunk needs, so both lines
        // are then read sample by sample between the writes.
        const bool before = !kLinesSilent && left.mode() == kDelayLineModeInvertedSpline &&
                            right.mode() == kDelayLineModeInvertedSpline &&
                            left.readsBeforeClear(shortest[0], n) && right.readsBeforeClear(shortest[1], n);
        if (before) {
            left.readBefore(times[0], reads[0], n);
            right.readBefore(times[1], reads[1], n);
        }
        for (int32_t i = 0; i < n; ++i) {
            if (gliding)
                for (int g = 0; g < 6; ++g) gains[g] = glideToward(gains[g], targets[g], c);
            float dL = silentL, dR = silentR;
            if (!kLinesSilent) {
                dL = before ? reads[0][i] : left.read(times[0][i]);
                dR = before ? reads[1][i] : right.read(times[1][i]);
            }
            const float xL = inL[start + i], xR = inR[start + i];
            if (!kLinesSilent) {
                // Both echoes are read before either line is written, because each write moves the
                // newest sample that delays count from. The spline read inverts, so repeats
                // alternate in sign: with feedback 0.5 and no cross feedback, an impulse of 1
                // returns as about -1, then 0.5, spread over neighbouring samples.
                const float wL = flushTiny(dL * fbL + xL) + dR * crossL;
                const float wR = flushTiny(dR * fbR + xR) + dL * crossR;
                left.write(wL);
                right.write(wR);
                // One non-zero sample in either line restarts the count, as linesSilent() speaks
                // for both.
                silentRun = wL == 0.0f && wR == 0.0f ? silentRun + 1 : 0;
            }
            outL[start + i] = xL * dry + dL * wet;
            outR[start + i] = xR * dry + dR * wet;
        }
    }
    // Capacity is all linesSilent() asks for, and the cap keeps the count from overflowing in a
    // long silence.
    silentRun_ = silentRun < left.capacity() ? silentRun : left.capacity();
    keepGains(gains);
    time_[0] = timeL;
    time_[1] = timeR;
}

}  // namespace ostinar
