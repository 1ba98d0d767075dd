// The filter module's frame and its Biquad family: commands, the audio window, the FM sum, the
// drift, and the per-voice biquad run. The Zorm family lives in filter_zorm.cpp.
#include "engine/modules/filter.h"

#include <cmath>
#include <cstring>

#include "engine/dsp/block_history.h"
#include "engine/dsp/non_finite.h"
#include "engine/dsp/one_pole.h"
#include "engine/engine_alloc.h"
#include "engine/tables.h"

namespace ostinar {

namespace {
constexpr PortSpec kFilterPorts[1] = {{kPortSignal, 0, 0}};

// At 48000 Hz this puts the ceiling at 21600 Hz, below half the rate.
constexpr float kMaxCutoffShare = 0.45f;  // of the sample rate
constexpr float kInitialCutoffHz = 20000.0f;
constexpr float kInitialQ = 1.0f;
constexpr float kInitialDriftRate = 2e-6f;
constexpr float kInitialDriftDepth = 1.0f;
constexpr double kInitialChaos = 0.1;
constexpr double kInitialChaosRate = 1.0;
constexpr float kInitSmoothingMs = 0.5f;
constexpr float kRateChangeSmoothingMs = 0.1f;

// Biquad family.
constexpr float kBaseCutoffGlide = 0.05f;      // per block, toward the drifted cutoff
// Each glide closes a fixed share of the remaining distance. At 0.05 per block about half of a
// cutoff jump is left after 14 blocks, so the time in milliseconds depends on the block size and
// the sample rate.
constexpr float kSetUpCutoffGlide = 0.5f;      // per set-up
constexpr float kSmoothedCutoffGlide = 0.01f;  // per block
constexpr double kCoefficientGlide = 0.001f;   // per sample
// With an RM amount of 1, an input of 0.25 adds 10 to the resonance.
constexpr float kRmQRange = 40.0f;             // Q moved by a full RM swing
constexpr float kMaxQ = 40.0f;
constexpr float kMinRmQ = 0.707f;        // types without a gain floor of 0
constexpr float kPeakQOffset = 0.01f;    // bell, band-pass, notch: resonance + 0.01
constexpr float kButterworthQ = 0.707f;  // the others: resonance + 0.707

// Zorm family, as local code 3 sees it.
constexpr float kZormQScale = 0.2f;
// The documented top resonance of 20 lands exactly here: 20 x 0.2 = 4.
constexpr float kMaxZormQ = 4.0f;
constexpr float kKickPeriodWithoutCutoff = 100.0f;

// A range test, so the Zorm codes must stay consecutive in FilterType with no other type between
// them.
bool isZorm(int32_t type) {
    return type >= static_cast<int32_t>(FilterType::ZormLowPass) &&
           type <= static_cast<int32_t>(FilterType::ZormBandReject);
}
bool hasPeakQ(int32_t type) {
    return type == static_cast<int32_t>(FilterType::Bell) ||
           type == static_cast<int32_t>(FilterType::BandPass) ||
           type == static_cast<int32_t>(FilterType::Notch);
}
// lo..hi, NaN to lo.
float within(float x, float lo, float hi) { return x > lo ? (x < hi ? x : hi) : lo; }
}  // namespace

// Returns 0 on success and 1 when an allocation or a table fails, with everything released again.
// It frees first, so a second init does not leak the earlier buffers.
int32_t FilterModule::init(const FilterSettings& config, int32_t /*code*/, int32_t sampleRate) {
    freeBuffers();
    blockSize_ = config.blockSize > 0 ? config.blockSize : kBlockSize;
    blockPeriod_ = 1.0f / static_cast<float>(blockSize_);
    setRate(static_cast<float>(sampleRate));
    // Needs the msSamples_ that setRate has just stored; 0.5 ms at 48000 Hz is 24 samples.
    sampleSmoothing_ = onePoleCoefficient(static_cast<double>(kInitSmoothingMs) * msSamples_);
    voices_.reset(config.voiceCount);
    in_.clearAll();
    allVoices_ = 0;
    width_ = 0.0f;
    zormLimit_ = 1.0f;
    for (auto& a : fmAmount_) a = 1.0f;
    rmAmount_ = 1.0f;
    driftRate_ = kInitialDriftRate;
    driftDepth_ = kInitialDriftDepth;
    chaos_ = kInitialChaos;
    chaosRate_ = kInitialChaosRate;
    drift_ = 0.0f;
    // Covers every slot rather than the configured voice count, so a later voice count message
    // finds the added slots already in a defined state.
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        type_[v] = lastType_[v] = kInitialType;
        family_[v] = lastFamily_[v] = kFamilyBiquad;
        baseCutoff_[v] = targetCutoff_[v] = lowerCutoff_[v] = kInitialCutoffHz;
        upperCutoff_[v] = smoothedCutoff_[v] = blockQ_[v] = gainDb_[v] = 0.0f;
        baseQ_[v] = kInitialQ;
        kick_[v] = kickPeriod_[v] = 0.0f;
        // A free run state makes the first block of a Biquad voice take the set-up branch, which
        // replaces the identity and zero coefficients below before they are used.
        runState_[v] = kVoiceFree;
        cvStatic_[v] = 1;
        current_[v] = kBiquadIdentity;
        target_[v] = BiquadCoefficients{0.0, 0.0, 0.0, 0.0, 0.0};
        highPassPole_[v] = ZormHighPassPole{};
        lowPassPole_[v] = 0.0;
        for (int n = 0; n < 4; ++n) {
            stateA_[n][v] = stateB_[n][v] = 0.0f;
            lowPassState_[n][v] = 0.0;
        }
        ladder_.clearVoice(v);
    }
    buildZormSaturation(saturation_);

