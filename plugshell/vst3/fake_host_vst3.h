#pragma once

// Plugshell's host for a VST 3 module, behind the same interface as the
// VST 2.4 one: loads the module, picks its first audio-module class, drives
// it through CVST3Loader, and carries its state as the component's and the
// controller's state one after the other. Without a module, factory or
// class every operation does nothing or answers empty, 0 or -1.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/aax/aax_gui.h"
#include "platform/loader/dynamic_library.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "plugshell/fake_host.h"
#include "plugshell/vst3/vst3_loader.h"

namespace ostinar {

// The frame a plug-in's view lives in: its resize requests size the AAX
// window.
class CPlugFrame : public Steinberg::IPlugFrame {
public:
    explicit CPlugFrame(AAX_IViewContainer* container) : mContainer(container) {}
    virtual ~CPlugFrame() = default;

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;

    DECLARE_FUNKNOWN_METHODS

private:
    AAX_IViewContainer* mContainer;
};

class CFakeHostVST3 : public IFakeHost {
public:
    CFakeHostVST3(Plugshell_Parameters* parameters, const std::string& pluginPath);
    ~CFakeHostVST3() override;

    void Start() override;
    void SetupProcessing() override;
    void Quit() override;

    std::string GetVendor() override;
    std::string GetVersion() override;
    std::int32_t GetUniqueID() override { return 0; }
    std::int32_t GetParameterCount() override;
    bool GetParameterInfo(std::int32_t index, std::string& name, float& value) override;
    void Process(Plugshell_AlgorithmContext& context) override;
    void AddInputChangeForProcessing(std::int32_t index, double value) override;
    void SetParamNormalized(std::int32_t index, double value) override;

    void OpenEditor(AAX_IViewContainer* container) override { CreateGUI(container); }
    void CloseEditor() override;
    void GetViewSize(float& width, float& height) override;

    // Component state size C, its bytes, controller state size K, its
    // bytes; reported as C + K + 60.
    bool GetState(std::int32_t& size, void* data, std::int32_t capacity) override;
    bool SetState(std::uint32_t size, const void* data) override;

    CVST3Loader* Loader() const { return mVst3Loader.get(); }

private:
    void CreateGUI(AAX_IViewContainer* container);

    std::unique_ptr<DynamicLibrary> mModule;
    Steinberg::IPluginFactory* mFactory = nullptr;
    std::unique_ptr<CVST3Loader> mVst3Loader;
    Steinberg::PClassInfo mClassInfo{};
    Steinberg::PClassInfo2 mClassInfo2{};
    bool mHasClass = false;
    bool mModuleEntered = false;
    Steinberg::IPlugView* mView = nullptr;
    std::unique_ptr<CPlugFrame> mPlugFrame;
};

}  // namespace ostinar
