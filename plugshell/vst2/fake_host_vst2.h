#pragma once

// Plugshell's host for a VST 2.4 plug-in: loads the library, creates the
// effect with our host callback, opens it, and passes identity, parameters
// and state between the AAX side and the effect. Without an effect (library
// missing, no entry, no effect) every operation does nothing or answers
// empty or -1, so the identity check refuses it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/aax/aax_midi.h"
#include "platform/loader/dynamic_library.h"
#include "platform/vst2/vst2_types.h"
#include "plugshell/fake_host.h"

namespace ostinar {

class CFakeHostVST2 : public IFakeHost {
public:
    CFakeHostVST2(Plugshell_Parameters* parameters, const std::string& pluginPath);
    ~CFakeHostVST2() override;

    void Start() override;
    void SetupProcessing() override {}
    void Quit() override;

    std::string GetVendor() override;
    std::string GetVersion() override;
    std::int32_t GetUniqueID() override;
    std::int32_t GetParameterCount() override;
    bool GetParameterInfo(std::int32_t index, std::string& name, float& value) override;
    void Process(Plugshell_AlgorithmContext& context) override;
    void AddInputChangeForProcessing(std::int32_t index, double value) override;
    void SetParamNormalized(std::int32_t, double) override {}

    void OpenEditor(AAX_IViewContainer* container) override;
    void CloseEditor() override;
    void GetViewSize(float& width, float& height) override;
    int TimerWakeup() override;

    bool GetState(std::int32_t& size, void* data, std::int32_t capacity) override;
    bool SetState(std::uint32_t size, const void* data) override;

    // The callback handed to the plug-in's entry. Version, idle and vendor
    // are answered before the plug-in knows its host; everything else goes
    // to the fake host stored in the effect's `user` field, or is answered 0.
    static VstIntPtr staticHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                        void* ptr, float opt);
    VstIntPtr HostCallback(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // Bytes the state record holds beyond the plug-in's own chunk; saved
    // projects carry them, so their number stays.
    static constexpr std::int32_t kStateTailBytes = 60;

    // The two steps of Process before the plug-in renders: the time record
    // from the context's transport (telling the plug-in first of a new
    // sample rate), then each MIDI packet of the input node as an event list
    // of its own.
    void UpdateTimeInfo(const Plugshell_AlgorithmContext& context);
    void PushInputEvents(AAX_IMIDINode* node);

private:
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);

    std::unique_ptr<DynamicLibrary> mModule;
    AEffect* mEffect = nullptr;
    VstTimeInfo mTimeInfo{};
    // The list handed to effProcessEvents: always the one event mMidiEvent.
    VstEvents mEvents{};
    std::unique_ptr<VstMidiEvent> mMidiEvent;
    // The block being processed; the plug-in's MIDI output goes to its
    // output node.
    Plugshell_AlgorithmContext* mContext = nullptr;
    // The AAX window the editor lives in while it is open.
    AAX_IViewContainer* mViewContainer = nullptr;
    // The next TimerWakeup sizes the AAX window to the editor: set at
    // construction and by each opening, cleared by that resize and closing.
    bool mResizePending = true;
    // Whether the effect's channels fit the context's arrays (two inputs, at
    // most 34 outputs) and it renders by replacing; otherwise it is never
    // asked to render.
    bool mRenders = false;
};

// The effect's answer to a string request, read from a zeroed 256-byte
// buffer up to its first zero and never past its 255th byte: a plug-in may
// fill it without a terminating zero. The dispatcher's answer goes to
// `answer` when given.
std::string QueryEffectString(AEffect* effect, VstInt32 opcode, VstInt32 index = 0,
                              VstIntPtr* answer = nullptr);

// Loads `path` into `module` (replacing what it held) and returns the
// plug-in's entry: "VSTPluginMain", else "main", else "main_macho"; null
// when the library does not load or exports none of them.
Vst2EntryProc LoadPluginEntry(std::unique_ptr<DynamicLibrary>& module, const std::string& path);

// The diagnostic run on a freshly opened effect when "bundle" logs at
// debug: the platform's record sizes, the effect's properties, programs,
// parameters and capabilities, and five blocks of processing.
bool CheckPlatform();
void RunCheckSequence(AEffect* effect);
void CheckEffectProperties(AEffect* effect);
void CheckEffectProcessing(AEffect* effect);

}  // namespace ostinar
