// SynthEngine::prepare: allocation, defaults, the shared tables and the order in which the modules
// are prepared. Every allocation goes through engine_alloc, so any one of them can be made to fail.
#include <cmath>

#include "engine/engine_alloc.h"
#include "engine/synth_engine.h"
#include "engine/tables.h"

namespace ostinar {

namespace {
using namespace table_functions;

// The five power tables are all built over this one input range in prepareTables, so a change here
// moves the scale of every one of them together.
constexpr float kExpLo = kExpTableLo, kExpHi = kExpTableHi;
constexpr int32_t kFilterInitCode = 2;
// The VCA and AUX envelopes are initialised from the same settings block, and prepareModules
// rewrites its kind cell between the two groups.
constexpr int32_t kVcaEnvelopeKind = 2, kAuxEnvelopeKind = 1;
}  // namespace

// Builds the engine in numbered steps whose order matters: tables first, since the modules take
// pointers to them, then the oscillators, which fix the block and history lengths that the later
// buffers are sized by. Returns 0 on success and 1 when a step fails. Of config only the channel
// count is read; config.sampleRate is ignored and everything is built at kPrepareSampleRateHz.
int32_t SynthEngine::prepare(const ModuleMessage& config) {
    freeBuffers();  // a second preparation starts from nothing
    clearConnections();

    // 1. Defaults.
    samplesPerMs = 44.1f;
    sampleRate = kPrepareSampleRateHz;
    invSampleRate = 1.0f / kPrepareSampleRateHz;
    channels = config.channels;
    masterTune = masterGain = masterGainNow = 1.0f;
    // The modules are initialised for three voices. setControlDefaults later raises activeVoices
    // to 16, which is why the count is sent to the modules again near the end.
    activeVoices = configuredVoices = 3;
    oscCount = kOscillatorCount;
    releaseVoiceLimit = 1;
    // One equal-tempered semitone as a frequency ratio, about 1.05946. It has to be set before
    // prepareTables, which builds the semitone table from it, and before the control defaults and
    // bend steps that also use it.
    semitone = std::pow(2.0, 0.0833333333333333);

    // Shared exit for the steps that can fail: whatever the earlier steps allocated goes back
    // through freeBuffers, and prepare returns before prepared is set to 1.
    const auto fail = [this] {
        freeBuffers();
        return 1;
    };
    if (prepareTables() != 0) return fail();   // 2
    if (prepareModules() != 0) return fail();  // 3..9
    extFifo.prepare();                         // 10
    outFifo = OutputFifo{};
    // The channel count is applied after the FIFO has been replaced by a fresh one; in the other
    // order the assignment would discard it.
    outFifo.setChannels(channels);
    if (prepareBusEffects() != 0) return fail();        // 11
    if (prepareRemainingModules() != 0) return fail();  // 12
    setVoiceDefaults();                                 // 13
    if (prepareEngineSources() != 0) return fail();     // 14
    setControlDefaults();                               // 15..19
    seedVoiceSpread();                                  // 20

    // Every module learns the voice count the render will run, not the count of the early steps.
    tellModulesVoiceCount(activeVoices);
    publishReadouts();
    // Stored last, with release order, so a thread that sees 1 through an acquire load also sees
    // all the setup written before it.
    prepared.store(1, std::memory_order_release);
    return 0;
}

// Builds every table even after one has failed, gathering the results with a bitwise or, so the
// caller gets a single nonzero answer and does the cleanup.
int32_t SynthEngine::prepareTables() {
    int32_t failed = 0;
    failed |= buildRangeTable(sineTable, kTableSize, 0.0f, kSineTableHi, sine, 1);
    failed |= buildRangeTable(exp512Table, kTableSize, kExpLo, kExpHi, pow512);
    failed |= buildRangeTable(exp8Table, kTableSize, kExpLo, kExpHi, pow8);
    failed |= buildRangeTable(exp64Table, kTableSize, kExpLo, kExpHi, pow64);
    failed |= buildRangeTable(exp10Table, kTableSize, kExpLo, kExpHi, pow10);
    failed |= buildRangeTable(exp16Table, kTableSize, kExpLo, kExpHi, pow16);
    semitoneTable = buildSemitoneTable(semitone, kSemitoneTableSize, kSemitoneTableCentre);
    // The size follows the pointer: if the allocation failed it is 0, so the pair never describes
    // entries that do not exist.
    semitoneTableSize = semitoneTable ? kSemitoneTableSize : 0;
    semitoneTableCentre = kSemitoneTableCentre;
    if (!semitoneTable) failed = 1;
    failed |= buildRangeTable(tangentTable, kTableSize, kTangentTableLo, kTangentTableHi, tangent);
    return failed;
}

// Prepares the modules that the rest of the engine takes its sizes from or reads directly. Returns
// 1 at the first group that fails and leaves the freeing to prepare. Each settings block must be
// filled before the init calls that receive it.
int32_t SynthEngine::prepareModules() {
    // 3. Oscillators first: they fix the block and history lengths of the whole engine.
    oscillatorSettings.voiceCount = activeVoices;
    oscillatorSettings.sineTable = sineTable;
    oscillatorSettings.exp10Table = exp10Table;
    oscillatorSettings.exp16Table = exp16Table;
    int32_t failures = 0;
    // Each oscillator is given its one-based number. All of them are tried and the failures
    // summed, so the test comes once, after the loop.
    for (int32_t i = 0; i < kOscillatorCount; ++i)
        failures +=
            oscillators[i].init(oscillatorSettings, kOscillatorCodeInit, kPrepareSampleRateInt, i + 1);
    if (failures) return 1;

    // 4.
    blockSize = oscillators[0].blockSize();
    // Both lengths are read from the first oscillator only after every init has succeeded.
    // Filters, envelopes, VCAs, bus buffers and the later modules are all sized from them, so this
    // cannot move further down.
    historyLength = oscillators[0].historyLength();

    // 5. Filters.
    filterSettings.voiceCount = activeVoices;
    filterSettings.blockSize = blockSize;
    filterSettings.history = historyLength;
    filterSettings.exp512Table = exp512Table;
    filterSettings.exp8Table = exp8Table;
    filterSettings.exp10Table = exp10Table;
    filterSettings.tangentTable = tangentTable;
    filterSettings.sineTable = sineTable;
    for (auto& f : filters)
        if (f.init(filterSettings, kFilterInitCode, kPrepareSampleRateInt) != 0) return 1;

    // 6. VCA envelopes.
    envelopeSettings.voiceCount = activeVoices;
    envelopeSettings.blockSize = blockSize;
    envelopeSettings.history = historyLength;
    envelopeSettings.envelopeKind = kVcaEnvelopeKind;
    // Envelopes 0 and 1 are the VCA pair. The remaining ones wait for step 9, when the kind cell
    // has been switched.
    for (int32_t e = 0; e < 2; ++e)
        if (envelopes[e].init(envelopeSettings, EnvelopeModule::kInitCode, kPrepareSampleRateInt) != 0)
            return 1;

    // 7. Bus buffers.
    for (float** b : {&bus1Buffer, &bus2Buffer, &bus2Left, &bus2Right}) {
        *b = allocateFloats(static_cast<std::size_t>(blockSize));
        // Stops at the first missing buffer; prepare then releases those already obtained.
        if (!*b) return 1;
    }

    // 8. VCAs; the bus summing reads their outputs directly.
    vcaSettings.voiceCount = activeVoices;
    vcaSettings.blockSize = blockSize;
    vcaSettings.history = historyLength;
    for (auto& m : vcas)
        if (m.init(vcaSettings, VcaModule::kInitCode, kPrepareSampleRateInt) != 0) return 1;
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        // These are cached raw pointers into the VCA output ports, so they can be taken only after
        // both VCAs are initialised, and they must be fetched again whenever those buffers are
        // replaced.
        vca1Out[v] = vcas[0].getBusOutput(VcaModule::kBusOutput, v)->data;
        vca2Out[v] = vcas[1].getBusOutput(VcaModule::kBusOutput, v)->data;
    }

