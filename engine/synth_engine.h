#pragma once
// SynthEngine: the whole signal processor as one plain record. It holds every module by value, the
// settings blocks through which commands reach the modules, the voice tables, the engine-owned
// sources, the patch connection table, the shared lookup tables and the two sample FIFOs.
//
// Threading (the design: engine/render_gate.h). Two kinds of callers, told apart by name:
//   - Writers: any thread holding the plug-in's writers' lock, while a render may run. They call
//     post, tryPost and requestAllNotesOff and nothing else that changes the engine: every change a
//     writer makes reaches the engine through the command queue.
//   - The owner: the render inside its RenderScope, or a thread while no render can run (before the
//     first block, after the last, inside a RenderHold, in prepare and destruction). Every other
//     public operation below is the owner's unless its comment says "any thread". The three that
//     apply at once what a queued command would are named for the rule, ...WhileStopped; a writer
//     posts the command (EngineCommand::dispatch, connect, unplug) instead.
#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/dsp/block_fifo.h"
#include "engine/engine_constants.h"
#include "engine/command_queue.h"
#include "engine/engine_readouts.h"
#include "engine/module_message.h"
#include "engine/modules/bode_shifter.h"
#include "engine/modules/chorus.h"
#include "engine/modules/delay.h"
#include "engine/modules/env_follower.h"
#include "engine/modules/envelope.h"
#include "engine/modules/filter.h"
#include "engine/modules/filter_bank.h"
#include "engine/modules/formant.h"
#include "engine/modules/lfo.h"
#include "engine/modules/mixer.h"
#include "engine/modules/noise.h"
#include "engine/modules/oscillator.h"
#include "engine/modules/phaser.h"
#include "engine/modules/ring_mod.h"
#include "engine/modules/sample_hold.h"
#include "engine/modules/sequencer.h"
#include "engine/modules/trigger_delay.h"
#include "engine/modules/vca.h"
#include "engine/ports.h"
#include "engine/render_gate.h"

namespace ostinar {

// Per filter, the cells the render copies into the filter settings for every voice.
struct FilterKeyRecord {
    int32_t type = 0;
    float resonance = 0;
    float cutoff = 0;  // Hz
    float width = 0;
    float gainDb = 0;
    int32_t keyboardChoice = 0;
    int32_t sequencerChoice = 0;
};

struct KeyboardFollower {
    int32_t threshold = 0;  // note
    int32_t pivot = 0;      // note
    float slope = 0;
    int32_t triggerLow = 0;
    int32_t triggerHigh = 0;
    int32_t glideOn = 0;
    int32_t bendOn = 0;
    float bendSign = 0;
    int32_t steppedGlide = 0;
};

class SynthEngine {
public:
    SynthEngine();
    ~SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    // ---- Lifecycle ----
    // Allocates everything the render needs, builds the tables and prepares every module at
    // 44100 Hz. Reads only `channels` from the message. 0 on success; 1 after freeing everything.
    int32_t prepare(const ModuleMessage& config);
    // Resets every voice and module and passes the rate on. A rate that is not a positive finite
    // number is refused (returns 1, nothing changes).
    int32_t setSampleRate(float rate);
    // Frees every module buffer and engine allocation; harmless twice or on a partly prepared engine.
    void freeBuffers();
    bool isPrepared() const { return prepared.load(std::memory_order_acquire) != 0; }
    // The gate between the render and writers that hold it off (a preset load, a rate change).
    RenderGate& renderGate() { return renderGate_; }

    // ---- Audio road (host audio thread, inside a RenderScope) ----
    // Serve at most `frames` frames from the output FIFO, rendering one block when too few are
    // buffered, after applying the commands queued for it; `frames` returns the count written,
    // `more` 1 when frames remain buffered.
    // While the engine is not prepared they write zeros (accumulating: add nothing).
    int32_t pullReplacing(float* left, float* right, int32_t& frames, int32_t& more);
    int32_t pullAccumulating(float* left, float* right, int32_t& frames, int32_t& more);
    // Host input into the external-input FIFO; a null channel pushes zeros. Ignored while not prepared.
    int32_t pushExternalInput(const float* left, const float* right, int32_t frames);
    // One internal block into left/right.
    void renderBlock(float* left, float* right);

