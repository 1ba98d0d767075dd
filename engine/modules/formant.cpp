/*
 * Shapes each sounding voice with a chain of bell filters whose settings come from band messages
 * or from a small vowel table. Messages write shared values and copy them to every voice slot;
 * each block, a voice may pick its own vowel, adds its modulation, and redesigns a band only if
 * the result differs from the last one. The filters then glide to the new design while running in
 * place on the output block. Modulation inputs are read once per block, at their first sample.
 * init must succeed before process, as it supplies the jacks and the lookup tables.
 */
#include "engine/modules/formant.h"

#include <cmath>
#include <cstring>

#include "engine/dsp/block_history.h"
#include "engine/dsp/non_finite.h"
#include "engine/dsp/one_pole.h"
#include "engine/float_index.h"
#include "engine/tables.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[1] = {{kPortSignal, 0, 0}};

constexpr float kInitialFrequencyHz = 100.0f;
constexpr float kInitialQ = 1.0f;
constexpr float kMinQ = 0.01f;
constexpr float kMaxQ = 40.0f;
constexpr float kMinFmFrequencyHz = 30.0f;
constexpr float kMaxFmFrequencyHz = 20000.0f;
// A GM amount of 0.5 and a sample of 1 add 6 dB; a band set to 27 dB would reach 33 and is held at
// kMaxGainDb.
constexpr float kGainDbPerGm = 12.0f;
constexpr float kMaxGainDb = 30.0f;
// Deep enough to be silence, shallow enough that 10^(dB/20) stays a normal float: a GM swing
// below it would otherwise make the band's coefficients infinite.
constexpr float kMinGainDb = -120.0f;
constexpr float kQPerRm = 40.0f;
constexpr float kSmoothingMs = 5.0f;
// Outside the 0..1 range of a modulated position, so it never matches one and forces a load.
constexpr float kNoVowel = -1.0f;

// The vowel table: per row the four band frequencies (Hz), gains (dB) and Qs.
struct VowelRow {
    float frequency[FormantModule::kBands];
    float gainDb[FormantModule::kBands];
    float q[FormantModule::kBands];
};
// The column is the band index, which also selects the FM, GM and RM inputs. Columns are not in
// rising frequency (the third row opens with 2430, 500), so sorting them would move the modulation
// to other formants.
constexpr VowelRow kVowels[5] = {
    {{980, 100, 1500, 2500}, {18, -12, 12, 6}, {6, 0.5f, 40, 16}},
    {{410, 580, 1200, 2180}, {18, -6, 11, 5}, {9.4f, 1.4f, 20, 20}},
    {{2430, 500, 3700, 5000}, {15, -12, 11, 8}, {12, 1.4f, 20, 20}},
    {{400, 1500, 840, 2600}, {18, -9, 11, 8}, {9.4f, 1.4f, 20, 20}},
    {{150, 460, 1600, 2050}, {18, -12, 18, 10}, {9, 1.4f, 20, 16}},
};
// Position 0.5 gives 2.5 and so row 2; position 1 gives 5, which would lie past the table without
// this bound.
constexpr int32_t kLastVowelRow = 4;

// Row r = floor(min(5 p, 4)); positions below 0 (and NaN) read row 0.
const VowelRow& vowelAt(float position) { return kVowels[saturatingInt(position * 5.0f, 0, kLastVowelRow)]; }

// lo..hi, NaN to lo.
float within(float x, float lo, float hi) { return x > lo ? (x < hi ? x : hi) : lo; }
}  // namespace

// Releases what an earlier call built, so it can be called again. Returns 0 on success and 1 when
// the jacks or a table cannot be set up.
int32_t FormantModule::init(const FormantSettings& config, int32_t code, int32_t sampleRate) {
    freeBuffers();
    const bool engineConfig = code == kInitCode;
    blockSize_ = engineConfig ? config.blockSize : kBlockSize;
    setRate(static_cast<float>(sampleRate));
    vowelModAmount_ = vowel_ = currentVowel_ = 0.0f;
    for (int b = 0; b < kBands; ++b) {
        bandFrequency_[b] = kInitialFrequencyHz;
        bandGain_[b] = 0.0f;
        bandQ_[b] = kInitialQ;
        fmAmount_[b] = gmAmount_[b] = rmAmount_[b] = 0.0f;
        for (int32_t v = 0; v < kVoiceSlots; ++v) {
            setVoiceBand(b, v, kInitialFrequencyHz, 0.0f, kInitialQ);
            // A band marked free is designed afresh on its first run, so the identity coefficients
            // below are never heard.
            bandRunState_[b][v] = kVoiceFree;
            bandActive_[b][v] = 0;
            lastFrequency_[b][v] = kInitialFrequencyHz;
            lastGain_[b][v] = 0.0f;
            lastQ_[b][v] = kInitialQ;
            memory_[b][v] = BiquadMemory{};
            current_[b][v] = target_[b][v] = kBiquadIdentity;
        }
    }
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        voiceVowel_[v] = kNoVowel;
        // Makes the first process call silence the output of each voice in use that is not
        // sounding.
        ranFlag_[v] = 1;
    }
    if (initJacks(kPorts, config, engineConfig) != 0) return 1;
    if (lendOrBuildTable(config.exp512Table, ownExp512_, kExpTableLo, kExpTableHi, table_functions::pow512,
                         exp512_) ||
        lendOrBuildTable(config.tangentTable, ownTangent_, kTangentTableLo, kTangentTableHi,
                         table_functions::tangent, tangent_)) {
        freeBuffers();
        return 1;
    }
    return 0;
}