    // 9. AUX envelopes.
    envelopeSettings.envelopeKind = kAuxEnvelopeKind;
    for (int32_t e = 2; e < kEnvelopeCount; ++e)
        if (envelopes[e].init(envelopeSettings, EnvelopeModule::kInitCode, kPrepareSampleRateInt) != 0)
            return 1;
    return 0;
}

// Needs blockSize from prepareModules. Filter banks and delays take only the sample rate, while
// choruses and phasers take a settings block that also carries the block length. One failure does
// not stop the others from being initialised; the combined result is returned.
int32_t SynthEngine::prepareBusEffects() {
    int32_t failed = 0;
    for (auto& m : filterBanks) failed |= m.init(kPrepareSampleRateInt);
    for (auto& m : delays) failed |= m.init(kPrepareSampleRateInt);
    chorusSettings.sampleRate = kPrepareSampleRateHz;
    chorusSettings.blockSize = blockSize;
    for (auto& m : choruses) failed |= m.init(chorusSettings);
    phaserSettings.sampleRate = kPrepareSampleRateHz;
    phaserSettings.blockSize = blockSize;
    for (auto& m : phasers) failed |= m.init(phaserSettings);
    return failed;
}

// Initialises the modules that nothing in the earlier steps depends on. Each kind has its own
// settings block, filled with the common voice count, block and history lengths plus the tables it
// needs, so the tables and the oscillator sizes must already be in place.
int32_t SynthEngine::prepareRemainingModules() {
    const int32_t n = activeVoices, b = blockSize, h = historyLength;
    const int32_t rate = kPrepareSampleRateInt;
    int32_t failed = 0;
    mixerSettings.voiceCount = n, mixerSettings.blockSize = b, mixerSettings.history = h;
    mixerSettings.exp10Table = exp10Table;
    failed |= mixer.init(mixerSettings, MixerModule::kInitCode, rate);
    triggerDelaySettings.voiceCount = n, triggerDelaySettings.blockSize = b, triggerDelaySettings.history = h;
    failed |= triggerDelay.init(triggerDelaySettings, TriggerDelayModule::kInitCode, rate);
    noiseSettings.voiceCount = n, noiseSettings.blockSize = b, noiseSettings.history = h;
    failed |= noise.init(noiseSettings, NoiseModule::kInitCode, rate);
    ringModSettings.voiceCount = n, ringModSettings.blockSize = b, ringModSettings.history = h;
    ringModSettings.sineTable = sineTable;
    failed |= ringMod.init(ringModSettings, RingModModule::kInitCode, rate);
    bodeShifterSettings.voiceCount = n, bodeShifterSettings.blockSize = b, bodeShifterSettings.history = h;
    bodeShifterSettings.sineTable = sineTable;
    bodeShifterSettings.sampleRate = kPrepareSampleRateHz;
    failed |= bodeShifter.init(bodeShifterSettings, BodeShifterModule::kInitCode, rate);
    formantSettings.voiceCount = n, formantSettings.blockSize = b, formantSettings.history = h;
    formantSettings.exp512Table = exp512Table;
    formantSettings.exp10Table = exp10Table;
    formantSettings.tangentTable = tangentTable;
    failed |= formant.init(formantSettings, FormantModule::kInitCode, rate);
    sampleHoldSettings.voiceCount = n, sampleHoldSettings.blockSize = b, sampleHoldSettings.history = h;
    sampleHoldSettings.exp64Table = exp64Table;
    for (auto& m : sampleHolds) failed |= m.init(sampleHoldSettings, SampleHoldModule::kInitCode, rate);
    followerSettings.voiceCount = n, followerSettings.blockSize = b, followerSettings.history = h;
    for (auto& m : followers) failed |= m.init(followerSettings, EnvFollowerModule::kInitCode, rate);
    lfoSettings.voiceCount = n, lfoSettings.blockSize = b, lfoSettings.history = h;
    lfoSettings.sineTable = sineTable;
    for (auto& m : lfos) failed |= m.init(lfoSettings, LfoModule::kInitCode, rate);
    // The sequencer block carries 16 voices at this step.
    sequencerSettings.voiceCount = 16, sequencerSettings.blockSize = b, sequencerSettings.history = h;
    failed |= sequencer.init(sequencerSettings, SequencerModule::kInitCode, rate);
    return failed;
}

