#pragma once
// Parameter application: the one road from a parameter id and value to the
// engine. A stored id (0..798) is written into the program record, then the whole
// command of its module is rebuilt from the stored values of all that module's ids
// and sent with the plug-in's one message; a cable id plugs or unplugs its input
// jack for every voice; the composite driver controls and the filter-bank reset
// fan out into ordinary parameter changes; the three selector ids move the preset
// selection. Every call, whatever the id, ends with the editor's notification.
//
// The message is never cleared: a command writes only the cells it reads, every
// other cell keeps what an earlier command left there. Commands are built and
// sent in the writers' order (one ordinary lock), so two threads changing
// parameters never mix cells and a module's command always carries the values
// stored last; the events the plug-in sends itself (notes, aftertouch, the
// sustain pedal, transport) take the same order with the same message.
//
// The audio thread never waits for that order: its changes (the ...FromAudio
// calls) take the lock only when it is free, and are otherwise parked for the
// holder, which sends them before it lets the lock go (engine/render_gate.h has
// the whole design). They also never wait for room in the engine's queue: a
// change the queue cannot take is parked the same way.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "engine/module_message.h"
#include "plugin/apply/applier_host.h"
#include "plugin/apply/audio_parking.h"
#include "plugin/apply/engine_command_sink.h"
#include "plugin/apply/parameter_groups.h"
#include "plugin/params/parameter_ids.h"

namespace ostinar {

struct ProgramRecord;

inline constexpr int kSequencerButtonCount = 13;  // ids 358, 359, 368..378
inline constexpr size_t kOutputJackNameBufferSize = 24;

class ParameterApplier {
public:
    ParameterApplier(ProgramRecord& record, ModuleMessage& message, EngineCommandSink& engine,
                     ApplierHost& host);
    ParameterApplier(const ParameterApplier&) = delete;
    ParameterApplier& operator=(const ParameterApplier&) = delete;

    // The plug-in's setParameter: store (held to the id's range), apply, notify. Accepts any id
    // and value.
    // May wait for the writers' order; never call it on the audio thread.
    void setParameter(ParameterId id, float value);
    // The same from the audio thread (MIDI controllers, pitch bend, tempo, control
    // maps): never waits. Module, cable and button ids, and the composite and
    // filter-bank controls; a preset selector moves only in the writers' order
    // and is ignored here.
    void setParameterFromAudio(ParameterId id, float value);

    // An event command: fill(ModuleMessage&) writes its cells, then it is sent in
    // the writers' order.
    template <typename Fill>
    void sendEvent(ModuleCode code, Fill fill) {
        OrderGuard order(*this);
        fill(message_);
        send(code);
    }
    // The same from the audio thread: never waits.
    template <typename Fill>
    void sendEventFromAudio(ModuleCode code, Fill fill) {
        if (order_.try_lock()) {
            AudioTurn turn(*this);
            if (sendParked()) {
                fill(message_);
                if (send(code)) return;
            }
        }
        parking_.parkEvent(code, fill);
    }
    // Sends what the audio thread parked, when the writers' order is free; the
    // render calls it before every engine block.
    void sendParkedFromAudio();
    // The writers' order itself, for a caller that must keep every writer out
    // for a while without sending anything (tests stall writers with it).
    std::mutex& writersLock() { return order_; }

    // While a ResendScope lives, parameter changes re-send a stored state (program
    // load, chunk restore): a sequencer button then keeps its latch and sends
    // nothing, so loading a sound never presses a button.
    class ResendScope {
    public:
        explicit ResendScope(ParameterApplier& applier) : applier_(applier) { ++applier_.resending_; }
        ~ResendScope() { --applier_.resending_; }
        ResendScope(const ResendScope&) = delete;
        ResendScope& operator=(const ResendScope&) = delete;

    private:
        ParameterApplier& applier_;
    };

    // The engine set-up at construction releases every sequencer button.
    void clearSequencerButtonLatches();

    // Band gains, qualities and the bank volume to the middle, both bank switches
    // on: each step a full parameter change.
    void resetFilterBank();

    // ---- Cables ----
    // The output jack plugged into an input once the cable changes sent so far
    // are applied.
    int32_t getInputConnection(int32_t input) const;
    // Routes LFO 2's sine, scaled by the modulation wheel through a free mixer
    // channel, into the FM of oscillators 1..3. 1 done; 2 no mixer channel free;
    // 3 the modulation wheel is already patched (nothing changed for 2 and 3).
    int32_t autoConnect();
    bool isOutputPatched(float output) const;
    bool isLfo2Patched() const;
    // The first mixer channel 0..10 free for the automatic patch, 11 when none is.
    int32_t findFreeMixerChannel() const;
    // Plugs mixer output channel + 1 into the first free FM input of oscillator osc + 1.
    void patchOscillatorFm(int32_t osc, int32_t channel);

