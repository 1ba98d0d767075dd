// The per-voice control pass and the module calls of a block: which modules are active, the
// voice states, aftertouch, voice notifications, glide and followers, the keyboard pitches of
// filters and oscillators (and the fixed pitches of oscillators that do not follow the keyboard),
// then every module's process in its fixed order.
#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/module_calls.h"
#include "engine/module_order.h"
#include "engine/render_steps.h"
#include "engine/voice_state_commands.h"

namespace ostinar::render_steps {

namespace {

constexpr float kFixedPitchHz = 500.0f;

// The ratio a sequencer row choice (1..4) multiplies a pitch by; 1 for no row.
inline float sequencerFactor(const SynthEngine& e, int32_t choice) { return e.sequencer.rowRatio(choice); }

// Where askModules keeps the activity of a module; kinds without a flag always run.
template <typename A>
auto activeFlag(A& a, const VcaModule&, int32_t k) {
    return &a.vca[k];
}
template <typename A>
auto activeFlag(A& a, const NoiseModule&, int32_t) {
    return &a.noise;
}
template <typename A>
auto activeFlag(A& a, const FormantModule&, int32_t) {
    return &a.formant;
}
template <typename A>
auto activeFlag(A& a, const RingModModule&, int32_t) {
    return &a.ringMod;
}
template <typename A>
auto activeFlag(A& a, const BodeShifterModule&, int32_t) {
    return &a.bode;
}
template <typename A>
auto activeFlag(A& a, const SampleHoldModule&, int32_t k) {
    return &a.sampleHold[k];
}
template <typename A>
auto activeFlag(A& a, const EnvFollowerModule&, int32_t k) {
    return &a.follower[k];
}
template <typename A>
auto activeFlag(A& a, const LfoModule&, int32_t k) {
    return &a.lfo[k];
}
template <typename A>
auto activeFlag(A& a, const FilterModule&, int32_t k) {
    return &a.filter[k];
}
template <typename A>
auto activeFlag(A& a, const OscillatorModule&, int32_t k) {
    return &a.oscillator[k];
}
template <typename A, typename M>
std::nullptr_t activeFlag(A&, const M&, int32_t) {
    return nullptr;
}

template <typename M>
constexpr bool kHasActiveFlag = !std::is_null_pointer_v<decltype(activeFlag(std::declval<ActiveModules&>(),
                                                                            std::declval<const M&>(), 0))>;

template <typename M>
bool runs(const ActiveModules& a, const M& m, int32_t k) {
    if constexpr (kHasActiveFlag<M>)
        return *activeFlag(a, m, k);
    else
        return true;
}

// Kinds that set a voice's state inline take it so, not through their message switch.
template <typename M>
concept SetsVoiceStateInline = requires(M& m) {
    m.setVoiceState(int32_t{}, int32_t{});
};

void notifyVoice(SynthEngine& e, const ActiveModules& a, int32_t v) {
    const int32_t state = e.voiceState[v];
    forEachModule(e, [&](auto& m, int32_t k) {
        using M = std::remove_cvref_t<decltype(m)>;
        if constexpr (TakesVoiceState<M>) {
            if (!runs(a, m, k)) return;
            if constexpr (SetsVoiceStateInline<M>) {
                m.setVoiceState(v, state);
            } else {
                const auto c = voiceStateCommand(m);
                sendVoiceState(m, e.*c.settings, c.voice, c.state, c.code, v, state);
            }
        }
    });
}

// The semitone ratio of each keyboard follower for one voice, worked out once, when a filter or
// oscillator first asks for it, for all that follow it: base * ratio is what followerFrequency
// gives, to the bit.
class FollowerRatios {
public:
    FollowerRatios(const SynthEngine& e, int32_t v) : e_(e), voice_(v) {}
    // A choice outside 1..kKeyFollowerCount follows nothing: ratio 1.
    float operator()(int32_t choice) {
        if (choice < 1 || choice > kKeyFollowerCount) return 1.0f;
        if (!known_[choice]) {
            ratio_[choice] = e_.followerRatio(choice, voice_);
            known_[choice] = true;
        }
        return ratio_[choice];
    }

private:
    const SynthEngine& e_;
    int32_t voice_;
    float ratio_[kKeyFollowerCount + 1];
    bool known_[kKeyFollowerCount + 1] = {};
};

// What the keyboard pitches of a block share over its voices, worked out once before the voices:
// per filter and oscillator that takes them, the sequencer row's ratio and the factors after it
// that hold for the block, multiplied in the order each pitch takes them.
struct BlockPitches {
    int32_t filterCount = 0;
    int32_t filter[kFilterCount];
    float filterSequencer[kFilterCount];
    float filterBend[kFilterCount];  // bend * master tune
    int32_t oscillatorCount = 0;
    int32_t oscillator[kOscillatorCount];
    float oscillatorSequencer[kOscillatorCount];
    float oscillatorScale[kOscillatorCount];  // bend * tune * amount

