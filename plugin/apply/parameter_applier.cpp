/*
 * Turns a parameter change into engine commands and an editor notification. A stored id goes into
 * the record first, then its group's handler reads the record back through stored(), fills the
 * shared message and sends it, so the record is the only source of command values. Ordinary
 * callers take the order lock and may wait; the audio thread only tries the lock and parks the id
 * or event when it cannot send. Whoever next holds the order sends the parked work. The handlers
 * return nothing useful about delivery, so success is read from a counter of refused sends.
 */
#include "plugin/apply/parameter_applier.h"

#include "plugin/apply/value_reading.h"
#include "plugin/params/composite_controls.h"
#include "plugin/params/float_to_int.h"
#include "plugin/params/fx_settings.h"
#include "plugin/params/parameter_names.h"
#include "plugin/params/program_record.h"
#include "plugin/params/value_range.h"

namespace ostinar {

// Keeps references to all four arguments, so each of them must outlive the applier.
ParameterApplier::ParameterApplier(ProgramRecord& record, ModuleMessage& message, EngineCommandSink& engine,
                                   ApplierHost& host)
    : record_(record), message_(message), engine_(engine), host_(host) {}

// The one road of stored values into the engine's commands.
float ParameterApplier::stored(ParameterId id) const { return boundedStoredValue(record_.value(id)); }

void ParameterApplier::store(ParameterId id, float value) { record_.setValue(id, value); }

// Lets the void apply methods report failure: sendStored compares this counter before and after a
// group's commands instead of collecting a result from each send.
bool ParameterApplier::taken(bool accepted) {
    if (!accepted) ++refusedSends_;
    return accepted;
}

// Needs the order held, because both fromAudio_ and the message cells belong to its holder. Off
// the audio thread's turn it reports success unconditionally.
bool ParameterApplier::send(ModuleCode code) {
    if (fromAudio_) return taken(engine_.tryDispatch(message_, code));
    engine_.dispatch(message_, code);
    return true;
}

bool ParameterApplier::unplug(int32_t input) {
    if (fromAudio_) return taken(engine_.tryUnplugInput(input));
    engine_.unplugInput(input);
    return true;
}

bool ParameterApplier::plug(int32_t output, int32_t input) {
    if (fromAudio_) return taken(engine_.tryConnect(output, input));
    engine_.connect(output, input);
    return true;
}

// The switch is inverted: a stored 0.0 turns sync on, while 0.5 already gives 120 and a tempoSync
// of 0.
bool ParameterApplier::writeTempoSync(ParameterId syncSwitch) {
    const bool on = stored(syncSwitch) < 0.5f;
    message_.tempo = on ? static_cast<float>(host_.hostTempo()) : 120.0f;
    message_.tempoSync = on ? 1 : 0;
    return on;
}

// Callers must pass on the returned value rather than their own, so that the editor shows what the
// record holds when the input was out of range.
float ParameterApplier::storeKept(ParameterId id, float value) {
    const float kept = heldParameterValue(id, value);
    store(id, kept);
    return kept;
}

// Must not be called with the order held, for instance from a sendEvent fill: applyStored locks
// the same std::mutex, which is not recursive.
void ParameterApplier::setParameter(ParameterId id, float value) {
    float told = value;
    if (isStoredParameter(id)) {
        const GroupRef ref = parameterGroup(id);
        told = storeKept(id, value);
        applyStored(id, ref);
    } else if (const int driver = compositeDriver(id); driver >= 0) {
        const int offset = id - kDriverControlBase[driver];
        // Each driver fans out to three consecutive member numbers: driver 0 gives 1, 2, 3 and
        // driver 2 gives 7, 8, 9. Every member is stored, sent and notified by its own call before
        // the composite id is notified below.
        for (int k = 1; k <= 3; ++k) setParameter(compositeMember(offset, 3 * driver + k), value);
    } else if (id == kResetFilterBankCommand) {
        if (value > 0.5f) resetFilterBank();
    }
    host_.notifyEditor(id, told);
}

void ParameterApplier::setParameterFromAudio(ParameterId id, float value) {
    float told = value;
    if (isStoredParameter(id)) {
        const GroupRef ref = parameterGroup(id);
        // Leaves before storing, so an ignored selector changes neither the record nor what the
        // editor shows.
        if (ref.group == ParameterGroup::PresetSelector) return;
        told = storeKept(id, value);
        bool sent = false;
        if (order_.try_lock()) {
            AudioTurn turn(*this);
            // Older parked work goes first to keep the changes in order; if any of it stays
            // parked, this change is not attempted and joins the queue behind it.
            sent = sendParked() && sendStored(id, ref);
        }
        // Reached when the lock was busy, older work was refused or one of this group's own
        // commands was refused. Parking the id alone is enough, since its value is already in the
        // record and the whole group is rebuilt from there later.
        if (!sent) parking_.parkParameter(id);
        notifyVowelBands(ref);
    } else if (const int driver = compositeDriver(id); driver >= 0) {
        const int offset = id - kDriverControlBase[driver];
        for (int k = 1; k <= 3; ++k) setParameterFromAudio(compositeMember(offset, 3 * driver + k), value);
    } else if (id == kResetFilterBankCommand) {
        // Repeats the reset steps here instead of calling resetFilterBank, whose setParameter
        // calls may wait for the lock. Each step is sent or parked on its own.
        if (value > 0.5f)
            for (const ParameterStep& step : kFilterBankReset) setParameterFromAudio(step.id, step.value);
    }
    host_.notifyEditor(id, told);
}

void ParameterApplier::sendParkedFromAudio() {
    // The empty test must come before try_lock: once the lock is taken, only the AudioTurn below
    // releases it, so returning after a successful try_lock would leave it held.
    if (parking_.empty() || !order_.try_lock()) return;
    AudioTurn turn(*this);
    sendParked();
}

// Runs with the order held. A parked id is sent with the value stored now, not the one it had when
// parked, whereas a parked event carries its own message.
bool ParameterApplier::sendParked() {
    return parking_.send([this](ParameterId id) { return sendStored(id, parameterGroup(id)); },
                         [this](const AudioParking::Event& e) {
                             // Overwrites every cell, so a later command cannot count on cells
                             // written before this event.
                             message_ = e.message;
                             return send(e.code);
                         });
}

void ParameterApplier::applyStored(ParameterId id, GroupRef ref) {
    // Selectors run without the lock: applySelector sends no command itself but calls the host,
    // and any parameter change made from there would block on a lock already held.
    if (ref.group == ParameterGroup::PresetSelector) {
        applySelector(ref.index);
        return;
    }
    {
        // The guard's scope closes before the editor is notified, so the host is not called with
        // the order held, and parked audio changes go out as it closes.
        OrderGuard order(*this);
        sendStored(id, ref);
    }
    notifyVowelBands(ref);
}

bool ParameterApplier::sendStored(ParameterId id, GroupRef ref) {
    const uint32_t refusedBefore = refusedSends_;
    switch (ref.group) {
        case ParameterGroup::None:
        // These groups have no command and count as sent, so an id of theirs is not retried.
        case ParameterGroup::StoredOnly:
        case ParameterGroup::PresetSelector:
            break;
        case ParameterGroup::Cable:
            applyCable(stored(id), cableParameterToInputJack(id));
            break;
        case ParameterGroup::SequencerButton:
            // The button's own result is dropped on purpose: it is also false when the state did
            // not change, and that must not keep the id parked.
            if (resending_.load(std::memory_order_relaxed) == 0) applySequencerButton(id, ref.index);
            break;
        default:
            applyModuleGroup(ref);
            break;
    }
    return refusedSends_ == refusedBefore;
}

void ParameterApplier::notifyVowelBands(GroupRef ref) {
    if (ref.group != ParameterGroup::FormantVowel) return;
    // A vowel moves the four bands: the editor gets their stored values
    // (frequencies, then gains, then resonances) before the id itself.
    for (int part = 0; part < 3; ++part)
        for (int band = 0; band < 4; ++band) {
            // Relies on each band owning three consecutive ids: part 1 with band 2 is the second
            // id, the gain, of the third band.
            const ParameterId bandId = param::FORMANT_FREQ(band + 1) + part;
            host_.notifyEditor(bandId, stored(bandId));
        }
}

void ParameterApplier::applyModuleGroup(GroupRef ref) {
    const int i = ref.index;
    switch (ref.group) {
        case ParameterGroup::VcaEnvelope:
            return applyVcaEnvelope(i);
        case ParameterGroup::AuxEnvelope:
            return applyAuxEnvelope(i);
        case ParameterGroup::VcaLevel:
            return applyVcaLevel(i);
        case ParameterGroup::FilterKeys:
            return applyFilterKeys(i);
        case ParameterGroup::FilterMod:
            return applyFilterMod(i);
        case ParameterGroup::FilterSequencer:
            return applyFilterSequencer(i);
        case ParameterGroup::Oscillator:
            return applyOscillator(i);
        case ParameterGroup::OscillatorFm:
            return applyOscillatorFm(i);
        case ParameterGroup::OscillatorPwm:
            return applyOscillatorPwm(i);
        case ParameterGroup::OscillatorSequencer:
            return applyOscillatorSequencer(i);
        case ParameterGroup::Glide:
            return applyGlide();
        case ParameterGroup::BusRouting:
            return applyBusRouting();
        case ParameterGroup::FilterBank:
            return applyFilterBank();
        case ParameterGroup::FilterBankVolume:
            return applyFilterBankVolume();
        case ParameterGroup::Mixer:
            return applyMixer(i);
        case ParameterGroup::Noise:
            return applyNoise();
        case ParameterGroup::Lfo:
            return applyLfo(i);
        case ParameterGroup::SequencerSettings:
            return applySequencerSettings();
        case ParameterGroup::PitchBend:
            return applyPitchBend();
        case ParameterGroup::ModWheel:
            return applyModWheel();
        case ParameterGroup::Pads:
            return applyPads();
        case ParameterGroup::SequencerStep:
            return applySequencerStep(i);
        case ParameterGroup::Delay:
            return applyDelay();
        case ParameterGroup::Chorus:
            return applyChorusSettings();
        case ParameterGroup::Phaser:
            return applyPhaserSettings();
        case ParameterGroup::ChorusDry:
            return applyChorusDry();
        case ParameterGroup::EffectChoice:
            return applyEffectChoice();
        case ParameterGroup::ModEffectBuses:
            return applyModEffectBuses();
        case ParameterGroup::Follower:
            return applyFollower(i);
        case ParameterGroup::SampleHold:
            return applySampleHold(i);
        case ParameterGroup::RingMod:
            return applyRingMod();
        case ParameterGroup::BodeShifter:
            return applyBodeShifter();
        case ParameterGroup::VoiceDetune:
            // Detune and play mode share one method; only the flag tells which of the two ids
            // changed.
            return applyPlayModeAndDetune(false);
        case ParameterGroup::PlayMode:
            return applyPlayModeAndDetune(true);
        case ParameterGroup::FormantVowel:
            return applyFormantVowel();
        case ParameterGroup::FormantBand:
            return applyFormantBand(i);
        case ParameterGroup::Master:
            return applyMaster();
        case ParameterGroup::BendRanges:
            return applyBendRanges();
        case ParameterGroup::ReferenceTone:
            return applyReferenceTone();
        case ParameterGroup::KeyFollower:
            return applyKeyFollower(i);
        case ParameterGroup::TriggerDelay:
            return applyTriggerDelay();
        case ParameterGroup::VoiceCount:
            return applyVoiceCount();
        // A new module group without a case here would send nothing and still be reported as sent.
        default:
            return;
    }
}

// The stored fraction of a selector is index / count. Moving one level refreshes
// the counts of the levels below it and re-derives their indices; a pending MIDI
// program change then loads the selection.
void ParameterApplier::applySelector(int level) {
    const PresetSelectionRef s = host_.presetSelection();
    // Level 0 runs all three steps, level 1 the last two and level 2 only the preset. The order
    // matters, because each index is derived from a count refreshed by the step above it.
    if (level <= 0) {
        s.bankIndex = selectorIndex(stored(kBankSelector), s.bankCount);
        s.subBankCount = host_.subBankCountOf(s.bankIndex);
    }
    if (level <= 1) {
        s.subBankIndex = selectorIndex(stored(kSubBankSelector), s.subBankCount);
        s.presetCount = host_.presetCountOf(s.bankIndex, s.subBankIndex);
    }
    s.presetIndex = selectorIndex(stored(kPresetSelector), s.presetCount);
    if (host_.takeProgramChangeRequest()) host_.loadCurrentPreset();
}

// A button sends only when its state changes (a value of exactly 0.5 never
// does); every button but "Sequencer On" then stores 1.0.
bool ParameterApplier::applySequencerButton(ParameterId id, int index) {
    const float v = stored(id);
    std::atomic<int32_t>& latch = buttonLatch_[index];
    int32_t expected;
    // The exchange fails when the latch already holds the new state. With the latch at 1, a value
    // of 0.0 sets it to 0 and sends; a second 0.0 finds 0 and sends nothing.
    if (v < 0.5f) {
        expected = 1;
        if (!latch.compare_exchange_strong(expected, 0)) return false;
    } else if (v > 0.5f) {
        expected = 0;
        if (!latch.compare_exchange_strong(expected, 1)) return false;
    } else {
        return false;
    }
    bool sent;
    if (id == param::ON_LFO_SEQUENCEUR) {
        sent = send(ModuleCode::SequencerRun);
    } else if (id == param::OFF_LFO_SEQUENCEUR) {
        sent = send(ModuleCode::SequencerStop);
    } else if (id <= param::SET_LIGNE3_SEQUENCEUR) {
        // The engine's index counts from 0, so the third row button gives 2. The range test works
        // because the run and stop ids were handled above and the step ids follow the row ids.
        message_.seqIndex = id - param::SET_LIGNE1_SEQUENCEUR;
        sent = send(ModuleCode::SequencerRow);
    } else {
        message_.seqIndex = id - param::SET_PAS1_SEQUENCEUR;
        // The step command also offers a row change; 3 is no row, so a step
        // button moves the step and leaves the row played by output 4 alone.
        message_.channelIndex = 3;
        sent = send(ModuleCode::SequencerStepAndRow);
    }
    // A successful exchange leaves expected at the previous state, which is what gets put back
    // here.
    if (!sent) {
        // Not taken: the press is still to come when the parked id is sent again.
        latch.store(expected);
        return false;
    }
    // Must wait until the send succeeded. If a refused release had already stored 1.0 with its
    // latch back at 1, the parked id would later find no change and the release would be lost.
    if (id != param::ON_LFO_SEQUENCEUR) store(id, 1.0f);
    return true;
}

// With the latches at 0, the next value above one half counts as a press and a 0.0 sends nothing.
void ParameterApplier::clearSequencerButtonLatches() {
    for (auto& latch : buttonLatch_) latch.store(0);
}

// The order is taken and released for each step, so other writers can get in between two steps.
void ParameterApplier::resetFilterBank() {
    for (const ParameterStep& step : kFilterBankReset) setParameter(step.id, step.value);
}

// Shares most of its cells with the phaser, so they are all written afresh before sending. Both
// units get identical settings, and if either send is refused on the audio thread's turn, the
// parked id later sends both again.
void ParameterApplier::applyChorusSettings() {
    const ChorusParameterValues s = chorusSettings(record_);
    message_.modFxStages = s.stages;
    message_.modFxDepth = s.depth;
    message_.modFxCentre = s.centreMs;
    message_.modFxRate = s.rateHz;
    message_.modFxSpreadRate = s.spreadRateHz;
    message_.modFxStereo = s.stereo;
    message_.wetDb = s.wetDb;
    message_.dryDb = s.dryDb;
    send(ModuleCode::Chorus1);
    send(ModuleCode::Chorus2);
}

void ParameterApplier::applyPhaserSettings() {
    const PhaserParameterValues s = phaserSettings(record_);
    message_.modFxStages = s.stages;
    message_.dryDb = s.dryDb;
    message_.wetDb = s.wetDb;
    // The same cell carries hertz here and milliseconds for the chorus; the module code sent
    // decides which is meant.
    message_.modFxCentre = s.centreHz;
    message_.modFxDepth = s.depth;
    message_.modFxRate = s.rateHz;
    message_.modFxStereo = s.stereo;
    message_.filterResonance = s.resonance;
    send(ModuleCode::Phaser1);
    send(ModuleCode::Phaser2);
}

}  // namespace ostinar