    // ---- Writers (engine/engine_commands.cpp; the caller holds the writers' lock) ----
    // Queues a command or cable change for the render's next block. post waits while the queue is
    // full, except on the render's own thread; a command that may allocate (a sample-rate
    // change), or any command while the render is held off or has stopped, or finds the queue full
    // on the render's thread, is applied at once with the render held off, after the queue.
    // tryPost never waits: false when the queue is full, and nothing is queued.
    void post(const EngineCommand& command);
    bool tryPost(const EngineCommand& command);
    // Every note off at the start of the next block the engine's owner applies: from any thread,
    // never waiting, without the writers' lock (a preset load, an overlapping audio callback).
    void requestAllNotesOff() { allNotesOffRequested_.store(1); }
    // The owner applies the pending all-notes-off and every queued command, oldest first.
    void drainCommands();

    // ---- Commands (engine/dispatch*.cpp; the owner) ----
    // One command applied at once, read-outs published after it. Codes without a meaning, and
    // values outside 1..137, change nothing. Always 0. Code 16 writes its clamped pulse width back
    // into the message.
    int32_t dispatchWhileStopped(ModuleMessage& message, ModuleCode code);
    // The same command without publishing, for code already inside a larger step (a drain,
    // allNotesOff's note-off).
    int32_t applyCommand(ModuleMessage& message, ModuleCode code);

    // ---- Patch routing (the owner, except getInputConnection) ----
    // Makes the cable at once unless the input already holds one or either id is not a jack.
    // Always 0.
    int32_t connectWhileStopped(int32_t out, int32_t in);
    void unplugInputWhileStopped(int32_t in);
    // Any thread: the output plugged into an input once every cable change posted so far (or made
    // by the owner) is applied; -1 for none.
    int32_t getInputConnection(int32_t in) const;

    // Routing steps inside the cable changes.
    SignalPort* resolveOutput(int32_t out, int32_t voice);
    void bindInput(int32_t in, const SignalPort* port, int32_t voice);
    void clearInput(int32_t in, int32_t voice);
    void releaseSource(int32_t out, int32_t voice);
    SignalPort* globalSource(EngineSourceId source, int32_t voice);
    void releaseGlobalSource(EngineSourceId source);
    static bool isOutputJack(int32_t out) { return out >= 0 && out < kOutputJackCount; }
    static bool isInputJack(int32_t in);

