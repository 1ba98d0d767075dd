#pragma once
// The instance-side bases of the plug-in object: its view of the shared preset
// library (VstInstPresetInterface), the MIDI NRPN listener, the autoloader's
// support interface, and VstInstInterface, which owns what all instances of
// the process share.
//
// A process-wide instance count marks the first and the last instance: the
// first one creates the shared preset library, the last one releases it, so a
// later instance builds it anew. Instances may be built and destroyed on
// several threads at once; the count and the shared library change under one
// process-wide mutex.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "controlmap/midi_nrpn_handler.h"
#include "platform/vst2/vst2_types.h"
#include "plugin/control_map_access.h"
#include "plugin/preset_library.h"

namespace ostinar {

class CCPFileIO;
class PresetStoreSettings;

class PresetTreeListener {
public:
    virtual ~PresetTreeListener() = default;
    virtual void banksChanged() {}
    virtual void subBanksChanged() {}
    virtual void presetsChanged() {}
};

class IAutoloaderSupport {
public:
    virtual ~IAutoloaderSupport() = default;
    virtual bool isAlreadyImported(const char* bankName) = 0;
    virtual bool importBank(CCPFileIO* file) = 0;
    // The data folder's "autoload" folder (no separator at the end).
    virtual void autoloadFolder(std::string& out) = 0;
    // Imports, one by one on this thread, every preset file of the autoload
    // folder whose name is not yet a bank. A missing folder imports nothing.
    virtual void autoload(const PresetStoreSettings& settings);
};

// The position in the library: counts of the current level lists (banks
// include the merged "All" bank) and the selected indices.
struct PresetPosition {
    int32_t bankCount = 0;
    int32_t subBankCount = 0;
    int32_t presetCount = 0;
    int32_t bankIndex = 0;
    int32_t subBankIndex = 0;
    int32_t presetIndex = 0;
};

// Text buffers of the current and stored bank, sub-bank and preset names.
inline constexpr std::size_t kPresetNameBufferSize = 1024;

class VstInstPresetInterface : public PresetTreeListener {
public:
    VstInstPresetInterface();
    ~VstInstPresetInterface() override;

    int bankCountWithAll() const;
    int subBankCountOf(int bank) const;
    int presetCountOf(int bank, int subBank) const;
    std::string presetNameOf(int bank, int subBank, int preset) const;
    bool isBankNameTaken(const char* name) const;
    int importBank(CCPFileIO* file);

    // Moves to a position (indices wrap into their lists) and loads that preset.
    virtual int selectPreset(int bank, int subBank, int preset) = 0;
    virtual int selectPresetIndex(int preset) = 0;
    virtual int selectSubBank(int subBank) = 0;
    // Writes the current sound into the selected preset (creating what is missing).
    virtual int32_t saveCurrentPreset() = 0;

    PresetStoreSettings& storeSettings() { return *settings; }
    PresetLibrary* presetLibrary() const { return library.get(); }

protected:
    std::unique_ptr<PresetStoreSettings> settings;
    std::shared_ptr<PresetLibrary> library;

    PresetPosition position;

    char currentBankName[kPresetNameBufferSize] = {};
    char currentSubBankName[kPresetNameBufferSize] = {};
    char currentPresetName[kPresetNameBufferSize] = {};
    char storedBankName[kPresetNameBufferSize] = {};
    char storedSubBankName[kPresetNameBufferSize] = {};
    char storedPresetName[kPresetNameBufferSize] = {};
};

class VstInstInterface : public VstInstPresetInterface, public MidiNRPNListener, public IAutoloaderSupport {
public:
    VstInstInterface();
    ~VstInstInterface() override;

    bool isAlreadyImported(const char* bankName) override;
    bool importBank(CCPFileIO* file) override;
    void autoloadFolder(std::string& out) override;

    // What the editor's instrument interface reaches (the plug-in object
    // implements them): parameters, notes, names and texts, learn targets,
    // edits reported to the host and the host's identity.
    virtual void setParameter(VstInt32 index, float value) = 0;
    virtual void setParameterAutomated(VstInt32 index, float value) = 0;
    virtual float getParameter(VstInt32 index) = 0;
    virtual void reservedHook() {}
    virtual int reservedQuery() { return 0; }
    virtual void playNote(int note, int velocity, int channel) = 0;
    // Texts of ids 0..1028 (empty for any other id), owned by the caller, so
    // that callers on several threads never share a buffer.
    virtual std::string getParameterDisplayText(int id) = 0;
    virtual std::string getParameterLongName(int id) = 0;
    virtual int addLearnTarget(int id) = 0;
    virtual int clearLearnTargets() = 0;
    virtual bool isMidiLearnable(int id) const = 0;
    virtual int reservedStateQuery() { return 0; }
    virtual bool beginEdit(VstInt32 index) = 0;
    virtual bool endEdit(VstInt32 index) = 0;
    virtual bool resizeWindow(int width, int height) = 0;
    virtual bool getVendorString(char* text) = 0;
    virtual bool getHostVendorString(char* text) = 0;
    virtual int autoConnect() { return 0; }

    // Live plug-in instances of the process.
    static int instanceCount();
    // The product's data folder (created when missing; empty when the platform
    // gives none).
    const std::filesystem::path& dataFolderName() const { return dataFolder; }
    ControlMapAccess& controlMaps() { return *controlMap; }

private:
    std::filesystem::path dataFolder;
    std::unique_ptr<ControlMapAccess> controlMap;
};

}  // namespace ostinar
