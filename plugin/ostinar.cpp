#include "plugin/ostinar.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plugin/apply/parameter_groups.h"
#include "plugin/identity.h"
#include "plugin/params/constants.h"
#include "plugin/params/default_patch.h"
#include "plugin/params/display_text.h"
#include "plugin/params/long_names.h"
#include "plugin/params/host_text.h"
#include "plugin/params/parameter_table.h"
#include "plugin/params/preset_file.h"
#include "plugin/params/value_range.h"
#include "plugin/selection_math.h"
#include "presets/file_io.h"

namespace ostinar {

namespace {

constexpr const char* kVendorName = "Corvane";
constexpr const char* kProductName = "Ostinar";
constexpr const char* kOwnStandaloneVendor = "CorvaneStandalone";
// Host strings are asked into a buffer larger than any the interface allows.
constexpr std::size_t kHostStringBuffer = 128;
constexpr float kInitialTempo = 120.0f;

// Toolbar controls of the editor whose gestures the host never hears of.
bool isToolbarControl(VstInt32 index) { return index == 9107 || (index >= 9111 && index <= 9113); }

}  // namespace

// ---- Allocation ----

void* COstinar::operator new(std::size_t size) {
    void* p = ::operator new(size);
    std::memset(p, 0, size);
    return p;
}

void* COstinar::operator new(std::size_t size, std::align_val_t alignment) {
    void* p = ::operator new(size, alignment);
    std::memset(p, 0, size);
    return p;
}

void COstinar::operator delete(void* p) noexcept { ::operator delete(p); }

void COstinar::operator delete(void* p, std::align_val_t alignment) noexcept {
    ::operator delete(p, alignment);
}

std::atomic<COstinar::EditorFactory>& COstinar::editorFactory() {
    static std::atomic<EditorFactory> factory{&createPluginEditor};
    return factory;
}

// ---- Construction and teardown ----

COstinar::COstinar(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kProgramCount, kHostParameterCount) {
    editorObject = editorFactory().load()(*this);
    if (!editorObject) {
        // A plug-in without its editor object is refused as a whole.
        return;
    }
    // The plug-in owns its editor object; the host's editor requests reach
    // its window through the effect's editor link.
    if (AEffEditor* window = editorObject->hostEditor()) {
        editor = window;
        setFlag(effFlagsHasEditor, true);
    }
    {
        std::lock_guard<std::recursive_mutex> guard(autoloadLock());
        autoload(&storeSettings());
    }

    programCount = kProgramCount;
    programs = std::make_unique<ProgramRecord[]>(static_cast<std::size_t>(programCount));
    // The record starts as the default patch, so the state is a valid sound even
    // when the library holds no preset to load.
    ostinar::loadDefaultPatch(programs[0]);
    applier = std::make_unique<ParameterApplier>(programs[0], message, engineSink, *this);
    outputCount = kOutputCount;
    engineSampleRate = kDefaultSampleRate;
    inverseSampleRate = 1.0f / kDefaultSampleRate;

    if (audioMaster) {
        const PluginIdentity& identity = pluginIdentity();
        setNumInputs(2);
        setNumOutputs(kOutputCount);
        canProcessReplacing(true);
        hasVu(false);
        hasClip(false);
        canMono(true);
        programsAreChunks(true);
        if (identity.isInstrument) isSynth(true);
        setUniqueID(identity.uniqueId);
    }

    init();
    programs[0].midiChannel = 0.0f;
    loadSession();

    position.bankIndex = position.subBankIndex = position.presetIndex = 0;
    newPresetRequest = newSubBankRequest = newBankRequest = 0;
    programs[0].setValue(kBankSelector, 0.0f);
    programs[0].setValue(kSubBankSelector, 0.0f);
    programs[0].setValue(kPresetSelector, 0.0f);
    curProgram = 0;
    programChangePending.store(0);
    keepCurrentSound = 0;
    clearLearnTargets();

    position.bankCount = bankCountWithAll();
    position.subBankCount = subBankCountOf(position.bankIndex);
    position.presetCount = presetCountOf(position.bankIndex, position.subBankIndex);
    if (loadCurrentPreset() != 0) {
        // No preset to start from: the engine takes the default patch instead.
        setProgram(0);
    }
    constructed = true;
    followLibrary();
}

COstinar::~COstinar() {
    stopFollowingLibrary();
    // The program-change thread goes first: its loads reach everything below.
    programChangeWorker.stop();
    // The editor goes first: it reaches into the engine, the record and the
    // shared preferences until it is gone. The effect's link to its window
    // is dropped, so the effect does not delete what it does not own.
    editor = nullptr;
    editorObject.reset();
    programs.reset();
    engine.freeBuffers();
}

void COstinar::init() {
    engineSampleRate = kDefaultSampleRate;
    message.channels = outputCount;
    engine.prepare(message);
    applier->sendEvent(ModuleCode::SampleRate, [this](ModuleMessage& m) { m.sampleRate = engineSampleRate; });
    ready.store(1);
    programChangePending.store(0);
    tempo = kInitialTempo;
    lastBeat = -1;
    transportRunning = 0;
    midiActivity.store(0);
    inProcess.store(0);
    midiInputChannel.store(-1);
    applier->clearSequencerButtonLatches();
    ownStandaloneHost = hostVendorIs(kOwnStandaloneVendor) ? 1 : 0;
}

void COstinar::allNotesOff() { engine.requestAllNotesOff(); }

// ---- Audio set-up ----

void COstinar::resume() {
    wantEvents(1);
    // Started here, off the audio thread, before the first callback can need it.
    programChangeWorker.start(
        [this](ProgramChangeWorker::Kind kind, int value) { serveProgramChange(kind, value); });
}

void COstinar::setSampleRate(float rate) {
    // Rates beyond any audio rate (infinity included) leave the engine where it
    // is: its delay lines alone would take gigabytes. Anything not at least 1
    // (0, negative, NaN) runs it at 1 Hz.
    if (rate > kMaxSampleRate) return;
    AudioEffectX::setSampleRate(rate);
    reconfiguring.store(1);
    engineSampleRate = rate >= 1.0f ? rate : 1.0f;
    inverseSampleRate = 1.0f / engineSampleRate;
    applier->sendEvent(ModuleCode::SampleRate, [this](ModuleMessage& m) { m.sampleRate = engineSampleRate; });
    reconfiguring.store(0);
}

void COstinar::setBlockSize(VstInt32 size) {
    AudioEffectX::setBlockSize(size);
    engineBlockSize = size;
}

// ---- Audio ----

void COstinar::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    render(inputs, outputs, sampleFrames, false);
}

