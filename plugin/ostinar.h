#pragma once
// COstinar: the plug-in object. One per plug-in instance a host creates. It
// owns the engine, the program record (the sound state and, byte for byte, the
// host chunk), the one engine command record and the editor object, answers
// the host's requests and carries the preset and control-map state through its
// VstInstInterface base.
//
// Threads: the host's audio thread renders and takes MIDI; parameters arrive
// from the host's parameter and audio threads and from the editor; the chunk
// and program calls run on host threads and MIDI program changes load on the
// program-change worker. Every writer of the instance's state beyond single
// values (chunk in and out, program, program name, preset selection, loads and
// saves, the preset position and names) holds stateLock (recursive: a chunk
// restore re-sends the program, a selector change loads a preset; see
// preset_interface.h for the library's notifications) for its whole call,
// so they take effect one after another whatever thread they come from. The
// audio thread never takes it: single values are atomic 32-bit slots (a chunk
// snapshot never holds a torn value), engine commands go through parameter
// application's writers' order, which the audio thread only ever tries
// (engine/render_gate.h), and MIDI that must change the preset goes to the worker.

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "engine/module_message.h"
#include "engine/synth_engine.h"
#include "platform/vst2/audio_effect_x.h"
#include "plugin/apply/applier_host.h"
#include "plugin/apply/parameter_applier.h"
#include "plugin/apply/synth_engine_sink.h"
#include "controlmap/control_map_handler.h"
#include "plugin/held_midi_events.h"
#include "plugin/midi_event_queue.h"
#include "plugin/params/program_record.h"
#include "plugin/plugin_editor.h"
#include "plugin/program_change_worker.h"
#include "plugin/test_api.h"
#include "plugin/vst_inst_interface.h"

