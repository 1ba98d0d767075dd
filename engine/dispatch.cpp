// The command dispatcher: every change from outside the audio path is one (message, code) call.
// The route table maps each code to its handler and the instance it addresses; codes without a
// route do nothing. This file also holds the commands that change engine-wide fields: notes,
// play modes, keyboard followers, glide, controllers, voice counts, transport and master.
#include <array>
#include <cmath>

#include "engine/dispatch_commands.h"
#include "engine/synth_engine.h"

namespace ostinar {

namespace {

struct CommandRoute {
    commands::Handler run = nullptr;
    int32_t instance = 0;
};

using RouteTable = std::array<CommandRoute, kLastModuleCode + 1>;

// One row per code, or per run of consecutive codes of numbered units: the
// unit's place in the run is the instance its handler addresses.
struct RouteRow {
    ModuleCode first;
    commands::Handler run;
    int32_t units = 1;
    int32_t firstInstance = 0;
};

using C = ModuleCode;
namespace k = commands;

constexpr RouteRow kRouteRows[] = {
    {C::Note, k::note},
    {C::EnvelopeVca1, k::envelope, 8},
    {C::Oscillator, k::oscillator},
    {C::FilterKeys1, k::filterKeys, 4},
    {C::MixerChannel, k::mixerChannel},
    {C::MixerLevel, k::mixerLevel},
    {C::MixerFlag, k::mixerFlag},
    {C::PlayMode, k::playMode},
    {C::SampleRate, k::sampleRate},
    {C::KeyFollower1, k::keyFollower, 4},
    {C::Glide, k::glide},
    {C::BendRanges, k::bendRanges},
    {C::PitchBend, k::pitchBend},
    {C::ModWheel, k::modWheel},
    {C::Pads, k::pads},
    {C::ReleaseLimit, k::releaseLimit},
    {C::Aftertouch, k::aftertouch},
    {C::FilterMod1, k::filterModulation, 4},
    {C::OscillatorFm, k::oscillatorFm},
    {C::OscillatorPwm, k::oscillatorPwm},
    {C::Vca1Am, k::vcaAm, 2},
    {C::BusGainsLeft, k::busGains, 2},
    {C::FilterBank1Band, k::filterBankBand, 2},
    {C::Vca1Level, k::vcaLevel, 2},
    {C::TriggerDelay, k::triggerDelay},
    {C::Noise, k::noise},
    {C::Delay1, k::delay},
    {C::Delay2, k::delay, 1, 1},  // the second delay's code is apart from the first's
    {C::Chorus1, k::chorus, 2},
    {C::Lfo1, k::lfo, 2},
    {C::SequencerStep, k::sequencerStep},
    {C::SequencerSettings, k::sequencerSettings},
    {C::SequencerRun, k::sequencerRun},
    {C::SequencerStop, k::sequencerStop},
    {C::SequencerStepAndRow, k::sequencerStepAndRow},
    {C::SequencerRow, k::sequencerRow},
    {C::FilterSequencer1, k::filterSequencer, 4},
    {C::OscillatorSequencer, k::oscillatorSequencer},
    {C::VoiceCount, k::voiceCount},
    {C::OscillatorCommon, k::oscillatorCommon},
    {C::ExternalTrigger1, k::externalTrigger, 2},
    {C::ReferenceTone, k::referenceTone},
    {C::Hold, k::hold},
    {C::Follower1, k::envelopeFollower, 4},
    {C::SampleHold1, k::sampleHold, 2},
    {C::RingMod, k::ringMod},
    {C::VoiceSpread, k::voiceSpread},
    {C::Drift, k::drift},
    {C::FormantBand, k::formantBand},
    {C::BodeShifter, k::bodeShifter},
    {C::Phaser1, k::phaser, 2},
    {C::EffectChoice, k::effectChoice},
    {C::ModEffect1, k::modEffectSwitch, 2},
    {C::Master, k::master},
    {C::FormantVowel, k::formantVowel},
};

constexpr RouteTable buildRoutes() {
    RouteTable t{};
    for (const RouteRow& row : kRouteRows) {
        for (int32_t unit = 0; unit < row.units; ++unit) {
            CommandRoute& r = t[static_cast<std::size_t>(nthModuleCode(row.first, unit))];
            if (r.run) throw "a code routed twice";  // fails the build, never runs
            r = CommandRoute{row.run, row.firstInstance + unit};
        }
    }
    return t;
}

constexpr RouteTable kRoutes = buildRoutes();

constexpr int32_t kNoteOnSelector = 3;

const CommandRoute* routeOf(ModuleCode code) {
    const auto c = static_cast<int32_t>(code);
    if (c < kFirstModuleCode || c > kLastModuleCode) return nullptr;
    const CommandRoute& r = kRoutes[static_cast<std::size_t>(c)];
    return r.run ? &r : nullptr;
}

}  // namespace

int32_t SynthEngine::dispatchWhileStopped(ModuleMessage& message, ModuleCode code) {
    // A code without a meaning leaves everything as it was, read-outs included.
    if (!routeOf(code)) return 0;
    applyCommand(message, code);
    publishReadouts();
    return 0;
}

int32_t SynthEngine::applyCommand(ModuleMessage& message, ModuleCode code) {
    if (const CommandRoute* r = routeOf(code)) r->run(*this, message, r->instance);
    return 0;
}

namespace commands {

void note(SynthEngine& e, ModuleMessage& m, int32_t) {
    const bool poly = e.polyMode == 1;
    if (m.selector == kNoteOnSelector) {
        if (poly)
            e.noteOnPoly(m);
        else
            e.noteOnMono(m);
    } else if (m.note < 0) {
        e.releaseEveryKey();
    } else {
        if (poly)
            e.noteOffPoly(m);
        else
            e.noteOffMono(m);
    }
}

void playMode(SynthEngine& e, ModuleMessage& m, int32_t) {
    struct ModeCodes {
        int32_t oscillator, mixer, vca, filter;
    };
    // Mono and unison run every voice slot each block; poly runs only sounding voices.
    constexpr ModeCodes kEveryBlock{kOscillatorCodeEveryVoice, kMixerCodeAllVoicesOn, kVcaCodeAllVoicesOn,
                                    kFilterCodeEveryVoice};
    constexpr ModeCodes kSoundingOnly{kOscillatorCodeSoundingVoices, kMixerCodeAllVoicesOff,
                                      kVcaCodeAllVoicesOff, kFilterCodeSoundingVoices};
    const auto tellModules = [&e](const ModeCodes& c) {
        for (int32_t i = 0; i < kOscillatorCount; ++i)
            e.oscillators[i].handleMessage(e.oscillatorSettings, c.oscillator);
        e.mixer.handleMessage(e.mixerSettings, c.mixer);
        for (auto& v : e.vcas) v.handleMessage(e.vcaSettings, c.vca);
        for (auto& f : e.filters) f.handleMessage(e.filterSettings, c.filter);
    };
    switch (m.playMode) {
        case 0:
        case 1: {
            const bool unison = m.playMode == 1;
            e.setVoiceCount(unison ? clampVoiceCount(e.configuredVoices) : 1);
            e.polyMode = 0;
            e.unisonMode = unison ? 1 : 0;
            e.allVoicesEachBlock = 1;
            tellModules(kEveryBlock);
            e.sequencerSettings.unison = unison ? 1 : 0;
            break;
        }
        case 2:
            e.setVoiceCount(clampVoiceCount(e.configuredVoices));
            e.polyMode = 1;
            e.unisonMode = 0;
            e.sequencerSettings.unison = 0;
            e.allVoicesEachBlock = 0;
            tellModules(kSoundingOnly);
            break;
        default:
            break;
    }
    // Whatever the mode value: no note survives a change of play mode.
    e.sequencer.handleMessage(e.sequencerSettings, kSequencerCodeStop);
    e.forgetAllNotes();
}

void sampleRate(SynthEngine& e, ModuleMessage& m, int32_t) {
    // setSampleRate refuses a rate that is not a positive finite number and then changes nothing,
    // so a zero rate can never reach the divisions that follow from it.
    e.setSampleRate(m.sampleRate);
}

void keyFollower(SynthEngine& e, ModuleMessage& m, int32_t follower) {
    KeyboardFollower& f = e.keyFollowers[follower];
    f.threshold = m.followThreshold;
    f.pivot = m.followPivot;
    f.slope = m.followSlope;
    f.triggerLow = m.followTriggerLow;
    f.triggerHigh = m.followTriggerHigh;
    f.glideOn = m.followGlide == 0 ? 0 : 1;
    f.steppedGlide = (m.followGlide == 0 || m.followGlide == 1) ? 0 : 1;
    f.bendOn = m.followBend == 0 ? 0 : 1;
    f.bendSign = (m.followBend == 0 || m.followBend == 1) ? 1.0f : -1.0f;
}

void glide(SynthEngine& e, ModuleMessage& m, int32_t) {
    e.glideEveryNote = m.glideEveryNote;
    e.legatoKeepsGate = m.legatoKeepsGate;
    e.glideOn = m.busSwitch;
    // glideRate = 127 / (10 x time) note steps per block; a rate of 1 means no glide. A time that
    // is not positive (or NaN) also means no glide, so the glide position can never run away.
    e.glideRate = m.glideTime > 0.0f ? 127.0f / (m.glideTime * 10.0f) : 1.0f;
}

void modWheel(SynthEngine& e, ModuleMessage& m, int32_t) { e.modWheelTarget = m.modWheel; }

void pads(SynthEngine& e, ModuleMessage& m, int32_t) {
    e.padTarget[0] = m.modAmount1;
    e.padTarget[1] = m.modAmount2;
    e.padTarget[2] = m.modAmount3;
    e.padTarget[3] = m.modAmount4;
}

void releaseLimit(SynthEngine& e, ModuleMessage& m, int32_t) {
    int32_t limit = m.releaseVoiceLimit;
    if (limit < 1) limit = 1;
    if (limit >= e.activeVoices) limit = e.activeVoices - 1;
    e.releaseVoiceLimit = limit;
}

void aftertouch(SynthEngine& e, ModuleMessage& m, int32_t) {
    const int32_t n = e.activeVoices < kVoiceSlots ? e.activeVoices : kVoiceSlots;
    for (int32_t v = 0; v < n; ++v) {
        if (e.voiceState[v] != kVoiceSounding) continue;
        if (m.note >= 0 && e.voiceNote[v] != m.note) continue;
        e.aftertouchTarget[v] = m.aftertouch;
    }
}

void busGains(SynthEngine& e, ModuleMessage& m, int32_t side) {
    // busGain holds bus 1 to left, bus 1 to right, bus 2 to left, bus 2 to right.
    e.busGain[side] = m.bus1Gain;
    e.busGain[2 + side] = m.bus2Gain;
}

void voiceCount(SynthEngine& e, ModuleMessage& m, int32_t) {
    // The mono mode keeps its one voice; the new count takes effect when poly or unison returns.
    e.configuredVoices = clampVoiceCount(m.voiceCount);
    if (e.polyMode == 1 || e.unisonMode == 1) e.setVoiceCount(e.configuredVoices);
}

void externalTrigger(SynthEngine& e, ModuleMessage& m, int32_t trigger) {
    EngineSource& s = e.sources[trigger == 0 ? kSourceExternalTrigger1 : kSourceExternalTrigger2];
    e.setGate(s.gates, m.selector, e.currentVoice);
}

void referenceTone(SynthEngine& e, ModuleMessage& m, int32_t) { e.toneOn = m.selector; }

void hold(SynthEngine& e, ModuleMessage& m, int32_t) { e.setHold(m.selector); }

void effectChoice(SynthEngine& e, ModuleMessage& m, int32_t) { e.chorusNotPhaser = m.selector; }

void modEffectSwitch(SynthEngine& e, ModuleMessage& m, int32_t bus) { e.modEffectOn[bus] = m.busSwitch; }

void master(SynthEngine& e, ModuleMessage& m, int32_t) {
    e.masterTune = m.amount;
    e.masterGain =
        static_cast<float>(std::pow(10.0, static_cast<double>(m.level) / 20.0));  // gain = 10^(dB/20)
}

}  // namespace commands
}  // namespace ostinar