void COstinar::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
    render(inputs, outputs, sampleFrames, true);
}

// ---- Parameters ----

void COstinar::setParameter(VstInt32 index, float value) {
    if (!applier) return;
    if (parameterGroup(index).group == ParameterGroup::PresetSelector) {
        // A selector moves the preset position and may load: the state writers' order.
        StateGuard guard(*this);
        applier->setParameter(index, value);
        return;
    }
    applier->setParameter(index, value);
}

void COstinar::setParameterFromAudio(ParameterId id, float value) {
    if (applier) applier->setParameterFromAudio(id, value);
}

void COstinar::notifyEditor(ParameterId id, float value) {
    if (editorObject) editorObject->setParameter(id, value);
}

float COstinar::getParameter(VstInt32 index) {
    return programs && isStoredParameter(index) ? programs[0].value(index) : 0.0f;
}

void COstinar::getParameterName(VstInt32 index, char* text) {
    writeHostParameterName(index, text, kHostNameCapacity);
}

void COstinar::getParameterLabel(VstInt32 /*index*/, char* label) {
    writeHostParameterLabel(label, kHostLabelCapacity);
}

void COstinar::getParameterDisplay(VstInt32 index, char* text) {
    if (!programs) {
        text[0] = 0;
        return;
    }
    writeHostParameterDisplay(index, programs[0], text, kHostDisplayCapacity);
}