    // ---- Notes, voices and gates (engine/voices.cpp) ----
    // Steps of the note and mode commands (ModuleCode
    // 1: noteOn/noteOff Poly when polyMode is 1, else Mono, and releaseEveryKey for a note-off of
    // a note below 0; 112: setHold; 24: forgetAllNotes after its mode settings; 101/24:
    // setVoiceCount). Note commands read `note` and `velocity` of the message; notes clamp to
    // 21..127, velocities to 0..126.
    void noteOnPoly(const ModuleMessage& m);
    void noteOffPoly(const ModuleMessage& m);
    void noteOnMono(const ModuleMessage& m);
    void noteOffMono(const ModuleMessage& m);
    // Gate on (on != 0) or off of one voice slot of a trigger source's 32 records.
    void setGate(GateRecord* records, int32_t on, int32_t voice);
    // Gate on of follow trigger `follower` (1..4) for the voice when the note is in its range.
    void keyRangeTrigger(int32_t note, int32_t voice, int32_t follower);
    // Follower output and semitone position of one voice; fills the follower's buffer if patched.
    void keyboardFollow(float note, int32_t voice, int32_t follower);
    // The follower's semitone ratio for the voice; 1 for a follower outside 1..4.
    float followerRatio(int32_t follower, int32_t voice) const;
    // base x followerRatio: a follower outside 1..4 gives base.
    float followerFrequency(float base, int32_t follower, int32_t voice) const {
        return base * followerRatio(follower, voice);
    }
    // Hold pedal: while on, let-go keys keep their gates; turning it off closes them.
    void setHold(int32_t on);
    // Play-mode change: every key up (release trigger where a gate was on), stack emptied, every
    // note forgotten.
    void forgetAllNotes();
    // All notes off (a note-off for a note below 0): every key let go at once as its own note-off
    // would let it go, whatever the mono stack holds (a key struck twice leaves two entries), and
    // the stack emptied, so no key comes back. The hold pedal keeps what it holds until it goes up.
    void releaseEveryKey();
    // Voice count 1..32 (clamped) and release limit count - 1, told to every module.
    void setVoiceCount(int32_t n);
    // allNotesOff: nothing sounds until the next note: every gate closed without firing the
    // release trigger, held keys and the mono stack forgotten, then the reset.
    void allNotesOff() { silenceAllNotes(); }
    // reset: every envelope voice idled (open gates taken as seen, so nothing restarts), the bus
    // effects cleared and the samples of both FIFOs zeroed; gates, notes and indexes stay.
    void reset() { resetVoices(); }
    void silenceAllNotes();
    void resetVoices();
    // Per-block voice control for the render:
    //  - updateVoiceControl(v): glide, then the four keyboard followers of voice v. Call it in the
    //    voice pass for each voice the pass touches, before sending that voice's oscillator and
    //    filter pitches (they read followerFrequency).
    //  - updateVoicesForBlock(): the same for every slot below activeVoices, for a render that
    //    does not touch voices one by one.
    //  - clearBlockTriggers(): once at the end of the block: clears the one-block trigger flags
    //    (keyboard, release, follow, end and external triggers). Commands never arrive during a
    //    block, so a flag a note raised before the block has been seen by all of it.
    void updateVoiceControl(int32_t v);
    void updateVoicesForBlock();
    void clearBlockTriggers();

    // ---- Read-outs for the editor (any thread; what the owner last published) ----
    int32_t takeExternalInputActivityLeft() { return extActivityLeft.exchange(0); }
    int32_t takeExternalInputActivityRight() { return extActivityRight.exchange(0); }
    int32_t takeLfoTick(int32_t which) { return readouts_.takeLfoTick(which != 0 ? 1 : 0); }
    int32_t getEnvFollowerGate(int32_t follower) const;
    void getFormantBand(int32_t band, float& frequency, float& gain, float& width) const;
    int32_t getSequencerStep() const { return readouts_.sequencerStep(); }
    int32_t isVoiceGateOn(int32_t voice) const;
    void idle() {}

    // ---- Head ----
    std::atomic<int32_t> prepared{0};
    // Output FIFO (two blocks; frames buffered from index 0), filled one block at a time.
    OutputFifo outFifo;
    float samplesPerMs = 0;
    float sampleRate = 0;
    float invSampleRate = 0;
    int32_t blockSize = 0;
    int32_t historyLength = 0;
    int32_t channels = 0;
    int32_t bufferLength = 0;
    int32_t bus1Idle = 0, bus2Idle = 0;
    float endThresholdHigh = 0, endThresholdMid = 0, endThresholdLow = 0;
    float bus1Level = 0, bus2Level = 0;
    float levelSmoothing = 0;
    int32_t bus1EndGate = 0, bus2EndGate = 0;
    // Set by every gate change of an engine source (the only way a one-block flag goes up). Until
    // then the flags of the slots below triggersClearBelow are known to be down, and
    // clearBlockTriggers has nothing to do for a voice count within them.
    int32_t blockTriggersRaised = 1;
    int32_t triggersClearBelow = 0;
    int32_t bus1Loud = 0, bus2Loud = 0;
    int32_t hold = 0;
    float masterTune = 0;
    float masterGain = 0;
    float masterGainNow = 0;
    float* bus1Buffer = nullptr;
    float* bus2Buffer = nullptr;
    float* bus2Left = nullptr;
    float* bus2Right = nullptr;
    const float* vca1Out[kVoiceSlots] = {};
    const float* vca2Out[kVoiceSlots] = {};

