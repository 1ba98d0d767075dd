// MIDI controllers that are not queued: bank select moves the selector
// parameters, the sustain pedal holds notes, every other controller and every
// NRPN (numbered from 128) goes to the control maps. Also the note entry
// point, shared by the render loop and the editor's keyboard.

#include <algorithm>

#include "controlmap/control_map.h"
#include "plugin/ostinar.h"

namespace ostinar {

namespace {

constexpr int kBankSelectController = 0;
constexpr int kBankSelectLsbController = 32;
constexpr int kSustainController = 64;
constexpr int kBendRangeParameter = 344;
constexpr int kMaxBendRangeSemitones = 48;
constexpr int kNoteOnSelector = 3;
constexpr int kNoteOffSelector = 4;

}  // namespace

void COstinar::handleController(int controller, int value) {
    switch (controller) {
        case kBankSelectController:
        case kBankSelectLsbController:
            // Kept in order with program changes, away from a load under way.
            programChangeWorker.request(controller == kBankSelectController
                                            ? ProgramChangeWorker::Kind::BankSelect
                                            : ProgramChangeWorker::Kind::BankSelectLsb,
                                        value);
            return;
        case kSustainController:
            sendCommand(ModuleCode::Hold, [value](ModuleMessage& m) { m.selector = value >= 64 ? 1 : 0; });
            return;
        default:
            break;
    }
    const float x = static_cast<float>(value) * (1.0f / 127.0f);
    const int type = controller >= kFirstNrpnId ? kControllerTypeNrpn : kControllerTypeCc;
    try {
        ControlMapAccess& maps = controlMaps();
        if (maps.isLearning()) maps.learn(type, controller, x);
        maps.handleControlValue(type, controller, x);
    } catch (...) {
        // A map that fails drops this value; the audio thread carries on.
    }
}

void COstinar::nrpnReceived(int number, int value) {
    if (number < 0) return;
    handleController(number + kFirstNrpnId, value);
}

void COstinar::pitchBendRangeReceived(int semitones) {
    const int range = std::clamp(semitones, 0, kMaxBendRangeSemitones);
    setParameterFromAudio(kBendRangeParameter,
                          static_cast<float>(range) / static_cast<float>(kMaxBendRangeSemitones));
}

void COstinar::tickControlMap() {
    try {
        controlMaps().tick(*this);
    } catch (...) {
        // A failing step is skipped; the next block tries again.
    }
}

void COstinar::playNote(int note, int velocity, int /*channel*/) {
    playNoteWith(note, velocity, [this](ModuleCode code, auto fill) { applier->sendEvent(code, fill); });
}

void COstinar::playQueuedNote(int note, int velocity) {
    playNoteWith(note, velocity, [this](ModuleCode code, auto fill) { sendCommand(code, fill); });
}

template <typename Send>
void COstinar::playNoteWith(int note, int velocity, Send send) {
    // kAllNotes, whatever its velocity, is a note-off for note -1, which the engine takes as
    // every key let go.
    if (note == kAllNotes) velocity = 0;
    send(ModuleCode::Note, [note, velocity](ModuleMessage& m) {
        m.note = note;
        m.velocity = velocity;
        m.selector = velocity == 0 ? kNoteOffSelector : kNoteOnSelector;
    });
    if (PluginEditor* editor = pluginEditor()) {
        if (velocity == 0) {
            editor->noteOff(note);
        } else {
            editor->noteOn(note);
        }
    }
}

}  // namespace ostinar