    // One sample before the block, 40 of lookback, then the block: 105 floats per voice for a
    // block of 64.
    windowLength_ = kLookback + blockSize_ + 1;
    const auto fail = [this] {
        freeBuffers();
        return 1;
    };
    cv_ = allocateFloats(static_cast<std::size_t>(kVoiceSlots * blockSize_));
    if (!cv_) return fail();
    if (out_.allocate(kFilterPorts, config.history, blockSize_) != 0) return fail();
    windows_ = allocateFloats(static_cast<std::size_t>(kVoiceSlots * windowLength_));
    if (!windows_) return fail();
    // A nonzero result means failure and ends the chain at once. Tables already built by then are
    // held in the own... members, which freeBuffers releases.
    if (lendOrBuildTable(config.exp512Table, ownExp512_, kExpTableLo, kExpTableHi, table_functions::pow512,
                         exp512_) ||
        lendOrBuildTable(config.exp8Table, ownExp8_, kExpTableLo, kExpTableHi, table_functions::pow8,
                         exp8_) ||
        lendOrBuildTable(config.tangentTable, ownTangent_, kTangentTableLo, kTangentTableHi,
                         table_functions::tangent, tangent_))
        return fail();
    return 0;
}

// Keeps all rate-derived values in step, so change the rate only through here. The rate must not
// be zero, since both it and the cutoff limit are inverted.
void FilterModule::setRate(float sr) {
    sampleRate_ = sr;
    maxCutoff_ = kMaxCutoffShare * sr;
    maxCutoffInverse_ = 1.0f / maxCutoff_;
    msSamples_ = sr * 0.001f;
    samplePeriod_ = 1.0f / sr;
}

// Leaves cutoffs, memories and coefficients alone. The next block designs its Biquad targets at
// the new rate, because biquadRate reads the stored rate when called, and the running coefficients
// glide there.
void FilterModule::setSampleRate(float sr) {
    setRate(sr);
    sampleSmoothing_ = onePoleCoefficient(static_cast<double>(kRateChangeSmoothingMs) * msSamples_);
}

// Only tables the module built itself are handed back here; lent ones stay with the engine.
void FilterModule::freeBuffers() {
    out_.free();
    freeFloats(cv_);
    freeFloats(windows_);
    freeRangeTable(ownExp512_);
    freeRangeTable(ownExp8_);
    freeRangeTable(ownTangent_);
}

// The voice loop prepares each voice and fills the queues, which are run once it ends. The
// counters must be cleared first, or entries of the previous block would run again.
void FilterModule::process() {
    if (out_.idle()) return;
    ladderCount_ = biquadCount_ = bandCount_ = 0;
    for (int32_t v = 0; v < voices_.voices; ++v) {
        if (allVoices_ == 1 || voices_.state[v] == kVoiceSounding) {
            // runState_ is written after runVoice because the voice still has to see whether it
            // ran in the previous block; a skipped voice is marked free and so starts afresh.
            runVoice(v);
            runState_[v] = kVoiceSounding;
        } else {
            runState_[v] = kVoiceFree;
        }
    }
    runQueuedBiquads();
    runQueuedBands();
    runQueuedLadders();
}