std::string COstinar::getParameterDisplayText(int id) {
    return programs ? parameterDisplayText(id, programs[0]) : std::string();
}

std::string COstinar::getParameterLongName(int id) {
    const char* name = parameterLongName(id);
    return name ? name : "";
}

void COstinar::setParameterAutomated(VstInt32 index, float value) {
    if (isHostParameter(index)) {
        AudioEffectX::setParameterAutomated(index, value);
    } else {
        setParameter(index, value);
    }
}

// ---- Programs ----

void COstinar::setProgram(VstInt32 program) {
    if (static_cast<uint32_t>(program) >= static_cast<uint32_t>(programCount)) return;
    StateGuard guard(*this);
    curProgram = program;
    if (!applier) return;
    {
        ParameterApplier::ResendScope resending(*applier);
        for (ParameterId id = 0; id < kStoredParameterCount; ++id)
            setParameterAutomated(id, getParameter(id));
    }
    // Every value may have changed: the host re-reads its parameter display once.
    updateDisplay();
}

VstInt32 COstinar::getProgram() {
    StateGuard guard(*this, StateGuard::Access::Read);
    return curProgram;
}

void COstinar::setProgramName(char* name) {
    if (!name || !programs) return;
    // Host text of any length: only what fits the record's field is read.
    const std::string_view text(name, strnlen(name, ProgramRecord::kProgramNameBytes - 1));
    StateGuard guard(*this);
    programs[0].setProgramName(text);
}

void COstinar::getProgramName(char* name) {
    if (!programs) {
        name[0] = 0;
        return;
    }
    StateGuard guard(*this, StateGuard::Access::Read);
    copyString(name, programs[static_cast<std::size_t>(curProgram)].programNameText().c_str(),
               kVstMaxProgNameLen);
}

bool COstinar::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
    if (!programs || static_cast<uint32_t>(index) >= static_cast<uint32_t>(programCount)) return false;
    StateGuard guard(*this, StateGuard::Access::Read);
    copyString(text, programs[static_cast<std::size_t>(index)].programNameText().c_str(), kVstMaxProgNameLen);
    return true;
}

bool COstinar::copyProgram(VstInt32 destination) {
    if (!programs || static_cast<uint32_t>(destination) >= static_cast<uint32_t>(programCount)) return false;
    StateGuard guard(*this);
    if (destination != curProgram) {
        copyRecord(programs[static_cast<std::size_t>(curProgram)],
                   programs[static_cast<std::size_t>(destination)]);
    }
    return true;
}

void COstinar::loadDefaultPatch() {
    ostinar::loadDefaultPatch(programs[0], [this](ParameterId id, float value) { setParameter(id, value); });
}

// ---- Chunk ----

void COstinar::copyRecord(const ProgramRecord& from, ProgramRecord& out) const {
    for (int slot = 0; slot < kValueSlotCount; ++slot) out.setSlotValue(slot, from.slotValue(slot));
    std::memcpy(out.presetPath, from.presetPath, sizeof out.presetPath);
    std::memcpy(out.programName, from.programName, sizeof out.programName);
    out.midiChannel = from.midiChannel;
    out.controlMapId = from.controlMapId;
}

VstInt32 COstinar::getChunk(void** data, bool /*isPreset*/) {
    if (!programs) {
        *data = nullptr;
        return 0;
    }
    StateGuard guard(*this);
    int32_t mapId = -1;
    if (controlMaps().currentConfigurationId(mapId) && mapId >= 0) programs[0].controlMapId = mapId;
    copyRecord(programs[0], chunkSnapshot);
    *data = &chunkSnapshot;
    return static_cast<VstInt32>(sizeof(ProgramRecord));
}