// Puts every voice slot, not just the active ones, into the free state. The value -1 stands for no
// note, because 0 is itself a valid note number. The follow indices start at the centre entry of
// the semitone table.
void SynthEngine::setVoiceDefaults() {
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        voiceState[v] = kVoiceFree;
        voiceNote[v] = -1;
        stackNote[v] = -1;
        keyHeld[v] = 0;
        glidePosition[v] = 64.0f;
        firstNote[v] = 1;
        for (auto& row : followIndex) row[v] = static_cast<float>(kSemitoneTableCentre);
    }
    for (int32_t i = 0; i < kOscillatorCount; ++i) {
        oscWidth[i] = 0.2f;
        oscAmount[i] = 1.0f;
        oscTuneRatio[i] = 0.4f;
        oscSync[i] = 0;
        oscKeyboardChoice[i] = 1;
        oscSequencerChoice[i] = 0;
        oscKeyboardFollow[i] = 1;
    }
    // Only the two choice cells are cleared here; setControlDefaults afterwards replaces each
    // filter's whole record.
    for (auto& k : filterKeys) k.keyboardChoice = k.sequencerChoice = 0;
    glideOn = 0;
}

// Sets up the signals the engine itself produces, so that they can be patched like module outputs.
// Every voice slot gets a port, but sample buffers are allocated only where the source kind needs
// them. Returns 1 if any allocation failed.
int32_t SynthEngine::prepareEngineSources() {
    // Each buffer holds the history followed by the current block. With a history of 4 and a block
    // of 44, for example, it has 48 samples and the block starts at index 4.
    bufferLength = historyLength + blockSize;
    struct Flags {
        int32_t controlRate, shared, kind, perVoice;
    };
    // Classifies a source by its id. The values follow the field order of Flags: control rate,
    // shared, port kind, per voice. A new source id that is not listed falls into the default case
    // and becomes a per-voice control signal.
    const auto flagsOf = [](int32_t s) -> Flags {
        switch (s) {
            case kSourceModWheel:
            case kSourcePad1X:
            case kSourcePad1Y:
            case kSourcePad2X:
            case kSourcePad2Y:
                return {1, 1, kPortSignal, 0};
            case kSourceExternalLeft:
            case kSourceExternalRight:
            case kSourceBusLeft:
            case kSourceBusRight:
                // The external inputs and buses are the only sources here that are not control
                // rate.
                return {0, 1, kPortSignal, 0};
            case kSourceKeyboardGate:
            case kSourceReleaseTrigger:
            case kSourceFollowTrigger1:
            case kSourceFollowTrigger2:
            case kSourceFollowTrigger3:
            case kSourceFollowTrigger4:
                return {1, 0, kPortTrigger, 1};
            case kSourceExternalTrigger1:
            case kSourceExternalTrigger2:
            case kSourceEndTrigger1:
            case kSourceEndTrigger2:
                // These triggers are marked shared but still per voice. That costs no sample
                // memory, since trigger ports leave the loop below before the allocation.
                return {1, 1, kPortTrigger, 1};
            default:
                return {1, 0, kPortSignal, 1};  // keyboard follow 1..4, velocity, aftertouch
        }
    };
    bool failed = false;
    for (int32_t s = 0; s < kEngineSourceCount; ++s) {
        EngineSource& src = sources[s];
        const Flags f = flagsOf(s);
        src.perVoice = f.perVoice;
        src.connections = 0;
        for (int32_t v = 0; v < kVoiceSlots; ++v) {
            SignalPort& p = src.ports[v];
            p = SignalPort{};
            p.controlRate = f.controlRate;
            p.shared = f.shared;
            p.kind = f.kind;
            p.historyLength = historyLength;
            p.blockLength = blockSize;
            // A port starts on the silent samples, so it has something to read even when no buffer
            // of its own follows.
            p.data = silentSamples();
            src.gates[v] = GateRecord{};
            if (f.kind == kPortTrigger) {
                p.aux = &src.gates[v];  // trigger sources carry their gate, never samples
                continue;
            }
            // A source that is not per voice owns one buffer, under voice 0; the ports of the
            // other voices stay on the silent samples.
            if (!f.perVoice && v > 0) continue;
            src.buffers[v] = allocateFloats(static_cast<std::size_t>(bufferLength));
            // The data pointer skips the history, so index 0 is the first sample of the block and
            // negative indices reach back into earlier samples.
            if (src.buffers[v])
                p.data = src.buffers[v] + historyLength;
            else
                failed = true;
        }
    }
    return failed ? 1 : 0;
}