void FilterModule::runVoice(int32_t v) {
    fillWindow(v);
    float* out = audioOut(v);
    // Has to happen before the voice writes its new block, since the history in front of the
    // buffer is taken from the samples about to be overwritten.
    keepBlockHistory(out - out_.history, out_.history, blockSize_);
    // A biquad reads only the block's first cutoff modulation; the Zorm models read every sample.
    sumModulation(v, family_[v] == kFamilyZorm ? blockSize_ : 1);
    // The drift is one value shared by all voices but advances once per voice run, so eight
    // running voices move it eight steps a block.
    stepDrift();
    // With a target of 1000 Hz, a drift of 0.02 and a depth of 1 the goal is 1020 Hz; starting
    // from 1000 Hz the first block moves 5 % of the gap, to 1001 Hz.
    baseCutoff_[v] -= (baseCutoff_[v] - (drift_ * driftDepth_ + 1.0f) * targetCutoff_[v]) * kBaseCutoffGlide;
    // A changed type is passed on as a free run state, which sends the voice through set-up below;
    // process marks it sounding again afterwards.
    if (type_[v] != lastType_[v]) {
        lastType_[v] = type_[v];
        runState_[v] = kVoiceFree;
    }
    if (family_[v] == kFamilyZorm)
        runZorm(v);
    else
        runBiquad(v);
}

// w[0] keeps the sample before the block, w[1..40] the tail of the previous window, then the new block.
void FilterModule::fillWindow(int32_t v) {
    float* w = window(v);
    // Must precede the shift, which overwrites w[1..40] and with it this sample when the block is
    // 40 or shorter. For a block of 64, w[0] takes w[64], w[1..40] take w[65..104], and the new
    // input fills w[41..104].
    w[0] = w[blockSize_];
    keepBlockHistory<kLookback>(w + 1, kLookback, blockSize_);
    float* fresh = w + 1 + kLookback;
    const SignalPort* src = in_.source(kAudio, v);
    // Without a source silence is fed in, so the last 40 samples still in the window are played
    // out.
    if (src)
        copyBlock(fresh, src->data, blockSize_);
    else
        std::memset(fresh, 0, sizeof(float) * static_cast<std::size_t>(blockSize_));
}

// cv = amount1 FM1 + amount2 FM2 + amount3 FM3 for the first `needed` samples of the block; formed
// once when every bound source is control-rate.
void FilterModule::sumModulation(int32_t v, int32_t needed) {
    const SignalPort* fm[3] = {in_.source(kFm1, v), in_.source(kFm2, v), in_.source(kFm3, v)};
    // Unpatched inputs count as static. With none bound the sum is 0, and a single audio-rate
    // source is enough to require the sample-by-sample sum.
    int32_t isStatic = 1;
    for (const SignalPort* p : fm)
        if (p && p->controlRate == 0) isStatic = 0;
    cvStatic_[v] = isStatic;
    float* c = cv(v);
    const int32_t n = isStatic ? 1 : needed;
    for (int32_t i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k)
            if (fm[k]) sum += fmAmount_[k] * fm[k]->data[i];
        c[i] = sum;
    }
    if (!isStatic) return;
    // The sum from a local, which the stores cannot be taken to change: a vector fill.
    const float sum = c[0];
    for (int32_t i = 1; i < needed; ++i) c[i] = sum;
}

// The logistic map x <- 4 r x (1 - x), kept inside (0, 1).
double FilterModule::nextChaos() {
    // With a rate of 1 the start value 0.1 gives 0.36, then 0.9216. Zero is a fixed point and 1
    // maps onto it, so reaching either would stop the drift for good; the negated tests also catch
    // NaN.
    chaos_ = chaosRate_ * 4.0 * chaos_ * (1.0 - chaos_);
    if (!(chaos_ > 0.0)) chaos_ = 1e-6;
    if (!(chaos_ < 1.0)) chaos_ = 0.999999;
    return chaos_;
}