VstInt32 COstinar::setChunk(void* data, VstInt32 byteSize, bool /*isPreset*/) {
    if (!programs) return 0;
    StateGuard guard(*this);
    // The host's later call wins over a program change or bank select still waiting for the worker.
    programChangeWorker.voidEarlierRequests();
    allNotesOff();
    int channel = 0;
    {
        // Built aside and then stored slot by slot, so no reader sees it half done.
        ProgramRecord defaults{};
        copyRecord(programs[0], defaults);
        ostinar::loadDefaultPatch(defaults, [this](ParameterId id, float value) { setParameter(id, value); });
        int32_t mapId = -1;
        if (controlMaps().repositoryCurrentId(mapId)) defaults.controlMapId = mapId;
        ProgramRecord restored = defaults;
        if (data) restored.copyFromChunk(data, byteSize);
        // The chunk is the host's, so anything may be in it: every value is held
        // to its range, and a free slot that holds no number keeps its default.
        for (ParameterId id = 0; id < kStoredParameterCount; ++id)
            restored.setValue(id, heldParameterValue(id, restored.value(id)));
        for (int slot : kFreeSlots) {
            if (!std::isfinite(restored.slotValue(slot)))
                restored.setSlotValue(slot, defaults.slotValue(slot));
        }
        channel = restored.midiInputChannel();
        restored.midiChannel = static_cast<float>(channel);
        copyRecord(restored, programs[0]);
        splitPresetPath();
        copyStoredNamesToCurrent();
    }
    setProgram(0);
    midiInputChannel.store(channel);
    if (editorObject) editorObject->setMidiChannel(channel);
    controlMaps().selectConfigurationById(programs[0].controlMapId);
    return 0;
}

// ---- Preset path and names ----

void COstinar::joinPresetPath() {
    programs[0].setPresetPath(readTextField(storedBankName, sizeof storedBankName),
                              readTextField(storedSubBankName, sizeof storedSubBankName),
                              readTextField(storedPresetName, sizeof storedPresetName));
}

void COstinar::splitPresetPath() {
    const PresetPathParts parts = programs[0].splitPresetPath();
    copyName(storedBankName, parts.bank);
    copyName(storedSubBankName, parts.subBank);
    copyName(storedPresetName, parts.preset);
}

void COstinar::copyStoredNamesToCurrent() {
    std::memcpy(currentBankName, storedBankName, kPresetNameBufferSize);
    std::memcpy(currentSubBankName, storedSubBankName, kPresetNameBufferSize);
    std::memcpy(currentPresetName, storedPresetName, kPresetNameBufferSize);
}

void COstinar::takeNamesFromLibrary() {
    copyName(storedBankName, bankNameOf(position.bankIndex));
    copyName(storedSubBankName, subBankNameOf(position.bankIndex, position.subBankIndex));
    copyName(storedPresetName, presetNameOf(position.bankIndex, position.subBankIndex, position.presetIndex));
    copyStoredNamesToCurrent();
}

// Preset selection: program_selection.cpp; loading and saving: preset_io.cpp.

// ---- Test interface: preset codes ----

int COstinar::nextPresetCode(int code) {
    if (code < 0) return PresetCode{1, 1, 1}.join();
    const PresetCode c = PresetCode::split(code);
    if (c.preset < presetCountOf(c.bank - 1, c.subBank - 1)) return code + 1;
    if (c.subBank < subBankCountOf(c.bank - 1)) return PresetCode{c.bank, c.subBank + 1, 1}.join();
    if (c.bank < bankCountWithAll() - 1) return PresetCode{c.bank + 1, 1, 1}.join();
    return -1;
}

int COstinar::selectPresetByCode(int code) {
    const PresetCode c = PresetCode::split(code);
    // The code comes from outside: one that names no preset selects nothing
    // (selectPreset would wrap it onto some other preset).
    if (code <= 0 || c.bank < 1 || c.bank > bankCountWithAll() || c.subBank < 1 ||
        c.subBank > subBankCountOf(c.bank - 1) || c.preset < 1 ||
        c.preset > presetCountOf(c.bank - 1, c.subBank - 1)) {
        return 1;
    }
    return selectPreset(c.bank - 1, c.subBank - 1, c.preset - 1);
}