    // The input jack driven by a cable id, -1 for any other id.
    static int32_t cableParameterToInputJack(ParameterId id) noexcept;
    // Writes an output jack's name ("None" for -1, for ids outside 0..158 and for
    // the unnamed output 48) into a buffer of at least kOutputJackNameBufferSize bytes.
    static void outputJackName(char* buffer, int32_t output) noexcept;
    // The output jack of a name (exact, case-sensitive; the keyboard gate's old
    // name is accepted); -1 for "None", null and any unknown text.
    static int32_t outputJackFromName(const char* text) noexcept;

private:
    // Holds the writers' order; before letting it go, sends what the audio
    // thread parked meanwhile.
    class OrderGuard {
    public:
        explicit OrderGuard(ParameterApplier& a) : applier_(a) { applier_.order_.lock(); }
        ~OrderGuard() {
            applier_.sendParked();
            applier_.order_.unlock();
        }
        OrderGuard(const OrderGuard&) = delete;
        OrderGuard& operator=(const OrderGuard&) = delete;

    private:
        ParameterApplier& applier_;
    };
    // The audio thread's turn in the order, once its try_lock succeeded: commands
    // are offered to the engine's queue without waiting.
    class AudioTurn {
    public:
        explicit AudioTurn(ParameterApplier& a) : applier_(a) { applier_.fromAudio_ = true; }
        ~AudioTurn() {
            applier_.fromAudio_ = false;
            applier_.order_.unlock();
        }
        AudioTurn(const AudioTurn&) = delete;
        AudioTurn& operator=(const AudioTurn&) = delete;

    private:
        ParameterApplier& applier_;
    };

    float stored(ParameterId id) const;
    void store(ParameterId id, float value);
    // Stores a value held to the id's range (plugin/params/value_range.h); returns the value the
    // editor is told.
    float storeKept(ParameterId id, float value);
    // One command with the message as it stands. False only on the audio thread's
    // turn, when the engine's queue is full: the caller parks its change.
    bool send(ModuleCode code);
    // Counts a send the engine's queue refused.
    bool taken(bool accepted);
    bool unplug(int32_t input);
    bool plug(int32_t output, int32_t input);
    // Under the order: the commands of a stored id's group. False when the audio
    // thread's turn could not send them all.
    bool sendStored(ParameterId id, GroupRef ref);
    // Under the order: what the audio thread parked, in the order it was parked.
    // False when something stays parked (only on the audio thread's turn).
    bool sendParked();
    void notifyVowelBands(GroupRef ref);
    // Tempo cells of a module whose sync switch is on below one half: the host
    // tempo when on, else 120 and no sync. Returns whether sync is on.
    bool writeTempoSync(ParameterId syncSwitch);

    void applyStored(ParameterId id, GroupRef ref);
    void applyModuleGroup(GroupRef ref);  // under the order
    void applySelector(int index);
    // Under the order. False when the audio thread's turn could not send.
    bool applySequencerButton(ParameterId id, int index);
    // Under the order: one cable value to an input jack. A value that is no output
    // jack unplugs; the cable the input already holds is left untouched. False
    // when the audio thread's turn could not send.
    bool applyCable(float value, int32_t input);

    // Voice modules (apply_voice_modules.cpp).
    void applyVcaEnvelope(int vca);
    void applyAuxEnvelope(int aux);
    void writeEnvelopeCells(ParameterId attack, ParameterId slope, ParameterId decay, ParameterId release,
                            ParameterId slopeLevel, ParameterId sustain, ParameterId loop,
                            ParameterId retrigger);
    void applyFilterKeys(int filter);
    void applyFilterMod(int filter);
    void applyFilterSequencer(int filter);
    void applyOscillator(int osc);
    void applyOscillatorFm(int osc);
    void applyOscillatorPwm(int osc);
    void applyOscillatorSequencer(int osc);
    void applyLfo(int lfo);
    void applyNoise();
    void applySequencerSettings();
    void applySequencerStep(int step);
    void applySampleHold(int unit);
    void applyTriggerDelay();
    void applyKeyFollower(int follower);
    void applyFormantVowel();
    void applyFormantBand(int band);
    void applyRingMod();
    void applyBodeShifter();
    void applyFollower(int follower);

    // Buses and global settings (apply_global_settings.cpp).
    void sendVcaLevel(int vca);
    void applyVcaLevel(int vca);
    void applyBusRouting();
    void applyMixer(int channel);
    void applyFilterBank();
    void applyFilterBankVolume();
    void applyDelay();
    void applyChorusSettings();
    void applyPhaserSettings();
    void applyChorusDry();
    void applyEffectChoice();
    void applyModEffectBuses();
    void applyGlide();
    void applyBendRanges();
    void applyPitchBend();
    void applyModWheel();
    void applyPads();
    void applyPlayModeAndDetune(bool sendPlayMode);
    void applyVoiceCount();
    void applyReferenceTone();
    void applyMaster();

    ProgramRecord& record_;
    ModuleMessage& message_;
    EngineCommandSink& engine_;
    ApplierHost& host_;
    std::mutex order_;
    // Set only during the audio thread's turn, read only by the holder of the order.
    bool fromAudio_ = false;
    uint32_t refusedSends_ = 0;
    AudioParking parking_;
    std::atomic<int> resending_{0};
    std::atomic<int32_t> buttonLatch_[kSequencerButtonCount] = {};
};

}  // namespace ostinar
