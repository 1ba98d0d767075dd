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
// sent under commandLock(), so two threads changing parameters never mix cells;
// the plug-in takes the same lock around the commands it sends itself (notes,
// pitch bend, transport) with the same message.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/engine_lock.h"
#include "engine/module_message.h"
#include "plugin/apply/applier_host.h"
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

    // The plug-in's setParameter: store, apply, notify. Accepts any id and value.
    void setParameter(ParameterId id, float value);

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

    EngineLock& commandLock() { return commandLock_; }

    // Band gains, qualities and the bank volume to the middle, both bank switches
    // on: each step a full parameter change.
    void resetFilterBank();

    // ---- Cables ----
    // Applies one cable value to an input jack: a value that is no output jack
    // unplugs; the cable the input already holds is left untouched.
    void applyCable(float value, int32_t input);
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
    float stored(ParameterId id) const;
    void store(ParameterId id, float value);
    void send(ModuleCode code);
    // Tempo cells of a module whose sync switch is on below one half: the host
    // tempo when on, else 120 and no sync. Returns whether sync is on.
    bool writeTempoSync(ParameterId syncSwitch);

    void applyStored(ParameterId id, GroupRef ref);
    void applyModuleGroup(GroupRef ref);  // under commandLock_
    void applySelector(int index);
    bool applySequencerButton(ParameterId id, int index);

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
    EngineLock commandLock_;
    std::atomic<int> resending_{0};
    std::atomic<int32_t> buttonLatch_[kSequencerButtonCount] = {};
};

}  // namespace ostinar