std::string COstinar::presetNameByCode(int code) {
    const PresetCode c = PresetCode::split(code);
    return presetNameOf(c.bank - 1, c.subBank - 1, c.preset - 1);
}

// ---- Learn targets ----

int COstinar::addLearnTarget(int id) {
    learnTargets[static_cast<std::size_t>(learnCount)] = id;
    ++learnCount;
    learnTargetsChanged = 1;
    // Once full, the last entry takes every further id.
    if (learnCount >= kLearnTargetCapacity) learnCount = kLearnTargetCapacity - 1;
    return learnCount;
}

int COstinar::clearLearnTargets() {
    learnCount = 0;
    learnTargetsChanged = 0;
    learnTargets.fill(0);
    return 0;
}

int COstinar::learnTarget(int entry) const {
    return static_cast<uint32_t>(entry) < static_cast<uint32_t>(kLearnTargetCapacity)
               ? learnTargets[static_cast<std::size_t>(entry)]
               : 0;
}

// ---- Identity and capabilities ----

bool COstinar::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(outputCount)) return false;
    std::snprintf(properties->label, sizeof properties->label, "Vstx %1d", index + 1);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool COstinar::getEffectName(char* name) {
    copyString(name, pluginIdentity().effectName, kVstMaxEffectNameLen);
    return true;
}

bool COstinar::getVendorString(char* text) {
    copyString(text, kVendorName, kVstMaxVendorStrLen);
    return true;
}

bool COstinar::getProductString(char* text) {
    copyString(text, kProductName, kVstMaxProductStrLen);
    return true;
}

VstInt32 COstinar::canDo(char* text) {
    static constexpr const char* kYes[] = {"receiveVstEvents", "receiveVstMidiEvent", "midiProgramNames",
                                           "1in2out"};
    for (const char* yes : kYes) {
        if (std::strcmp(text, yes) == 0) return 1;
    }
    if (std::strcmp(text, "hasCockosViewAsConfig") == 0) return static_cast<VstInt32>(0xBEEF0000u);
    return -1;
}

bool COstinar::beginEdit(VstInt32 index) {
    return isToolbarControl(index) ? true : AudioEffectX::beginEdit(index);
}

bool COstinar::endEdit(VstInt32 index) {
    return isToolbarControl(index) ? true : AudioEffectX::endEdit(index);
}

// ---- Host checks ----

bool COstinar::hostVendorIs(const char* expected) {
    char text[kHostStringBuffer] = {};
    getHostVendorString(text);
    text[kHostStringBuffer - 1] = 0;
    return std::strcmp(text, expected) == 0;
}

bool COstinar::isHostFxpansion() { return hostVendorIs("FXpansion Audio"); }
bool COstinar::isHostProTools() { return hostVendorIs("ProTools"); }
bool COstinar::isHostDigitalPerformer() { return hostVendorIs("DigitalPerformer"); }
bool COstinar::isHostImageLine() { return hostVendorIs("Image-Line"); }
bool COstinar::isHostOwnAuWrapper() { return hostVendorIs("CorvaneAudioUnit"); }

bool COstinar::isHostLogic() {
    char text[kHostStringBuffer] = {};
    getHostProductString(text);
    text[kHostStringBuffer - 1] = 0;
    return text[0] == 0 || std::strncmp(text, "Logic", 5) == 0;
}

// ---- Editor accessors ----

void COstinar::setMidiInputChannel(int channel) {
    programs[0].midiChannel = static_cast<float>(channel);
    midiInputChannel.store(channel);
}

void COstinar::getEditorPosition(int* x, int* y) const {
    if (x) *x = editorX;
    if (y) *y = editorY;
}

// ---- Factory ----

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    COstinar* plugin = nullptr;
    try {
        plugin = new COstinar(audioMaster);
    } catch (...) {
        // Nothing may cross into the host: a construction that throws gives no effect.
        return nullptr;
    }
    if (!plugin->isConstructed()) {
        delete plugin;
        return nullptr;
    }
    return plugin;
}

}  // namespace ostinar