namespace ostinar {

struct PresetFileHeader;

class COstinar : public AudioEffectX,
                 public VstInstInterface,
                 public TestAPIDispatcher,
                 public ControlMapHandler,
                 public ApplierHost {
public:
    static constexpr int kOutputCount = 2;
    static constexpr int kVendorVersion = 2730;
    static constexpr int kLearnTargetCapacity = 16;
    static constexpr int kControllerTableSize = 412;
    static constexpr float kDefaultSampleRate = 44100.0f;
    // The highest rate hosts run at; the engine is not made for more.
    static constexpr float kMaxSampleRate = 768000.0f;

    explicit COstinar(audioMasterCallback audioMaster);
    ~COstinar() override;

    // Every member the constructor does not set starts at zero.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, std::align_val_t alignment) noexcept;

    // False when construction stopped early (no editor object); the factory
    // then deletes the object and gives the host nothing.
    bool isConstructed() const { return constructed; }

    // How the constructor makes its editor object; tests replace it.
    using EditorFactory = std::unique_ptr<PluginEditor> (*)(COstinar&);
    static std::atomic<EditorFactory>& editorFactory();

    // ---- Host requests (AudioEffect / AudioEffectX) ----
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    // MIDI in (audio_callbacks.cpp): events wait in the event queue for the
    // render, which applies each at its frame offset; a program change takes
    // effect at once, after the events before it. Returns 1.
    VstInt32 processEvents(VstEvents* events) override;

    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    // Ids below the host-visible count go through the host's automation; all
    // others straight to setParameter.
    void setParameterAutomated(VstInt32 index, float value) override;

    // Makes a program current and re-sends ids 0..798 through setParameterAutomated.
    void setProgram(VstInt32 program) override;
    VstInt32 getProgram() override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool copyProgram(VstInt32 destination) override;

    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(VstInt32 size) override;

    float getVu() override { return 0.5f; }
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override { return kVendorVersion; }
    VstInt32 canDo(char* text) override;
    VstInt32 getMidiProgramName(VstInt32, MidiProgramName*) override { return -1; }
    VstInt32 getCurrentMidiProgram(VstInt32, MidiProgramName*) override { return -1; }
    VstInt32 getMidiProgramCategory(VstInt32, MidiProgramCategory*) override { return 0; }
    bool hasMidiProgramsChanged(VstInt32) override { return false; }
    bool getMidiKeyName(VstInt32, MidiKeyName*) override { return false; }
    bool beginEdit(VstInt32 index) override;
    bool endEdit(VstInt32 index) override;
    bool getHostVendorString(char* text) override { return AudioEffectX::getHostVendorString(text); }

    // ---- Host checks (vendor or product string of the host) ----
    virtual bool isHostFxpansion();
    virtual bool isHostProTools();
    virtual bool isHostDigitalPerformer();
    virtual bool hostNeedsEditorOffset() { return false; }
    virtual bool isHostImageLine();
    virtual bool isHostLogic();
    virtual bool isHostOwnAuWrapper();

    // ---- Instance interface ----
    int addLearnTarget(int id) override;
    int clearLearnTargets() override;
    bool isMidiLearnable(int id) const override { return id < kControllerTableSize; }
    std::string getParameterDisplayText(int id) override;
    std::string getParameterLongName(int id) override;
    void reservedHook11() {}
    int reservedQuery12() { return 0; }
    int reservedQuery19() { return 0; }
    int learnTargetCount() const { return learnCount; }
    int learnTarget(int entry) const;

    // ---- Preset selection (program_selection.cpp) ----
    // Each moves the position (indices wrap: past the end to the first, below 0
    // to the last), keeps the selectors 696..698 in step and loads the preset
    // there with the render held off. Result: that of loadCurrentPreset.
    int selectPreset(int bank, int subBank, int preset) override;
    int selectPresetIndex(int preset) override;
    int selectSubBank(int subBank) override;
    // MIDI bank select, for handleController: controller 0 moves selector 696,
    // controller 32 selector 697, to value - 1 (values count from 1; past the
    // end the last entry). Never loads unless a program change is pending.
    void midiBankSelect(int controller, int value);
    // New entries from the current sound: each sets its request and saves;
    // the save's result (nothing is added when it fails).
    int32_t newBank();
    int32_t newSubBank();
    int32_t newPreset();
    // While set, a load takes the names of the new position and keeps the sound.
    void setKeepCurrentSound(int flag) { keepCurrentSound = flag; }
    // Writes the current sound into the selected preset's file, creating the
    // bank, sub-bank and preset when missing (preset_io.cpp): 0, 1 when the
    // file cannot be written, or the store's failure to add an entry. A save
    // that fails is logged and leaves the library and the selection as they
    // were: an entry it added for the sound goes again.
    int32_t saveCurrentPreset() override;

    // ---- Vendor requests (vendor_requests.cpp) ----
    // 'stCA'/'Whee' (mouse wheel) and 'CorX' (long names, identification and the
    // test interface's preset codes); 0 for everything else.
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
    bool setViewPosition(VstInt32 x, VstInt32 y) override;
    bool resizeWindow(int width, int height) override { return sizeWindow(width, height); }
    // Loads the preset at the current position: 0, or 1 when its parameter file
    // cannot be opened (the record and the engine then stay as they were).
    int32_t loadCurrentPreset() override;
    // The record back to the default patch (record only; setProgram re-sends it).
    void loadDefaultPatch();

    // ---- ITestAPI ----
    float reservedText1(const char*) override { return 0.0f; }
    bool reservedText2(const char*, float) override { return true; }
    int nextPresetCode(int code) override;
    int selectPresetByCode(int code) override;
    std::string presetNameByCode(int code) override;
    float reservedText6(const char*, float) override { return 0.0f; }

    // ---- ApplierHost (what parameter application asks of the plug-in) ----
    void notifyEditor(ParameterId id, float value) override;
    double hostTempo() const override { return tempo; }
    PresetSelectionRef presetSelection() override {
        return {position.bankCount, position.subBankCount, position.presetCount,
                position.bankIndex, position.subBankIndex, position.presetIndex};
    }
    int32_t subBankCountOf(int32_t bank) override { return VstInstPresetInterface::subBankCountOf(bank); }
    int32_t presetCountOf(int32_t bank, int32_t subBank) override {
        return VstInstPresetInterface::presetCountOf(bank, subBank);
    }
    bool takeProgramChangeRequest() override { return programChangePending.exchange(0) != 0; }

    // ---- MIDI controllers and notes (controller_routing.cpp; audio thread) ----
    // A controller 0..127 or an NRPN numbered from 128: bank select, sustain, or
    // a control-map value (and learn).
    void handleController(int controller, int value);
    void nrpnReceived(int number, int value) override;
    void pitchBendRangeReceived(int semitones) override;
    // One control-map smoothing step; the render calls it before every engine block.
    void tickControlMap();
    // The note whose note-off lets every key go (all notes off).
    static constexpr int kAllNotes = -1;
    // The editor's keyboard: a note on (velocity above 0) or off; kAllNotes
    // with velocity 0 lets every key go. The channel is not used.
    void playNote(int note, int velocity, int channel) override;
    // The same for the render loop's queued notes: never waits.
    void playQueuedNote(int note, int velocity);
    // A parameter change made on the audio thread (MIDI, tempo, control maps):
    // never waits (ParameterApplier::setParameterFromAudio).
    void setParameterFromAudio(ParameterId id, float value);
    // True from a MIDI program change or bank select until it has been served.
    bool isProgramChangeLoading() const { return programChangeWorker.isBusy(); }

    // ---- ControlMapHandler ----
    void setMappedParameter(ParameterId id, float value) override { setParameterFromAudio(id, value); }
    float getMappedParameter(ParameterId id) override { return getParameter(id); }

    // ---- Preset path ----
    // The stored names joined with "/" into the record's path field (cut to fit).
    void joinPresetPath();
    // The path field split into the stored names.
    void splitPresetPath();

    // ---- Accessors for the editor ----
    void setMidiInputChannel(int channel);
    int getMidiInputChannel() const { return midiInputChannel.load(); }
    int getInputConnection(int inputJack) const { return engine.getInputConnection(inputJack); }
    int takeExternalInputActivityLeft() { return engine.takeExternalInputActivityLeft(); }
    int takeExternalInputActivityRight() { return engine.takeExternalInputActivityRight(); }
    int takeMidiActivity() { return midiActivity.exchange(0); }
    int isVoiceGateOn(int voice) const { return engine.isVoiceGateOn(voice); }
    int getSequencerStep() const { return engine.getSequencerStep(); }
    int takeLfoTick(int which) { return engine.takeLfoTick(which); }
    int takeLfo2Tick() { return takeLfoTick(2); }
    int getEnvFollowerGate(int index) const { return engine.getEnvFollowerGate(index); }
    void idleEngine() { engine.idle(); }
    void getEditorPosition(int* x, int* y) const;

    // ---- Read-outs ----
    PluginEditor* pluginEditor() const { return editorObject.get(); }
    float engineRate() const { return engineSampleRate; }
    float engineRateInverse() const { return inverseSampleRate; }
    bool isReady() const { return ready.load() != 0; }
    const ProgramRecord& programRecord() const { return programs[0]; }
    SynthEngine& synthEngine() { return engine; }
    // A RenderHold on the gate silences the audio callbacks (they never wait
    // for it) while the engine is rebuilt.
    RenderGate& renderGate() { return engine.renderGate(); }
    bool isOwnStandaloneHost() const { return ownStandaloneHost != 0; }

protected:
    // Engine start-up: preparation at 44,100 Hz, tempo and flags. Called once.
    void init();
    // Old-style controller table to "none" and, once per preferences file, the
    // import of the old-style MIDI template (startup_state.cpp); runs once after init.
    int loadSession();
    // True when there is nothing (more) to import: no template, or its
    // configuration is on disk.
    bool importMidiTemplate();
    void allNotesOff();
    // The render loop of both process calls: engine frames until the host's
    // buffers are full; silence while the render is held off or the engine is
    // being set up. A render runs inside a RenderScope (engine/render_gate.h),
    // so that a selection holding the render off waits for the block under way.
    void render(float** inputs, float** outputs, VstInt32 sampleFrames, bool accumulate);
    // Host tempo and transport at the start of a render (audio_callbacks.cpp).
    void followHostTime();
    void startTransport();
    void stopTransport();
    // A MIDI program change or bank select, on the worker thread.
    void serveProgramChange(ProgramChangeWorker::Kind kind, int value);
    // One MIDI event from the host as it arrives (audio_callbacks.cpp): held
    // behind a loading program change, dropped when not for this instance's
    // channel, else queued for the render (a program change acts at once).
    void receiveMidiEvent(const MidiEvent& event);
    // One MIDI event taking effect: the render calls it when the event is due.
    void applyMidiEvent(const MidiEvent& event);
    // Hands a program change to the worker; the events after it wait for the load.
    void requestProgramChange(int program);
    // The events held behind a program change, once its load has landed.
    void releaseHeldEvents();
    // One event command from the audio thread, its cells written by `fill`: it
    // never waits (ParameterApplier::sendEventFromAudio).
    template <typename Fill>
    void sendCommand(ModuleCode code, Fill fill) {
        applier->sendEventFromAudio(code, fill);
    }
    // A note through `send(ModuleCode, fill)`, the held notes and the editor's keys.
    template <typename Send>
    void playNoteWith(int note, int velocity, Send send);
    bool hostVendorIs(const char* expected);
    template <typename Move>
    int moveAndLoad(int bank, int subBank, int preset, Move move);
    // The position as it stands, read under the state lock.
    PresetPosition seenPosition();
    // Copies the live record into `out` slot by slot (each slot atomically).
    void copyRecord(const ProgramRecord& from, ProgramRecord& out) const;
    // The three stored names from the library's names at the current position.
    void takeNamesFromLibrary();
    // The three list counts for the current bank and sub-bank.
    void refreshPositionCounts();
    void copyStoredNamesToCurrent();
    void copyCurrentNamesToStored();

    // Where a preset of the library lives: through the merged "All" bank, the
    // real bank, sub-bank and preset it lists.
    struct PresetPlace {
        int bank;
        int subBank;
        int preset;
        bool throughMergedBank;
    };
    // The selected preset's real place (preset_io.cpp).
    PresetPlace selectedPresetPlace() const;
    // The real sub-bank that new entries of the selected sub-bank go into.
    PresetPlace realSubBankPlace() const;
    // The entry a save added, by its names (level 0 a bank, 1 a sub-bank,
    // 2 a preset; -1 none): the outermost one, taken away again when the
    // save cannot write the sound into it.
    struct AddedEntry {
        int level = -1;
        std::string bank;
        std::string subBank;
        std::string preset;
        // The names of the last entry the save tried to make, made or not;
        // empty when it made none.
        std::array<std::string, 3> tried;
    };
    // The steps of a save (preset_io.cpp): the selected entries found by
    // their current names or created; the pending new-entry requests; the
    // name files written again; the file written (0, or 1 when it cannot be
    // written whole). The adds answer 0 or the store's failure.
    int addBankNamed(std::string bank, std::string subBank, std::string preset, AddedEntry& added);
    int addSubBankNamed(const PresetPlace& owner, std::string subBank, std::string preset, AddedEntry& added);
    void takeSubBankAndPresetNames(const std::string& subBank, const std::string& preset);
    int addPresetNamed(const PresetPlace& owner, std::string preset, AddedEntry& added);
    int ensureSelectedBank(AddedEntry& added);
    int ensureSelectedSubBank(AddedEntry& added);
    int ensureSelectedPreset(AddedEntry& added);
    int carryOutNewEntryRequests(AddedEntry& added);
    void renameSelectedEntries();
    int writeSelectedPresetFile();
    // The sound that plays, written into file as a preset under header's names.
    int writeSoundFile(CCPFileIO& file, const PresetFileHeader& header);
    // Writes the sound that plays under these names, for a new entry's first
    // preset. The names are read when it writes (the store has put the names
    // it chose into them by then), so they must outlive it.
    std::function<int(CCPFileIO&)> soundWriter(const std::string& bank, const std::string& subBank,
                                               const std::string& preset);
    void removeAddedEntry(const AddedEntry& added);
    // A save that wrote nothing: what it added taken away, the names and the
    // position as before it, the failure logged; answers the failure.
    int32_t abandonSave(int failure, const AddedEntry& added, const std::array<std::string, 6>& names);
    std::array<std::string, 6> nameTexts() const;
    void setNameTexts(const std::array<std::string, 6>& names);

public:
    // ---- Members (see the class comment for their threads) ----
    // Set by a MIDI program change; the next selector change loads the preset.
    std::atomic<int> programChangePending{0};
    int keepCurrentSound = 0;
    int outputCount = 0;
    std::unique_ptr<ProgramRecord[]> programs;
    int programCount = 0;
    float engineSampleRate = 0.0f;
    float inverseSampleRate = 0.0f;
    int engineBlockSize = 0;
    std::atomic<int> ready{0};
    std::atomic<double> tempo{0.0};  // beats per minute, 1..350
    int lastBeat = 0;
    int transportRunning = 0;
    int hostWasPlaying = 0;
    std::atomic<int> midiActivity{0};
    ModuleMessage message;
    SynthEngine engine;
    SynthEngineSink engineSink{engine};
    // Parameter application: every setParameter goes through it. Made once the
    // program record exists.
    std::unique_ptr<ParameterApplier> applier;
    int newPresetRequest = 0;
    int newSubBankRequest = 0;
    int newBankRequest = 0;
    std::array<int, kControllerTableSize> controllerTable{};
    std::array<int, kLearnTargetCapacity> learnTargets{};
    int learnCount = 0;
    int learnTargetsChanged = 0;
    std::atomic<int> reconfiguring{0};
    int ownStandaloneHost = 0;
    std::atomic<int> inProcess{0};
    std::atomic<int> midiInputChannel{0};
    int editorX = 0;
    int editorY = 0;
    MidiEventQueue midiQueue;
    HeldMidiEvents heldEvents;
    ProgramChangeWorker programChangeWorker;

private:
    bool constructed = false;
    std::unique_ptr<PluginEditor> editorObject;
    // What getChunk hands out: a copy taken under stateLock, stable until the next call.
    ProgramRecord chunkSnapshot{};
};

// The factory behind the exported entry: asks the host's version (0 gives no
// effect and touches nothing), builds the object and refuses one whose
// construction failed.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

}  // namespace ostinar