void FormantModule::setRate(float sr) {
    sampleRate_ = sr;
    samplePeriod_ = 1.0f / sr;
    // 5 ms at 48000 Hz is a time constant of 240 samples.
    coefficientSmoothing_ = onePoleCoefficient(static_cast<double>(kSmoothingMs) * 0.001 * sr);
}

// Only bands already running need a new design; the others get theirs when they start. The last
// values include modulation, so the next block sees no change and does not design again. Setting
// current_ too avoids a glide from coefficients that belonged to the old rate.
void FormantModule::setSampleRate(float sr) {
    setRate(sr);
    const BiquadRate r = rate();
    for (int b = 0; b < kBands; ++b)
        for (int32_t v = 0; v < kVoiceSlots; ++v)
            if (bandRunState_[b][v] == kVoiceSounding)
                target_[b][v] = current_[b][v] =
                    designFormantBell(lastFrequency_[b][v], lastGain_[b][v], lastQ_[b][v], r);
}

void FormantModule::freeBuffers() {
    out_.free();
    freeRangeTable(ownExp512_);
    freeRangeTable(ownTangent_);
}

// A voice that stops sounding has its output silenced once; ranFlag_ then lets later blocks skip
// it until it runs again.
void FormantModule::process() {
    if (out_.idle()) return;
    for (int32_t v = 0; v < voices_.voices; ++v) {
        if (voices_.state[v] == kVoiceSounding) {
            runVoice(v);
        } else if (ranFlag_[v] == 1) {
            out_.silenceVoice(v);
            ranFlag_[v] = 0;
        }
    }
}

// The caller must have checked that the source is connected, as the pointer is used untested.
float FormantModule::firstSample(int row, int32_t v) const { return in_.source(row, v)->data[0]; }

void FormantModule::runVoice(int32_t v) {
    ranFlag_[v] = 1;
    float* out = out_.samples(0, v);
    keepBlockHistory(out - out_.history, out_.history, blockSize_);
    const SignalPort* audio = in_.source(kAudio, v);
    if (!audio) {
        out_.silenceVoice(v);
        ranFlag_[v] = 0;
        return;
    }
    if (in_.source(kVm, v)) {
        // Vowel 0.2 with amount 1 and a sample of 0.6 gives 0.5, the third row.
        const float position = within(vowelModAmount_ * firstSample(kVm, v) * 0.5f + vowel_, 0.0f, 1.0f);
        currentVowel_ = position;
        // Loading only on a moved position lets a band message's values stand until the VM input
        // moves.
        if (voiceVowel_[v] != position) {
            loadVoiceVowel(v, position);
            voiceVowel_[v] = position;
        }
    }
    copyBlock(out, audio->data, blockSize_);
    for (int b = 0; b < kBands; ++b) {
        if (bandActive_[b][v]) runBand(b, v, out);
        // lastGain_ holds the gain after modulation. A band that reached 0 dB has run this block
        // with that design and is skipped from the next one, until a band message with a gain
        // other than 0 or a vowel load raises the flag again.
        bandActive_[b][v] = lastGain_[b][v] != 0.0f ? 1 : 0;
    }
    // The recursions feed on their own output, so one bad value would persist; all bands of the
    // voice restart from zero memory.
    if (zeroNonFinite(out, blockSize_))
        for (auto& m : memory_) m[v] = BiquadMemory{};
}

