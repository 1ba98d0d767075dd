/*
 * Gives the widgets and the toolbar one way into the plug-in, translating between control ids and
 * plug-in parameters. A write enters setParameter, which sorts out learn ranges, the tied
 * polyphony pair, composites, effect buttons and cable tension before the plain ids; getParameter
 * translates the special ids back. Library operations pass through selectAndPulse and markSaved,
 * which keep the toolbar's modified mark in step with the stored preset. Export and import finish
 * later, in the file chooser's answer, which reaches this object through a weak token. The GUI
 * interface must be linked for marks and cable tension to have any effect.
 */
#include "gui/editor/zorm_interface.h"

#include <cmath>

#include "controlmap/control_map_state.h"
#include "gui/editor/control_ids.h"
#include "gui/editor/midi_learn_window.h"
#include "gui/editor/preset_file_chooser.h"
#include "gui/editor/zorm_connection_manager.h"
#include "gui/editor/zorm_editor.h"
#include "gui/editor/zorm_gui_interface.h"
#include "plugin/apply/parameter_applier.h"
#include "plugin/ostinar.h"
#include "presets/file_io.h"
#include "presets/preset_store_settings.h"

namespace ostinar {

namespace {

// Knob mode reported for the hosts listed in knobMode, and whenever there is no editor to ask.
constexpr int kLinearKnobMode = 2;
// Threshold for reading a 0..1 value as on; exactly 0.5 counts as on.
constexpr float kButtonOn = 0.5f;

// Voices allowed by the polyphony choice, and the release-note count of 523.
int polyphonyLimit(float choice) { return choice < 1.0f / 3.0f ? 16 : choice < 2.0f / 3.0f ? 32 : 64; }
// Maps 0..1 to 1..64 with rounding: 0.5 gives 31.5, rounded up to 32, plus 1 is 33.
int releaseNoteCount(float value) { return static_cast<int>(value * 63.0f + 0.5f) + 1; }
// Inverse of releaseNoteCount: 16 gives 15/63, about 0.238, which counts back to 16.
float releaseNotesValue(int count) { return static_cast<float>(count - 1) / 63.0f; }

// The eight next-step parameters are taken to have consecutive ids, beginning with that of step 1.
bool isSequencerNextStep(int id) {
    return id >= param::SUIVANT_PAS1_SEQUENCEUR && id <= param::SUIVANT_PAS1_SEQUENCEUR + 7;
}

}  // namespace

// The token holds a pointer to this object. File chooser answers keep a weak reference to it, so
// they can tell whether the interface still exists.
ZormInterface::ZormInterface(COstinar& p, ZormEditor* e)
    : InstrumentInterface(&p), plugin(p), editor(e), alive(std::make_shared<ZormInterface*>(this)) {}

ZormInterface::~ZormInterface() {
    // A chooser still open is dismissed; its answer finds `alive` expired.
    alive.reset();
    chooser.reset();
}

void ZormInterface::markModified() {
    // The link is set after construction, so until then a mark is simply dropped.
    if (zormGui) zormGui->markModified();
}

void ZormInterface::clearModified() {
    if (zormGui) zormGui->clearModified();
}

void ZormInterface::requestToolbarRefresh() {
    if (zormGui) zormGui->requestToolbarRefresh();
}

// ---- Parameters ----

void ZormInterface::setParameter(int id, float value) {
    // The learn window's range belongs to the control map, not the preset.
    if (id == control::kLearnMinimum) {
        setMin(value);
        return;
    }
    if (id == control::kLearnMaximum) {
        setMax(value);
        return;
    }
    // Whatever gets this far counts as an edit, cable tension included. Code that writes
    // parameters as part of loading a preset must therefore clear the mark afterwards, as
    // selectAndPulse does.
    markModified();
    if (id == param::FORMANT_VOYELLE || id == param::FORMANT_VM_AMOUNT) {
        // The plug-in stores the four bands the vowel gives as it applies it.
        plugin.setParameterAutomated(id, value);
    } else if (id == param::CHOIX_NBR_POLYPHONIE) {
        // Polyphony and release notes limit each other, so neither may be written directly; both
        // go through a method that keeps the release count within the polyphony.
        setPolyphony(value);
    } else if (id == param::NBR_NOTES_RELEASE) {
        setReleaseNotes(value);
    } else if (isCompositeControl(id)) {
        // All members get the same value, which is what lets getParameter answer for the composite
        // from the first one alone.
        for (ParameterId member : compositeMembers(id)) plugin.setParameterAutomated(member, value);
    } else if (const control::EffectButton* button = control::effectButtonOfControl(id)) {
        // The written value is inverted: 1.0 stops both buses and 0.0 starts them, while
        // getParameter reads 1.0 when both run. Writing back the value just read therefore toggles
        // the effect. If just one bus runs, the read gives 0.0 and that write starts both.
        const float running = value >= kButtonOn ? 0.0f : 1.0f;
        setParameter(button->bus1, running);
        setParameter(button->bus2, running);
    } else if (id == control::kCableTension) {
        // Tension belongs to the cable panel, not to the plug-in's parameters, so it travels
        // through the GUI interface and is dropped when none is linked.
        if (zormGui) zormGui->setTension(value);
    } else {
        plugin.setParameterAutomated(id, value);
    }
}

ZormConnectionManager* ZormInterface::getZormConnectionManager() {
    // Null when no manager is set or when the one set is of another type, so callers must check.
    return dynamic_cast<ZormConnectionManager*>(getConnectionManager());
}

void ZormInterface::setPolyphony(float value) {
    const int limit = polyphonyLimit(value);
    // The release count is lowered before the new choice is stored, so it does not exceed the
    // limit in between. With 40 release notes and a choice of 0.0, the limit is 16 and the release
    // value becomes 15/63.
    if (releaseNoteCount(getParameter(param::NBR_NOTES_RELEASE)) > limit)
        plugin.setParameter(param::NBR_NOTES_RELEASE, releaseNotesValue(limit));
    plugin.setParameter(param::CHOIX_NBR_POLYPHONIE, value);
}

void ZormInterface::setReleaseNotes(float value) {
    // The limit comes from the polyphony now stored. At a choice of 0.5 it is 32, so a request of
    // 1.0, meaning 64 notes, is stored as 31/63; a request within the limit passes through
    // unrounded.
    const int limit = polyphonyLimit(getParameter(param::CHOIX_NBR_POLYPHONIE));
    plugin.setParameter(param::NBR_NOTES_RELEASE,
                        releaseNoteCount(value) > limit ? releaseNotesValue(limit) : value);
}

float ZormInterface::getParameter(int id) {
    // For example 0.33 is cut to 3 and reported as 0.35, so small differences inside one tenth do
    // not show.
    if (isSequencerNextStep(id)) {
        // Reported as the centre of its tenth.
        return (std::trunc(plugin.getParameter(id) * 10.0f) + 0.5f) * 0.1f;
    }
    // If the members have been set apart from one another, the first one speaks for all.
    if (isCompositeControl(id)) return plugin.getParameter(compositeMembers(id)[0]);
    if (const control::EffectButton* button = control::effectButtonOfControl(id))
        return getParameter(button->bus1) >= kButtonOn && getParameter(button->bus2) >= kButtonOn ? 1.0f
                                                                                                  : 0.0f;
    if (id == control::kLearnMinimum || id == control::kLearnMaximum) {
        // The id alone does not say whose range is meant, so parameter, controller and type are
        // taken from the learn state at the moment of the read.
        ControlMapState& state = controlMap();
        const int param = state.learnParameter();
        const int controller = state.lastController();
        const int type = state.lastType();
        return id == control::kLearnMinimum ? getMin(type, controller, param)
                                            : getMax(type, controller, param);
    }
    // Reads 0.0 while no GUI interface is linked, matching the write that is dropped then.
    if (id == control::kCableTension) return zormGui ? zormGui->getTension() : 0.0f;
    return plugin.getParameter(id);
}

void ZormInterface::setParameterInt(int id, int n) {
    // Every negative number is sent as exactly -1.0, so -5 and -1 arrive alike; other numbers go
    // unscaled, not brought to 0..1.
    setParameter(id, n < 0 ? -1.0f : static_cast<float>(n));
    markModified();
}

void ZormInterface::setFilterType(int filter, int layout) {
    if (filter < 0 || filter > 2) return;
    // Filters count from 0 here and from 1 in the parameter list. The layout is spread in thirds:
    // 0 gives 0.0, 1 about 0.333, 3 gives 1.0. The layout itself is not checked.
    plugin.setParameter(param::SELECT_FILTRE(filter + 1), static_cast<float>(layout) / 3.0f);
}

int ZormInterface::connectedOutputOf(int control) {
    // A composite is looked up by its first member, as in getParameter.
    const int parameter = isCompositeControl(control) ? compositeMembers(control)[0] : control;
    const int input = ParameterApplier::cableParameterToInputJack(parameter);
    // -1 is also the answer for a control without an input jack; the plug-in is not asked with a
    // negative index.
    return input < 0 ? -1 : plugin.getInputConnection(input);
}

int ZormInterface::externalInputActivity(int side) {
    // Any side other than 0 reads the right input.
    return side == 0 ? plugin.takeExternalInputActivityLeft() : plugin.takeExternalInputActivityRight();
}
int ZormInterface::lfoTick(int which) { return plugin.takeLfoTick(which); }
int ZormInterface::lfo2Tick() { return plugin.takeLfo2Tick(); }
int ZormInterface::envFollowerGate(int follower) { return plugin.getEnvFollowerGate(follower); }
int ZormInterface::sequencerStep() { return plugin.getSequencerStep(); }

void ZormInterface::sizeWindow(int width, int height) { plugin.resizeWindow(width, height); }

// ---- Learning ----

ControlMapState& ZormInterface::controlMap() { return plugin.controlMaps().state(); }

bool ZormInterface::isLearnable(int id) { return plugin.isMidiLearnable(id); }

void ZormInterface::addLearnTarget(int id) {
    // Only composites whose offset is in kLearnAllOffsets are spread over their members, so that
    // one controller drives them together. Any other id, a composite included, is added as it
    // stands.
    const int offset = control::compositeOffset(id);
    bool all = false;
    for (int o : control::kLearnAllOffsets) all = all || o == offset;
    if (!all) {
        plugin.addLearnTarget(id);
        return;
    }
    for (ParameterId member : compositeMembers(id)) plugin.addLearnTarget(member);
}

void ZormInterface::clearLearnTargets() { plugin.clearLearnTargets(); }

void ZormInterface::assignController(int type, int controller, int param) {
    controlMap().assign(type, controller, param);
}
void ZormInterface::unassign(int param) { controlMap().unassign(param); }
int ZormInterface::assignedType(int param) { return controlMap().typeOf(param); }
int ZormInterface::assignedController(int param) { return controlMap().controllerOf(param); }

void ZormInterface::setMin(float x) {
    // The map may throw on a value it refuses. The call comes from a widget by way of
    // setParameter, so the exception is stopped here rather than sent up through the event
    // handling.
    try {
        controlMap().setLearnMin(x);
    } catch (...) {
        // The window keeps its value; the map refused it.
    }
}

void ZormInterface::setMax(float x) {
    // A refusal is swallowed for the same reason as in setMin.
    try {
        controlMap().setLearnMax(x);
    } catch (...) {}
}

float ZormInterface::getMin(int type, int controller, int param) {
    return controlMap().rangeMin(type, controller, param);
}
float ZormInterface::getMax(int type, int controller, int param) {
    return controlMap().rangeMax(type, controller, param);
}

bool ZormInterface::isLearning() { return controlMap().learnMode(); }

void ZormInterface::beginLearn(int param) {
    // The parameter is chosen before the mode goes on; the other way round, learning could start
    // with the previous parameter still selected.
    controlMap().selectLearnParameter(param);
    controlMap().setLearnMode(true);
}

void ZormInterface::endLearn() { controlMap().setLearnMode(false); }

void ZormInterface::showLearnMenu(APanel* panel, const CPoint& where, int param) {
    // At most one learn window is open: the previous one is closed and parked before its pointer
    // is overwritten.
    closeLearnMenu();
    learnWindow =
        AMidiLearnWindow::showAt(this, panel, where, param, control::kLearnMinimum, control::kLearnMaximum);
}

void ZormInterface::showLearnMenu(AComponent* near, int param) {
    closeLearnMenu();
    learnWindow =
        AMidiLearnWindow::showNear(this, near, param, control::kLearnMinimum, control::kLearnMaximum);
}

void ZormInterface::closeLearnMenu() {
    // The move further down leaves the pointer null, so a second close does nothing.
    if (!learnWindow) return;
    learnWindow->close();
    // The window is parked, not destroyed, so that one of its own handlers may ask for the close
    // and still return into a live object. The editor's idle empties the list.
    closedLearnWindows.push_back(std::move(learnWindow));
}

void ZormInterface::releaseClosedLearnWindows() { closedLearnWindows.clear(); }

// Unlike closeLearnMenu this destroys the open window at once. The editor calls it while tearing
// down, when no later idle would empty the list for this interface.
void ZormInterface::releaseLearnWindows() {
    learnWindow.reset();
    closedLearnWindows.clear();
}

// ---- Host ----

int ZormInterface::knobMode() {
    // For these hosts the editor's own knob setting is not consulted.
    if (plugin.isHostFxpansion() || plugin.isHostProTools() || plugin.isHostDigitalPerformer() ||
        plugin.isHostLogic() || plugin.isHostOwnAuWrapper())
        return kLinearKnobMode;
    return editor ? static_cast<int>(editor->getKnobMode()) : kLinearKnobMode;
}

bool ZormInterface::isAutomatable(int id) {
    // Composites with a listed offset are judged by their first member, because their own id is
    // not what the host would automate. All other ids are compared with the table size directly.
    const int offset = control::compositeOffset(id);
    for (int o : control::kAutomatableOffsets)
        if (o == offset) return compositeMembers(id)[0] < COstinar::kControllerTableSize;
    return id < COstinar::kControllerTableSize;
}

void ZormInterface::beginEdit(int id) {
    // endEdit makes the same tests in the same order. The two must stay alike, or the host would
    // see an edit begun and never ended.
    if (!isAutomatable(id)) return;
    if (isCompositeControl(id)) {
        // The host knows the members, not the composite, so each member it knows gets its own
        // begin.
        for (ParameterId member : compositeMembers(id))
            if (isHostParameter(member)) plugin.beginEdit(member);
    } else if (isHostParameter(id)) {
        plugin.beginEdit(id);
    }
}

void ZormInterface::endEdit(int id) {
    if (!isAutomatable(id)) return;
    if (isCompositeControl(id)) {
        // Closes the edit of each member that beginEdit opened.
        for (ParameterId member : compositeMembers(id))
            if (isHostParameter(member)) plugin.endEdit(member);
    } else if (isHostParameter(id)) {
        plugin.endEdit(id);
    }
}

// ---- Toolbar: MIDI ----

bool ZormInterface::takeMidiActivity() { return plugin.takeMidiActivity() != 0; }
int ZormInterface::midiChannel() { return plugin.getMidiInputChannel(); }
void ZormInterface::setMidiChannel(int channel) { plugin.setMidiInputChannel(channel); }

// ---- Toolbar: library queries ----

int ZormInterface::bankCount() { return plugin.bankCountWithAll(); }
std::string ZormInterface::bankName(int bank) { return plugin.bankNameOf(bank); }
int ZormInterface::subBankCount(int bank) { return plugin.subBankCountOf(bank); }
std::string ZormInterface::subBankName(int bank, int subBank) { return plugin.subBankNameOf(bank, subBank); }
int ZormInterface::presetCount(int bank, int subBank) { return plugin.presetCountOf(bank, subBank); }
std::string ZormInterface::presetName(int bank, int subBank, int preset) {
    return plugin.presetNameOf(bank, subBank, preset);
}
bool ZormInterface::isBankWritable(int bank) { return plugin.isBankWritable(bank); }
int ZormInterface::writableBankCount() {
    int count = 0;
    // Each bank is asked anew, so the count follows the library; deleteBank relies on it.
    for (int b = 0, n = bankCount(); b < n; ++b) count += isBankWritable(b) ? 1 : 0;
    return count;
}
int ZormInterface::currentBank() { return plugin.currentBankIndex(); }
int ZormInterface::currentSubBank() { return plugin.currentSubBankIndex(); }
int ZormInterface::currentPreset() { return plugin.currentPresetIndex(); }
std::array<std::string, 3> ZormInterface::heldNames() { return plugin.heldNames(); }
bool ZormInterface::isBankNameTaken(const std::string& name) { return plugin.isBankNameTaken(name.c_str()); }
bool ZormInterface::isSubBankNameTaken(int bank, const std::string& name) {
    // The plug-in takes the name before the indices, while this class puts the indices first; the
    // order is easily mixed up when adding a call.
    return plugin.isSubBankNameTaken(name.c_str(), bank);
}
bool ZormInterface::isPresetNameTaken(int bank, int subBank, const std::string& name) {
    return plugin.isPresetNameTaken(name.c_str(), bank, subBank);
}

// ---- Toolbar: library operations ----

void ZormInterface::pulseSequencerReset() {
    // Up, then straight back to 0, so the parameter acts as a trigger and does not stay set. Both
    // writes go through setParameter and so mark the preset modified.
    setParameter(param::OFF_LFO_SEQUENCEUR, 1.0f);
    setParameter(param::OFF_LFO_SEQUENCEUR, 0.0f);
}

int ZormInterface::selectAndPulse(int bank, int subBank, int preset) {
    const int selected = plugin.selectPreset(bank, subBank, preset);
    pulseSequencerReset();
    // Must come after the pulse, whose writes would otherwise leave a freshly loaded preset marked
    // as modified.
    clearModified();
    return selected;
}

int ZormInterface::markSaved(int result) {
    // Zero means success in these plug-in results. On any other value the mark is set again,
    // because the select that may have come before has already cleared it.
    if (result == 0) {
        clearModified();
    } else {
        markModified();
    }
    return result;
}

int ZormInterface::selectPreset(int bank, int subBank, int preset) {
    return selectAndPulse(bank, subBank, preset);
}

void ZormInterface::previousPreset() {
    const int index = currentPreset();
    // There is no wrap-around: at the first preset the call does nothing.
    if (index > 0) selectAndPulse(currentBank(), currentSubBank(), index - 1);
}

void ZormInterface::nextPreset() {
    const int bank = currentBank();
    const int subBank = currentSubBank();
    const int index = currentPreset();
    // Stops at the last preset of the sub-bank: with 5 presets, index 4 stays where it is.
    if (index + 1 < presetCount(bank, subBank)) selectAndPulse(bank, subBank, index + 1);
}

int ZormInterface::newPreset(int bank, int subBank) {
    // The select serves to make the target bank and sub-bank current, since the plug-in's
    // newPreset takes no indices. The flag keeps the sound being edited from being replaced by
    // preset 0, and must go off again so that later selects load normally.
    plugin.setKeepCurrentSound(1);
    selectAndPulse(bank, subBank, 0);
    plugin.setKeepCurrentSound(0);
    return markSaved(plugin.newPreset());
}

int ZormInterface::newSubBank(int bank) {
    plugin.setKeepCurrentSound(1);
    // Same bracket as in newPreset; the first sub-bank and preset merely stand in to make the bank
    // current.
    selectAndPulse(bank, 0, 0);
    plugin.setKeepCurrentSound(0);
    return markSaved(plugin.newSubBank());
}

// A bank has no parent to select first, so the keep-sound bracket is not needed.
int ZormInterface::newBank() { return markSaved(plugin.newBank()); }

int ZormInterface::savePreset() { return markSaved(plugin.saveCurrentPreset()); }

int ZormInterface::saveAs(int bank, int subBank, int preset) {
    // A new entry is made by a save of its own, the sound in it from the
    // start; saving it once more could only fail after it stands.
    if (bank >= bankCount()) return newBank();
    // An index at or past the count asks for a new entry: with 5 presets, 4 overwrites the last
    // and 5 makes another. Banks are tested first, then sub-banks, because an inner count has
    // meaning only for an existing parent.
    if (subBank >= subBankCount(bank)) return newSubBank(bank);
    if (preset >= presetCount(bank, subBank)) return newPreset(bank, subBank);
    // The flag must be on before the select, or the target's old sound would replace the one about
    // to be saved.
    plugin.setKeepCurrentSound(1);
    int made = selectPreset(bank, subBank, preset);
    plugin.setKeepCurrentSound(0);
    // A select that failed leaves the selection where it was: the sound is
    // not written over that one.
    if (made == 0) made = plugin.saveCurrentPreset();
    // Carries either the select's error or the save's result. On failure it restores the modified
    // mark that the select cleared.
    return markSaved(made);
}

void ZormInterface::deleteBank(int bank) {
    // The last bank and the last writable one are kept, so there remains a place to save to. A
    // refused delete is silent.
    if (bankCount() >= 2 && writableBankCount() >= 2) plugin.deleteBank(bank);
}

void ZormInterface::deleteSubBank(int bank, int subBank) {
    // The last sub-bank stays, so a bank does not become empty.
    if (subBankCount(bank) >= 2) plugin.deleteSubBank(bank, subBank);
}

void ZormInterface::deletePreset(int bank, int subBank, int preset) {
    // Likewise, a sub-bank keeps at least one preset.
    if (presetCount(bank, subBank) >= 2) plugin.deletePreset(bank, subBank, preset);
}

RenameResult ZormInterface::markRenamed(RenameResult result) {
    // The entry has its new name; the sound it was to take is still only here.
    if (result.saveRefused()) markModified();
    return result;
}

RenameResult ZormInterface::renameBank(int bank, const std::string& name) {
    return markRenamed(plugin.renameBank(name.c_str(), bank));
}
RenameResult ZormInterface::renameSubBank(int bank, int subBank, const std::string& name) {
    return markRenamed(plugin.renameSubBank(name.c_str(), bank, subBank));
}
RenameResult ZormInterface::renamePreset(int bank, int subBank, int preset, const std::string& name) {
    return markRenamed(plugin.renamePreset(name.c_str(), bank, subBank, preset));
}

void ZormInterface::exportBank() { exportCurrent(ExportKind::Bank); }
void ZormInterface::exportSubBank() { exportCurrent(ExportKind::SubBank); }
void ZormInterface::exportPreset() { exportCurrent(ExportKind::Preset); }

void ZormInterface::exportCurrent(ExportKind kind) {
    const std::string name = kind == ExportKind::Bank ? bankName(currentBank())
                             : kind == ExportKind::SubBank
                                 ? subBankName(currentBank(), currentSubBank())
                                 : presetName(currentBank(), currentSubBank(), currentPreset());
    // The answer may come after the window has closed and this object is gone. A captured `this`
    // would then dangle, while the weak token merely fails to lock.
    std::weak_ptr<ZormInterface*> token = alive;
    fileChooser().chooseExportFile(name, plugin.storeSettings().getFileExtension(),
                                   [token, kind](std::optional<std::filesystem::path> path) {
                                       const auto self = token.lock();
                                       // An empty path means no file was chosen, and nothing is
                                       // written.
                                       if (!self || !path) return;
                                       COstinar& plugin = (*self)->plugin;
                                       std::unique_ptr<CCPFileIO> file =
                                           createFileIO(&plugin.storeSettings());
                                       // Nonzero from openAbsolute is a failure; the export ends
                                       // without touching the plug-in.
                                       if (!file || file->openAbsolute(path->c_str(), "wb") != 0) return;
                                       if (kind == ExportKind::Bank) {
                                           plugin.exportBank(file.get());
                                       } else if (kind == ExportKind::SubBank) {
                                           plugin.exportSubBank(file.get());
                                       } else {
                                           plugin.exportPreset(file.get());
                                       }
                                       file->close();
                                   });
}

void ZormInterface::importBank() {
    // Guards the later answer in the same way as in exportCurrent.
    std::weak_ptr<ZormInterface*> token = alive;
    fileChooser().chooseImportFile(
        plugin.storeSettings().getFileExtension(), [token](std::optional<std::filesystem::path> path) {
            const auto self = token.lock();
            if (!self || !path) return;
            ZormInterface& me = **self;
            std::unique_ptr<CCPFileIO> file = createFileIO(&me.plugin.storeSettings());
            if (!file || file->openAbsolute(path->c_str(), "r") != 0) return;
            // The qualified name bypasses virtual dispatch: this runs the preset interface's own
            // importBank, even if the plug-in's class overrides it.
            me.plugin.VstInstPresetInterface::importBank(file.get());
            file->close();
            me.clearModified();
            // The import can change the library behind the names the toolbar shows, so it is asked
            // to read everything again.
            me.requestToolbarRefresh();
        });
}

PresetFileChooser& ZormInterface::fileChooser() {
    // Built at the first request and then reused, so the parent window is fixed at that moment.
    // That holds because the editor makes a new interface for each opening and destroys it before
    // the frame.
    if (!chooser) {
        CFrame* frame = editor ? editor->getFrame() : nullptr;
        chooser = makePresetFileChooser(frame ? frame->getDesktopComponent() : nullptr);
    }
    return *chooser;
}

}  // namespace ostinar