    // ---- Modules and settings blocks ----
    OscillatorModule oscillators[kOscillatorCount];
    OscillatorSettings oscillatorSettings;
    FilterModule filters[kFilterCount];
    FilterSettings filterSettings;
    EnvelopeSettings envelopeSettings;
    EnvelopeModule envelopes[kEnvelopeCount];  // 0, 1: VCA 1, VCA 2; 2..7: AUX 1..6
    VcaSettings vcaSettings;
    VcaModule vcas[kVcaCount];
    MixerModule mixer;
    MixerSettings mixerSettings;
    TriggerDelayModule triggerDelay;
    TriggerDelaySettings triggerDelaySettings;
    NoiseModule noise;
    NoiseSettings noiseSettings;
    LfoModule lfos[kLfoCount];
    LfoSettings lfoSettings;
    EnvFollowerModule followers[kFollowerCount];
    FollowerSettings followerSettings;
    FormantModule formant;
    FormantSettings formantSettings;
    RingModModule ringMod;
    RingModSettings ringModSettings;
    BodeShifterModule bodeShifter;
    BodeShifterSettings bodeShifterSettings;
    SampleHoldModule sampleHolds[kSampleHoldCount];
    SampleHoldSettings sampleHoldSettings;
    FilterBankSettings filterBankSettings;
    int32_t filterBankOn[kBusCount] = {};
    FilterBankEffect filterBanks[kBusCount];
    DelaySettings delaySettings;
    int32_t delayOn[kBusCount] = {};
    DelayEffect delays[kBusCount];
    ChorusSettings chorusSettings;
    int32_t modEffectOn[kBusCount] = {};
    ChorusEffect choruses[kBusCount];
    PhaserSettings phaserSettings;
    PhaserEffect phasers[kBusCount];
    int32_t chorusNotPhaser = 0;
    int32_t toneOn = 0;
    float tonePhase = 0;
    SequencerSettings sequencerSettings;
    SequencerModule sequencer;

    // ---- Voice and keyboard state ----
    int32_t configuredVoices = 0;
    int32_t activeVoices = 0;
    int32_t oscCount = 0;
    int32_t releaseVoiceLimit = 0;
    int32_t stackDepth = 0;
    int32_t currentVoice = 0;
    float voiceVelocity[kVoiceSlots] = {};
    int32_t voiceState[kVoiceSlots] = {};
    int32_t voiceNote[kVoiceSlots] = {};
    int32_t oscLowRange[kOscillatorCount] = {};
    int32_t keyHeld[kVoiceSlots] = {};
    int32_t firstNote[kVoiceSlots] = {};
    float middleC = 0;
    int32_t polyMode = 0, unisonMode = 0;
    int32_t glideEveryNote = 0, legatoKeepsGate = 0;
    int32_t allVoicesEachBlock = 0;
    float followValue[kKeyFollowerCount][kVoiceSlots] = {};
    float followIndex[kKeyFollowerCount][kVoiceSlots] = {};
    float glidePosition[kVoiceSlots] = {};
    float stackVelocity[kVoiceSlots] = {};
    int32_t stackNote[kVoiceSlots] = {};
    KeyboardFollower keyFollowers[kKeyFollowerCount];

    // ---- Engine sources (indexed by EngineSourceId) ----
    EngineSource sources[kEngineSourceCount];

