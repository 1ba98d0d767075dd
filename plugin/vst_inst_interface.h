#pragma once
// The instance-side bases of the plug-in object: its view of the shared preset
// library (VstInstPresetInterface, preset_interface.h), the MIDI NRPN
// listener (controlmap/midi_nrpn_handler.h), the autoloader's support interface (bank_autoloader.h), and
// VstInstInterface, which owns what all instances of the process share.
//
// A process-wide instance count marks the first and the last instance: the
// first one starts the GUI support and reads the preferences, the last one
// releases them. The shared preset store counts its own members (see
// shared_preset_store.h).

#include <filesystem>
#include <memory>
#include <string>

#include "controlmap/midi_nrpn_handler.h"
#include "platform/vst2/vst2_types.h"
#include "plugin/bank_autoloader.h"
#include "plugin/control_map_access.h"
#include "plugin/preset_interface.h"

namespace ostinar {

class VstInstInterface : public VstInstPresetInterface, public MidiNRPNListener, public IAutoloaderSupport {
public:
    VstInstInterface();
    ~VstInstInterface() override;

    bool isAlreadyImported(const char* bankName) override;
    bool importBank(CCPFileIO* file) override;
    void autoloadFolder(std::string& out) override;
    PresetStore* autoloadStore() override { return &presetStore(); }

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