void FormantModule::runBand(int b, int32_t v, float* samples) {
    // Starting from the stored values each block keeps modulation from piling up.
    float frequency = voiceFrequency_[b][v], gain = voiceGain_[b][v], q = voiceQ_[b][v];
    if (in_.source(kFm + b, v))
        frequency = within(exp512_(fmAmount_[b] * firstSample(kFm + b, v)) * frequency, kMinFmFrequencyHz,
                           kMaxFmFrequencyHz);
    if (in_.source(kGm + b, v))
        gain = within(gmAmount_[b] * firstSample(kGm + b, v) * kGainDbPerGm + gain, kMinGainDb, kMaxGainDb);
    if (in_.source(kRm + b, v))
        q = within(rmAmount_[b] * firstSample(kRm + b, v) * kQPerRm + q, kMinQ, kMaxQ);

    // An exact comparison is enough here, since unmodulated values come back bit for bit the same.
    const bool fresh = bandRunState_[b][v] != kVoiceSounding;
    const bool changed = frequency != lastFrequency_[b][v] || q != lastQ_[b][v] || gain != lastGain_[b][v];
    if (fresh || changed) {
        target_[b][v] = designFormantBell(frequency, gain, q, rate());
        lastFrequency_[b][v] = frequency;
        lastGain_[b][v] = gain;
        lastQ_[b][v] = q;
    }
    // A starting voice takes its design at once and drops the old memory, so nothing of an earlier
    // note rings or glides into it.
    if (fresh) {
        current_[b][v] = target_[b][v];
        memory_[b][v] = BiquadMemory{};
        bandRunState_[b][v] = voices_.state[v];
    }
    runGlidingBiquad(current_[b][v], target_[b][v], coefficientSmoothing_, memory_[b][v], samples, samples,
                     blockSize_);
}

void FormantModule::setVoiceBand(int b, int32_t v, float frequency, float gainDb, float q) {
    voiceFrequency_[b][v] = frequency;
    voiceGain_[b][v] = gainDb;
    voiceQ_[b][v] = q;
}

// Leaves voiceVowel_ to the caller: runVoice stores the position, the vowel message stores
// kNoVowel.
void FormantModule::loadVoiceVowel(int32_t v, float position) {
    const VowelRow& row = vowelAt(position);
    for (int b = 0; b < kBands; ++b) {
        setVoiceBand(b, v, row.frequency[b], row.gainDb[b], row.q[b]);
        bandActive_[b][v] = 1;
    }
}

int32_t FormantModule::handleMessage(const FormantSettings& s, int32_t localCode) {
    // Band messages with an index out of range go to the nearest band; the voice state message
    // uses the raw index, which there means a voice.
    const int b = s.index < 0 ? 0 : (s.index >= kBands ? kBands - 1 : s.index);
    switch (localCode) {
        case kFormantCodeVoiceCount:
            voices_.setCount(s.voiceCount);
            break;
        case kFormantCodeVoiceState:
            setVoiceState(s.index, s.voiceState);
            break;
        case kFormantCodeBand:
            bandFrequency_[b] = s.frequency;
            bandGain_[b] = s.gainDb;
            bandQ_[b] = s.q > kMinQ ? s.q : kMinQ;
            for (int32_t v = 0; v < kVoiceSlots; ++v) {
                setVoiceBand(b, v, bandFrequency_[b], bandGain_[b], bandQ_[b]);
                // The flag is raised here but not lowered, so a band set to 0 dB still runs one
                // block towards its flat design.
                if (s.gainDb != 0.0f) bandActive_[b][v] = 1;
            }
            break;
        case kFormantCodeBandAmounts:
            fmAmount_[b] = s.fmAmount;
            gmAmount_[b] = s.gmAmount;
            rmAmount_[b] = s.rmAmount;
            break;
        case kFormantCodeVowel:
            vowelModAmount_ = s.vowelModAmount;
            // Repeating the same vowel changes only the modulation amount and keeps bands edited
            // since.
            if (s.vowel != vowel_) {
                vowel_ = currentVowel_ = s.vowel;
                const VowelRow& row = vowelAt(vowel_);
                for (int k = 0; k < kBands; ++k) {
                    bandFrequency_[k] = row.frequency[k];
                    bandGain_[k] = row.gainDb[k];
                    bandQ_[k] = row.q[k];
                }
                // Every voice takes the row; voices on the VM input pick their own again next block.
                for (int32_t v = 0; v < kVoiceSlots; ++v) {
                    loadVoiceVowel(v, vowel_);
                    voiceVowel_[v] = kNoVowel;
                }
            }
            break;
        default:
            break;
    }
    return 0;
}

// Reports the shared settings, without modulation or the vowel a voice picked from its VM input.
void FormantModule::getBand(int32_t band, float& frequency, float& gain, float& q) const {
    const int32_t b = band < 0 ? 0 : (band >= kBands ? kBands - 1 : band);
    frequency = bandFrequency_[b];
    gain = bandGain_[b];
    q = bandQ_[b];
}

}  // namespace ostinar