void FilterModule::stepDrift() {
    const double x = nextChaos();
    const double d = drift_;
    // Maps the chaos value from 0..1 to +1..-1 and moves the drift a tiny share toward it: x =
    // 0.36 aims at 0.28, and at the initial rate the first step is 5.6e-7. The sum is formed in
    // double so that such small steps lose less to rounding.
    drift_ = static_cast<float>(d - (d - (1.0 - 2.0 * x)) * static_cast<double>(driftRate_));
}

void FilterModule::runBiquad(int32_t v) {
    const int32_t type = type_[v];
    float q = baseQ_[v];
    // Only the first RM sample of the block counts. A low-pass with base 1.707 and RM at -0.5
    // would reach -18.293 and is held at 0.707. Without an RM source the base resonance is used
    // unclamped.
    if (const SignalPort* rm = in_.source(kRm, v))
        q = within(rm->data[0] * kRmQRange * rmAmount_ + baseQ_[v], hasPeakQ(type) ? 0.0f : kMinRmQ, kMaxQ);
    const float c0 = cv(v)[0];
    const BiquadRate rate = biquadRate();

    // Set-up makes current and target coefficients equal and clears the memories, so nothing
    // glides in from an earlier sound. The code after it still runs in the same block and queues a
    // new target, toward which the current coefficients then move.
    if (lastFamily_[v] == kFamilyZorm || runState_[v] == kVoiceFree) {
        baseCutoff_[v] = targetCutoff_[v];
        smoothedCutoff_[v] += (targetCutoff_[v] - smoothedCutoff_[v]) * kSetUpCutoffGlide;
        const float fc =
            limitCutoff(c0 != 0.0f ? exp512_(c0) * smoothedCutoff_[v] : targetCutoff_[v], maxCutoff_);
        blockQ_[v] = q;
        lowerCutoff_[v] = fc;
        target_[v] = current_[v] = designFilterBiquad(type, fc, q, gainDb_[v], rate);
        for (int n = 0; n < 4; ++n) stateA_[n][v] = stateB_[n][v] = 0.0f;
        lastType_[v] = type;
        lastFamily_[v] = family_[v];
    }

    // A modulation of exactly 0 skips the table, as 512^0 is 1; a value of 1/9 doubles the cutoff.
    float fc = c0 != 0.0f ? exp512_(c0) * baseCutoff_[v] : baseCutoff_[v];
    // The self-comparison catches NaN, which would otherwise pass both limits and reach the
    // design.
    fc = fc < kMinCutoffHz || fc != fc ? kMinCutoffHz : fc;
    fc = fc > maxCutoff_ ? maxCutoff_ : fc;
    // The design below uses fc itself; this slower value trails it and is what the next set-up
    // starts from.
    smoothedCutoff_[v] += (fc - smoothedCutoff_[v]) * kSmoothedCutoffGlide;
    lowerCutoff_[v] = smoothedCutoff_[v];
    blockQ_[v] = q;
    lastType_[v] = type;

    // The queue index is not the voice number: with only voices 0 and 3 running, entry 1 belongs
    // to voice 3, and biquadSlot_ leads back to it. The entries hold pointers into member arrays,
    // which must stay untouched until the queue has run.
    const int32_t k = biquadCount_++;
    biquadDesign_[k] = FilterBiquadRequest{type, fc, q, gainDb_[v], &target_[v]};
    biquadSlot_[k] = v;
    biquadMemory_[k] = BiquadMemory{stateA_[0][v], stateA_[1][v], stateB_[0][v], stateB_[1][v]};
    biquadQueue_[k] = BiquadLaneVoice{&current_[v], &target_[v], &biquadMemory_[k], audioIn(v), audioOut(v)};
}

// The voices' targets are designed together; memories are kept in single precision between blocks.
void FilterModule::runQueuedBiquads() {
    if (biquadCount_ == 0) return;
    // Design comes first because the run glides toward the targets it writes.
    designFilterBiquads(biquadDesign_, biquadCount_, biquadRate());
    runGlidingBiquads(biquadQueue_, biquadCount_, kCoefficientGlide, blockSize_);
    for (int32_t k = 0; k < biquadCount_; ++k) {
        const int32_t v = biquadSlot_[k];
        const BiquadMemory& m = biquadMemory_[k];
        stateA_[0][v] = static_cast<float>(m.x1);
        stateA_[1][v] = static_cast<float>(m.x2);
        stateB_[0][v] = static_cast<float>(m.y1);
        stateB_[1][v] = static_cast<float>(m.y2);
        // The flag spares a scan of normal blocks. The memories are cleared along with the output
        // because the recursion would carry a NaN or infinity into every later block.
        if (biquadQueue_[k].nonFinite && scrubNonFinite(v))
            for (int n = 0; n < 4; ++n) stateA_[n][v] = stateB_[n][v] = 0.0f;
    }
}