// Sets the state that commands change later, as it stands before the first one arrives. It runs
// after every module has been initialised and raises the voice count to 16, which prepare then
// passes on to the modules.
void SynthEngine::setControlDefaults() {
    // 15.
    middleC = 261.62f;
    for (int32_t k = 0; k < kFilterCount; ++k) {
        filterKeys[k] = FilterKeyRecord{6, 1.0f, k == 0 ? 10000.0f : 1000.0f, 1.0f, 0.0f, 0, 0};
    }
    for (auto& f : keyFollowers) f = KeyboardFollower{127, 60, 0.0f, 64, 64, 1, 1, 1.0f, 0};
    activeVoices = 16;
    polyMode = 1;
    unisonMode = 0;
    glideEveryNote = 0;
    legatoKeepsGate = 1;
    glideRate = 1.0f;
    modWheelValue = modWheelTarget = 0;
    // The oscillator bend starts at one semitone, a ratio of about 1.0595, and the filter bend at
    // one octave, a ratio of 2.
    bendRatioOsc = static_cast<float>(semitone);
    bendRatioFilter = 2.0f;
    // 16.
    computeSmoothing();
    // 17.
    for (int32_t i = 0; i < 4; ++i) padValue[i] = padTarget[i] = 0;
    for (auto& b : oscBendFactor) b = 1.0f;
    for (auto& b : filterBendFactor) b = 1.0f;
    stackDepth = 2;
    currentVoice = 0;
    for (int32_t i = 0; i < kBusCount; ++i) filterBankOn[i] = delayOn[i] = modEffectOn[i] = 0;
    chorusNotPhaser = 0;
    const float gains[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    // Both copies of each gain get the same value, so neither starts out differing from the other.
    for (int32_t i = 0; i < 4; ++i) busGain[i] = busGainNow[i] = gains[i];
    for (auto& v : voiceVelocity) v = 0;
    // Entry k holds (k + 1) / 127, so the table starts at 1/127 and ends at exactly 1 in entry
    // 126. Entry 99 holds 100/127, about 0.787; no entry is zero.
    for (int32_t k = 0; k < 127; ++k) velocityTable[k] = static_cast<float>(k + 1) / 127.0f;
    for (auto& c : inputToOutput) c = kNoJack;
    computeStepTables();
    // 18.
    toneOn = 0;
    tonePhase = 0;
    // 19.
    endThresholdHigh = static_cast<float>(std::pow(2.0, -3.0));
    endThresholdMid = static_cast<float>(std::pow(2.0, -3.5));
    endThresholdLow = static_cast<float>(std::pow(2.0, -3.75));
    bus1Level = bus2Level = 0;
    hold = 0;
    allVoicesEachBlock = 0;
}

// Fills three tables of frequency ratios. The first covers one octave either side of unity in
// semitones: entry 0 is 0.5, entry 12 is 1 and entry 24 is 2.
void SynthEngine::computeStepTables() {
    for (int32_t k = 0; k < 25; ++k) semitoneSteps[k] = static_cast<float>(std::pow(2.0, (k - 12) / 12.0));
    intervalSteps[0] = static_cast<float>(std::pow(2.0, -6.0));
    // Odd entries lie a fifth below the octave that follows them, so each octave is split into a
    // fourth and then a fifth. For j = 6 the octave is 1, giving 2/3 in entry 11 and 1 in entry
    // 12; the last entry, 24, is 64.
    for (int32_t j = 1; j <= 12; ++j) {
        const double octave = std::pow(2.0, j - 6);
        intervalSteps[2 * j - 1] = static_cast<float>(2.0 / 3.0 * octave);
        intervalSteps[2 * j] = static_cast<float>(octave);
    }
    // Entry k is a bend of k + 1 semitones: entry 0 is one semitone, entry 11 about 2 and entry 47
    // about 16. There is no entry for zero semitones.
    for (int32_t k = 0; k < 48; ++k) bendSteps[k] = static_cast<float>(powerBySquaring(semitone, k + 1));
}

// Gives each voice a small fixed deviation in pitch and bus balance from a chaotic sequence, the
// logistic map. The start values are constants, so every preparation produces the same spread.
void SynthEngine::seedVoiceSpread() {
    // Staying just below 1 keeps the state strictly between 0 and 1. At exactly 1 the sequence
    // could reach 1, fall to 0 and stay there.
    spreadParameter = 0.9999999;
    spreadState = 0.1;
    const double a = static_cast<double>(0.1f), c = static_cast<double>(0.01f),
                 d = static_cast<double>(1e-4f);
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        // The first step gives 4 x 0.1 x 0.9, about 0.36. Voice 0 then gets a detune of about
        // 1.000036 and bus gains of about 0.5166 and 0.4834.
        spreadState = 4.0 * spreadParameter * spreadState * (1.0 - spreadState);
        const double s = spreadState;
        voiceDetune[v] = 1.0f + static_cast<float>(s * d);
        voiceBus1Gain[v] = static_cast<float>(0.5 + (a * s + c) * s);
        // The same amount is taken from bus 2 as was added to bus 1, so the two gains sum to 1
        // apart from rounding. The shift stays below 0.11.
        voiceBus2Gain[v] = static_cast<float>(0.5 - (a * s + c) * s);
    }
}

}  // namespace ostinar