    BlockPitches(const SynthEngine& e, const ActiveModules& a) {
        for (int32_t k = 0; k < kFilterCount; ++k) {
            if (!a.filter[k]) continue;
            const int32_t n = filterCount++;
            filter[n] = k;
            filterSequencer[n] = sequencerFactor(e, e.filterKeys[k].sequencerChoice);
            filterBend[n] = e.filterBendFactor[k] * e.masterTune;
        }
        for (int32_t i = 0; i < kOscillatorCount; ++i) {
            if (!a.oscillator[i] || e.oscKeyboardFollow[i] != 1) continue;
            const int32_t n = oscillatorCount++;
            oscillator[n] = i;
            oscillatorSequencer[n] = sequencerFactor(e, e.oscSequencerChoice[i]);
            oscillatorScale[n] = e.oscBendFactor[i] * e.oscTuneRatio[i] * e.oscAmount[i];
        }
    }
};

void sendFilterPitches(SynthEngine& e, const BlockPitches& b, FollowerRatios& follow, int32_t v) {
    FilterSettings& s = e.filterSettings;
    for (int32_t n = 0; n < b.filterCount; ++n) {
        const int32_t k = b.filter[n];
        const FilterKeyRecord& key = e.filterKeys[k];
        float f = key.cutoff * follow(key.keyboardChoice);
        f *= b.filterSequencer[n];
        f *= b.filterBend[n];
        s.voice = v;
        s.cutoff = f;
        s.resonance = key.resonance;
        s.width = key.width;
        s.type = key.type;
        s.gainDb = key.gainDb;
        e.filters[k].handleMessage(s, kFilterCodePitch);
        s.voiceState = e.voiceState[v];
        e.filters[k].handleMessage(s, kFilterCodeVoiceState);
    }
}

void sendOscillatorPitches(SynthEngine& e, const BlockPitches& b, FollowerRatios& follow, int32_t v) {
    OscillatorSettings& s = e.oscillatorSettings;
    for (int32_t n = 0; n < b.oscillatorCount; ++n) {
        const int32_t i = b.oscillator[n];
        float f = e.middleC * follow(e.oscKeyboardChoice[i]);
        f *= b.oscillatorSequencer[n];
        f *= b.oscillatorScale[n] * e.voiceDetune[v] * e.masterTune;
        s.voice = v;
        s.frequency = f;
        s.voiceState = e.voiceState[v];
        s.pulseWidth = e.oscWidth[i];
        s.syncMode = e.oscSync[i];
        s.loRange = e.oscLowRange[i];
        e.oscillators[i].setVoice(s);
    }
}

inline bool resting(int32_t stage) { return stage == kStageFinished || stage == kStageIdle; }

}  // namespace

ActiveModules askModules(const SynthEngine& e) {
    ActiveModules a{};
    forEachModule(e, [&a](const auto& m, int32_t k) {
        if constexpr (kHasActiveFlag<std::remove_cvref_t<decltype(m)>>)
            *activeFlag(a, m, k) = m.isActive() != 0;
    });
    return a;
}

void sendFixedPitches(SynthEngine& e) {
    OscillatorSettings& s = e.oscillatorSettings;
    for (int32_t i = 0; i < kOscillatorCount; ++i) {
        if (e.oscKeyboardFollow[i] != 0) continue;
        s.voice = 0;
        s.frequency = kFixedPitchHz * e.oscBendFactor[i] * e.oscTuneRatio[i] * e.oscAmount[i] * e.masterTune;
        s.pulseWidth = e.oscWidth[i];
        s.voiceState = kVoiceSounding;
        s.syncMode = e.oscSync[i];
        s.loRange = e.oscLowRange[i];
        e.oscillators[i].setVoice(s);
    }
}

// Voice states from the two VCA envelopes, then, for every voice that is sounding or just fell
// silent (every voice in the all-voices mode), aftertouch, notifications and keyboard pitches.
void voicePass(SynthEngine& e, const ActiveModules& a) {
    EngineSource& aftertouch = e.sources[kSourceAftertouch];
    const BlockPitches pitches(e, a);
    for (int32_t v = 0; v < e.activeVoices; ++v) {
        bool touched = false;
        const bool quiet = resting(e.envelopes[0].getStage(v)) && resting(e.envelopes[1].getStage(v));
        if (!quiet) {
            e.voiceState[v] = kVoiceSounding;
            touched = true;
        } else {
            if (e.voiceState[v] == kVoiceSounding) {
                e.voiceState[v] = kVoiceFree;
                e.envelopeSettings.voice = v;
                sendTo(e.envelopes, e.envelopeSettings, kEnvelopeCodeSilenceVoice);
                touched = true;
            }
            e.aftertouchValue[v] = 0.0f;
            e.aftertouchTarget[v] = 0.0f;
        }
        if (!touched && e.allVoicesEachBlock == 0) continue;

        if (aftertouch.connected()) {
            e.aftertouchValue[v] = glideToward(e.aftertouchValue[v], e.aftertouchTarget[v], e.smoothMedium);
            fillSourceBlock(aftertouch.buffers[v], e.historyLength, e.blockSize, e.aftertouchValue[v]);
        } else {
            e.aftertouchValue[v] = 0.0f;
        }
        notifyVoice(e, a, v);
        // Glide and keyboard followers feed the pitches sent next.
        e.updateVoiceControl(v);
        FollowerRatios follow(e, v);
        sendFilterPitches(e, pitches, follow, v);
        sendOscillatorPitches(e, pitches, follow, v);
    }
}

void processModules(SynthEngine& e, const ActiveModules& a) {
    forEachVoiceModule(e, [&a](auto& m, int32_t k) {
        // A VCA that stopped since the last block still has to silence its outputs once: its
        // process does only that while inactive, so it is called either way.
        if (std::is_same_v<std::remove_cvref_t<decltype(m)>, VcaModule> || runs(a, m, k)) m.process();
    });
}

}  // namespace ostinar::render_steps
