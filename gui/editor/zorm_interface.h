#pragma once
// The editor's instrument interface: the one way its widgets, panels and
// toolbar act on the plug-in. Widgets speak in control ids
// (control_ids.h); this turns each into the plug-in's parameters, guards the
// two interdependent polyphony parameters, keeps the editor's own cable
// tension, forwards MIDI learn to the instance's control-map state, and
// offers the toolbar and panels every preset-library operation and engine
// read-out they need. One is made at each opening of the editor and released
// at its close.
//
// Threads: the GUI thread only.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gui/toolkit/instrument_interface.h"
#include "plugin/preset_interface.h"

namespace ostinar {

class AMidiLearnWindow;
class COstinar;
class ControlMapState;
class PresetFileChooser;
class ZormConnectionManager;
class ZormEditor;
class ZormGuiInterface;

class ZormInterface : public InstrumentInterface {
public:
    ZormInterface(COstinar& plugin, ZormEditor* editor);
    ~ZormInterface() override;

    void setZormGui(ZormGuiInterface* gui) { zormGui = gui; }
    ZormGuiInterface* getZormGui() const { return zormGui; }
    COstinar& getPlugin() const { return plugin; }
    // The editor's connection manager of this opening, null while there is
    // none (the keyboard panel's idle asks it to publish the cable names).
    ZormConnectionManager* getZormConnectionManager();

    // ---- InstrumentInterface ----
    void setParameter(int id, float value) override;
    float getParameter(int id) override;
    void sizeWindow(int width, int height) override;
    bool isLearnable(int id) override;
    void addLearnTarget(int id) override;
    void clearLearnTargets() override;
    void assignController(int type, int controller, int param) override;
    void unassign(int param) override;
    int assignedType(int param) override;
    int assignedController(int param) override;
    void setMin(float x) override;
    void setMax(float x) override;
    float getMin(int type, int controller, int param) override;
    float getMax(int type, int controller, int param) override;
    bool isLearning() override;
    void beginLearn(int param) override;
    void endLearn() override;
    void showLearnMenu(APanel* panel, const CPoint& where, int param) override;
    void showLearnMenu(AComponent* near, int param) override;
    void closeLearnMenu() override;
    int knobMode() override;
    bool isAutomatable(int id) override;
    // The host hears of the gesture only for the parameters it knows.
    void beginEdit(int id) override;
    void endEdit(int id) override;

    ControlMapState& controlMap();
    // The learn window shown now, or null.
    AMidiLearnWindow* getLearnWindow() const { return learnWindow.get(); }
    // Closed learn windows are kept until here (the editor's idle), since
    // one may be closed from inside its own callbacks.
    void releaseClosedLearnWindows();
    // Every learn window goes before the widget tree and the GUI interface
    // they use (the editor's close).
    void releaseLearnWindows();

    // ---- Panels ----
    // n as a value, -1 for any negative n; marks the preset modified.
    void setParameterInt(int id, int n);
    // Filter 0..2 to layout 0..3, not reported to the host.
    void setFilterType(int filter, int layout);
    // The output jack plugged into the input of a cable control, -1 for none.
    int connectedOutputOf(int control);
    int externalInputActivity(int side);
    int lfoTick(int which);
    int lfo2Tick();
    // Reading an LFO's cycle flag clears it for every reader, so the lamps
    // that show it (the front panel's LFO lamp, the sequencer's clock lamp,
    // the LFO 1 module's tick lamp) share one reading: the root panel takes
    // both at the start of each idle, before its children's idle, and they
    // all ask for that. A module panel out of its rack reads no stale cycle
    // when it comes back.
    void readIdleTicks() {
        lfo1Ticked = lfoTick(0) != 0;
        lfo2Ticked = lfo2Tick() != 0;
    }
    bool lfo1TickedThisIdle() const { return lfo1Ticked; }
    bool lfo2TickedThisIdle() const { return lfo2Ticked; }
    int envFollowerGate(int follower);
    int sequencerStep();

    // ---- Toolbar ----
    bool takeMidiActivity();
    int midiChannel();
    void setMidiChannel(int channel);
    int bankCount();
    std::string bankName(int bank);
    int subBankCount(int bank);
    std::string subBankName(int bank, int subBank);
    int presetCount(int bank, int subBank);
    std::string presetName(int bank, int subBank, int preset);
    bool isBankWritable(int bank);
    int writableBankCount();
    int currentBank();
    int currentSubBank();
    int currentPreset();
    // The bank, sub-bank and preset names of the sound that plays.
    std::array<std::string, 3> heldNames();
    bool isBankNameTaken(const std::string& name);
    bool isSubBankNameTaken(int bank, const std::string& name);
    bool isPresetNameTaken(int bank, int subBank, const std::string& name);

    // The commands that load, create or save answer 0 or the library's failure.
    int selectPreset(int bank, int subBank, int preset);
    void previousPreset();
    void nextPreset();
    // A save or new entry that fails keeps the preset marked modified.
    int newPreset(int bank, int subBank);
    int newSubBank(int bank);
    int newBank();
    int savePreset();
    int saveAs(int bank, int subBank, int preset);
    void deleteBank(int bank);
    void deleteSubBank(int bank, int subBank);
    void deletePreset(int bank, int subBank, int preset);
    // A rename of the current entry saves the sound into it; when that save
    // is refused the rename stands and the preset stays marked modified.
    RenameResult renameBank(int bank, const std::string& name);
    RenameResult renameSubBank(int bank, int subBank, const std::string& name);
    RenameResult renamePreset(int bank, int subBank, int preset, const std::string& name);
    // The file choosers open and these return at once; the work happens when
    // the user has chosen, unless this interface is gone by then.
    void exportBank();
    void exportSubBank();
    void exportPreset();
    void importBank();

private:
    enum class ExportKind { Bank, SubBank, Preset };
    void exportCurrent(ExportKind kind);
    // This opening's choosers, made at the first import or export.
    PresetFileChooser& fileChooser();
    void markModified();
    void clearModified();
    void requestToolbarRefresh();
    // A sequencer reset pulse after every preset change.
    void pulseSequencerReset();
    int selectAndPulse(int bank, int subBank, int preset);
    // The mark follows a save's result: cleared by a sound written, set again
    // when the sound was kept but nothing saved.
    int markSaved(int result);
    // The mark is set again when the save behind a rename was refused.
    RenameResult markRenamed(RenameResult result);
    void setPolyphony(float value);
    void setReleaseNotes(float value);

    ZormGuiInterface* zormGui = nullptr;
    COstinar& plugin;
    std::unique_ptr<AMidiLearnWindow> learnWindow;
    std::vector<std::unique_ptr<AMidiLearnWindow>> closedLearnWindows;
    ZormEditor* editor;
    std::unique_ptr<PresetFileChooser> chooser;
    // Expires with this interface: a chooser's late answer checks it.
    std::shared_ptr<ZormInterface*> alive;
    bool lfo1Ticked = false;
    bool lfo2Ticked = false;
};

}  // namespace ostinar