bool FilterModule::scrubNonFinite(int32_t v) { return zeroNonFinite(audioOut(v), blockSize_); }

// Only stores values, which take effect at the next process. Unknown codes and out-of-range voices
// are ignored, and the result is 0 either way.
int32_t FilterModule::handleMessage(const FilterSettings& s, int32_t localCode) {
    const bool slotInRange = s.voice >= 0 && s.voice < kVoiceSlots;
    switch (localCode) {
        case kFilterCodePitch: {
            if (!slotInRange) break;
            const int32_t v = s.voice;
            type_[v] = s.type;
            targetCutoff_[v] = s.cutoff;
            gainDb_[v] = s.gainDb;
            // Shared by all voices although it arrives with one voice's message, so the last
            // message wins.
            width_ = s.width;
            if (isZorm(s.type)) {
                family_[v] = kFamilyZorm;
                float q = s.resonance * kZormQScale;
                if (q > kMaxZormQ) q = kMaxZormQ;
                // The kick starts only when the limited resonance changes to a value above 3.99,
                // that is a resonance above about 19.95. The pitch message repeats every block, so
                // without the comparison it would restart each time; baseQ_ must therefore be
                // updated after this test.
                if (q > kKickAboveQ && s.type == static_cast<int32_t>(FilterType::ZormLowPass) &&
                    q != baseQ_[v]) {
                    kickPeriod_[v] =
                        targetCutoff_[v] != 0.0f ? 1.0f / targetCutoff_[v] : kKickPeriodWithoutCutoff;
                    kick_[v] = kickBlocks(v);
                }
                baseQ_[v] = q;
            } else {
                family_[v] = kFamilyBiquad;
                // The offset keeps Q above zero at resonance 0: 0.01 for the peak types, 0.707 for
                // the others.
                baseQ_[v] = s.resonance + (hasPeakQ(s.type) ? kPeakQOffset : kButterworthQ);
            }
            break;
        }
        case kFilterCodeVoiceState:
            if (slotInRange) voices_.state[s.voice] = s.voiceState;
            break;
        case kFilterCodeAmounts:
            fmAmount_[0] = s.fmAmount1;
            fmAmount_[1] = s.fmAmount2;
            fmAmount_[2] = s.fmAmount3;
            rmAmount_ = s.rmAmount;
            break;
        case kFilterCodeVoiceCount:
            voices_.setCount(s.voiceCount);
            break;
        case kFilterCodeEveryVoice:
            // Lifts only the sounding test; voices at or above the voice count still do not run.
            allVoices_ = 1;
            break;
        case kFilterCodeSoundingVoices:
            allVoices_ = 0;
            break;
        case kFilterCodeDrift:
            driftRate_ = s.driftRate;
            driftDepth_ = s.driftDepth;
            break;
        default:
            break;
    }
    return 0;
}

SignalPort* FilterModule::getOutput(int32_t voice) { return out_.take(0, voice); }

void FilterModule::releaseOutput(int32_t voice) { out_.drop(0, voice); }

// Slots 13..16 become rows 0..3. The audio slot 17 is ignored here and has its own call, whereas
// clearInput accepts all five.
void FilterModule::bindInput(int32_t slot, const SignalPort* source, int32_t voice) {
    if (slot >= kFm1Slot && slot <= kRmSlot) in_.bind(slot - kFm1Slot, source, voice);
}

void FilterModule::bindAudioInput(const SignalPort* source, int32_t voice) {
    in_.bind(kAudio, source, voice);
}

void FilterModule::clearInput(int32_t slot, int32_t voice) {
    if (slot >= kFm1Slot && slot <= kAudioSlot) in_.clear(slot - kFm1Slot, voice);
}

}  // namespace ostinar