    // ---- Per-module engine values and tables ----
    float oscWidth[kOscillatorCount] = {};
    float oscAmount[kOscillatorCount] = {};
    float oscTuneRatio[kOscillatorCount] = {};
    int32_t oscSync[kOscillatorCount] = {};
    int32_t oscKeyboardChoice[kOscillatorCount] = {};
    int32_t oscSequencerChoice[kOscillatorCount] = {};
    int32_t oscKeyboardFollow[kOscillatorCount] = {};
    FilterKeyRecord filterKeys[kFilterCount];
    float busGain[4] = {};  // bus 1 to left, bus 1 to right, bus 2 to left, bus 2 to right
    float busGainNow[4] = {};
    float velocityTable[127] = {};
    float oscBendFactor[kOscillatorCount] = {};
    float filterBendFactor[kFilterCount] = {};
    float modWheelValue = 0, modWheelTarget = 0;
    float bendRatioOsc = 0, bendRatioFilter = 0;
    float smoothFast = 0, smoothMedium = 0, smoothSlow = 0;
    double semitone = 0;
    float aftertouchValue[kVoiceSlots] = {};
    float aftertouchTarget[kVoiceSlots] = {};
    float padValue[4] = {};  // pad 1 X, pad 1 Y, pad 2 X, pad 2 Y
    float padTarget[4] = {};
    float glideRate = 0;
    // 44100 / sampleRate: glideRate is written for 44-sample blocks at 44.1 kHz.
    float glideRateScale = 1;
    int32_t glideOn = 0;
    float semitoneSteps[25] = {};
    float intervalSteps[25] = {};
    float bendSteps[48] = {};
    double spreadState = 0, spreadParameter = 0;
    float voiceDetune[kVoiceSlots] = {};
    float voiceBus1Gain[kVoiceSlots] = {};
    float voiceBus2Gain[kVoiceSlots] = {};
    int32_t inputToOutput[kInputJackCount];
    RangeTable sineTable, exp512Table, exp8Table, exp10Table, exp16Table, exp64Table;
    float* semitoneTable = nullptr;
    int32_t semitoneTableSize = 0;
    int32_t semitoneTableCentre = 0;
    RangeTable tangentTable;
    // External-input FIFO: host input reaches the external jacks two blocks late.
    ExternalInputFifo extFifo;
    std::atomic<int32_t> extActivityRight{0};
    std::atomic<int32_t> extActivityLeft{0};
    int32_t resetting = 0;

private:
    int32_t prepareTables();
    int32_t prepareModules();
    int32_t prepareBusEffects();
    int32_t prepareRemainingModules();
    int32_t prepareEngineSources();
    void setVoiceDefaults();
    void setControlDefaults();
    void computeSmoothing();
    void computeStepTables();
    void seedVoiceSpread();
    // Tells every module the active voice count (the same local codes the voice-count change uses).
    void tellModulesVoiceCount(int32_t count);
    // Key gates of one slot (engine/voices.cpp).
    void openKey(int32_t v);
    void closeKey(int32_t v, bool openRelease);
    void forgetKeys(bool openRelease);
    void fillVelocity(int32_t v, float value);
    float velocityOf(int32_t velocity) const;
    void freeEngineSources();
    int32_t pull(float* left, float* right, int32_t& frames, int32_t& more, bool accumulate);
    // Nothing plugged in, in the engine and in the posted table.
    void clearConnections();
    void makeCable(int32_t out, int32_t in);
    void removeCable(int32_t in);
    // The posted connection table follows a cable change with the rules makeCable and removeCable
    // apply.
    void notePosted(const EngineCommand& command);
    void applyQueued(EngineCommand& command);
    // Holds the render off, applies the queue and then `command`.
    void applyHeldOff(const EngineCommand& command);
    // Waits for the render to free room in the queue; false when it has stopped, and at once on
    // the render's own thread, where no block can come meanwhile.
    bool awaitRoom();
    void publishReadouts();
    SignalPort* routeOutput(int32_t out, int32_t voice, bool take);
    void routeInput(int32_t in, int32_t voice, const SignalPort* port, bool bind);

    RenderGate renderGate_;
    CommandQueue commands_;
    EngineReadouts readouts_;
    std::atomic<int32_t> postedConnection_[kInputJackCount];
    std::atomic<int32_t> allNotesOffRequested_{0};
    // Blocks the render has started; a writer that saw it stand still while the queue stayed full
    // remembers the count in stoppedAt_ (under the writers' lock), so it waits only once.
    std::atomic<uint64_t> renderBlocks_{0};
    uint64_t stoppedAt_ = 0;
    // The thread that rendered the last block.
    std::atomic<std::thread::id> renderThread_{};
    static_assert(std::atomic<std::thread::id>::is_always_lock_free);
};

}  // namespace ostinar
