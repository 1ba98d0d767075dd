#include "plugshell/vst3/fake_host_vst3.h"

#include <climits>
#include <cstring>
#include <vector>

#include "public.sdk/source/common/memorystream.h"
#include "plugshell/algorithm_context.h"
#include "plugshell/algorithm_process.h"
#include "plugshell/log_shapes.h"
#include "plugshell/plugshell_parameters.h"
#include "plugshell/vst3/state_parts.h"

namespace ostinar {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr std::int32_t kStateTailBytes = 60;

using GetFactoryProc = IPluginFactory* (*)();
using ModuleEntryProc = bool (*)(void*);
using ModuleExitProc = bool (*)();

// A UTF-16 text as UTF-8, up to its first zero.
std::string Narrow(const char16* text, std::size_t room) {
    std::string out;
    for (std::size_t i = 0; i < room && text[i] != 0; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < room && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Text(const char* text, std::size_t room) { return std::string(text, strnlen(text, room)); }

}  // namespace

IMPLEMENT_FUNKNOWN_METHODS(CPlugFrame, IPlugFrame, IPlugFrame::iid)

tresult PLUGIN_API CPlugFrame::resizeView(IPlugView*, ViewRect* newSize) {
    if (newSize == nullptr) return kInvalidArgument;
    const int32 width = newSize->getWidth();
    const int32 height = newSize->getHeight();
    PlugshellLog()->Info("gui", "Plugin ask to resize width=", width, " height=", height);
    if (mContainer != nullptr) mContainer->SetViewSize(AAX_Point{float(height), float(width)});
    return kResultOk;
}

CFakeHostVST3::CFakeHostVST3(Plugshell_Parameters* parameters, const std::string& pluginPath)
    : IFakeHost(parameters) {
    PlugshellLog()->Info("fakehost", PLUGSHELL_TRACE("CFakeHostVST3::CFakeHostVST3"));
    PlugshellLog()->Info("bundle", "Load Bundle ", pluginPath);
    mModule = std::make_unique<DynamicLibrary>();
    if (!mModule->Load(pluginPath, true)) {
        PlugshellLog()->Notice("process", "Library not found - Path = ", pluginPath);
        return;
    }
    PlugshellLog()->Notice("process", "Loaded.");
    // A Linux module expects to be told it is loaded before anything else.
    if (auto entry = reinterpret_cast<ModuleEntryProc>(mModule->GetFunction("ModuleEntry"))) {
        if (!entry(mModule->Handle())) {
            PlugshellLog()->Error("bundle", PLUGSHELL_TRACE("CFakeHostVST3::CFakeHostVST3"),
                                  "Invalid Module ", pluginPath);
            return;
        }
        mModuleEntered = true;
    }
    auto getFactory = reinterpret_cast<GetFactoryProc>(mModule->GetFunction("GetPluginFactory"));
    mFactory = getFactory == nullptr ? nullptr : getFactory();
    if (mFactory == nullptr) {
        PlugshellLog()->Error("bundle", PLUGSHELL_TRACE("CFakeHostVST3::CFakeHostVST3"), "Invalid Module ",
                              pluginPath);
        return;
    }
    const int32 count = mFactory->countClasses();
    for (int32 i = 0; i < count && !mHasClass; ++i) {
        PClassInfo info{};
        if (mFactory->getClassInfo(i, &info) == kResultOk &&
            std::strncmp(info.category, kVstAudioEffectClass, PClassInfo::kCategorySize) == 0) {
            mClassInfo = info;
            mHasClass = true;
        }
    }
    IPluginFactory2* factory2 = nullptr;
    if (mFactory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)) != kResultOk ||
        factory2 == nullptr) {
        PlugshellLog()->Info("fakehost", "VST3 cast to IPluginFactory2 failed...");
        return;
    }
    for (int32 i = 0; i < factory2->countClasses(); ++i) {
        PClassInfo2 info{};
        if (factory2->getClassInfo2(i, &info) == kResultOk &&
            std::strncmp(info.category, kVstAudioEffectClass, PClassInfo::kCategorySize) == 0) {
            mClassInfo2 = info;
            break;
        }
    }
    factory2->release();
}

CFakeHostVST3::~CFakeHostVST3() {
    PlugshellLog()->Info("fakehost", PLUGSHELL_TRACE("CFakeHostVST3::~CFakeHostVST3"));
    // A host refused before Start has no loader; one never quit loses it here.
    mVst3Loader.reset();
    if (mFactory != nullptr) mFactory->release();
    mFactory = nullptr;
    if (mModuleEntered)
        if (auto exit = reinterpret_cast<ModuleExitProc>(mModule->GetFunction("ModuleExit"))) exit();
    mModule.reset();
}

void CFakeHostVST3::Start() {
    if (mFactory != nullptr && mHasClass)
        mVst3Loader = std::make_unique<CVST3Loader>(mFactory, mClassInfo, mParameters);
    PlugshellLog()->Assert(mVst3Loader != nullptr, "mVst3Loader!=0", __LINE__, SourceFileName(__FILE__),
                           "bundle");
}

void CFakeHostVST3::SetupProcessing() {
    if (!mVst3Loader) return;
    float rate = 44100.0f;
    AAX_IController* controller = mParameters == nullptr ? nullptr : mParameters->GetController();
    if (controller == nullptr || controller->GetSampleRate(&rate) != AAX_SUCCESS) {
        rate = 44100.0f;
        PlugshellLog()->Notice("warning", PLUGSHELL_TRACE("CFakeHostVST3::SetupProcessing"),
                               " Setup hard-coded to 44100");
    }
    mVst3Loader->setupProcessing(rate);
}

void CFakeHostVST3::Quit() {
    PlugshellLog()->Info("fakehost", PLUGSHELL_TRACE("CFakeHostVST3::Quit"));
    mVst3Loader.reset();
}

std::string CFakeHostVST3::GetVendor() {
    if (mFactory == nullptr) return {};
    PFactoryInfo info{};
    mFactory->getFactoryInfo(&info);
    return Text(info.vendor, PFactoryInfo::kNameSize);
}

std::string CFakeHostVST3::GetVersion() {
    return mFactory == nullptr ? std::string() : Text(mClassInfo2.version, PClassInfo2::kVersionSize);
}

std::int32_t CFakeHostVST3::GetParameterCount() {
    if (!mVst3Loader || mVst3Loader->Controller() == nullptr) return -1;
    return mVst3Loader->Controller()->getParameterCount();
}

bool CFakeHostVST3::GetParameterInfo(std::int32_t index, std::string& name, float& value) {
    if (!mVst3Loader || mVst3Loader->Controller() == nullptr) return false;
    ParameterInfo info{};
    if (mVst3Loader->Controller()->getParameterInfo(index, info) != kResultOk) return false;
    PlugshellLog()->Assert(ParamID(index) == info.id, "inParamIndex == info.id", __LINE__,
                           SourceFileName(__FILE__), "fakehost", "Bad access to parameters info");
    name = Narrow(info.title, sizeof info.title / sizeof info.title[0]);
    value = float(info.defaultNormalizedValue);
    return (info.flags & (ParameterInfo::kIsReadOnly | ParameterInfo::kIsHidden)) == 0;
}

void CFakeHostVST3::Process(Plugshell_AlgorithmContext& context) {
    if (!mVst3Loader) {
        SilenceOutputs(context.mOutputs, 0, *context.mBufferSize);
        return;
    }
    mVst3Loader->Process(context);
}

void CFakeHostVST3::AddInputChangeForProcessing(std::int32_t index, double value) {
    if (mVst3Loader) mVst3Loader->QueueInputChange(index, value);
}

void CFakeHostVST3::SetParamNormalized(std::int32_t index, double value) {
    if (mVst3Loader && mVst3Loader->Controller() != nullptr)
        mVst3Loader->Controller()->setParamNormalized(ParamID(index), value);
}

void CFakeHostVST3::CreateGUI(AAX_IViewContainer* container) {
    if (!mVst3Loader || mVst3Loader->Controller() == nullptr || container == nullptr) return;
    FIDString platform = nullptr;
    switch (container->GetType()) {
        case AAX_eViewContainer_Type_X11Window:
            platform = kPlatformTypeX11EmbedWindowID;
            break;
        case AAX_eViewContainer_Type_HWND:
            platform = kPlatformTypeHWND;
            break;
        case AAX_eViewContainer_Type_NSView:
            platform = kPlatformTypeNSView;
            break;
        case AAX_eViewContainer_Type_UIView:
            PlugshellLog()->Error("gui", "HIView");
            platform = kPlatformTypeHIView;
            break;
        default:
            break;
    }
    if (mView == nullptr) mView = mVst3Loader->Controller()->createView(ViewType::kEditor);
    if (mView == nullptr || platform == nullptr || container->GetPtr() == nullptr) {
        PlugshellLog()->Error("gui", "Standard View not created by Controller");
        return;
    }
    mView->attached(container->GetPtr(), platform);
    mPlugFrame = std::make_unique<CPlugFrame>(container);
    mView->setFrame(mPlugFrame.get());
}

void CFakeHostVST3::CloseEditor() {
    if (mView == nullptr) return;
    mView->setFrame(nullptr);
    mPlugFrame.reset();
    mView->removed();
    const uint32 left = mView->release();
    PlugshellLog()->Assert(left == 0, "ret == 0", __LINE__, SourceFileName(__FILE__), "fakehost",
                           " mView not released");
    mView = nullptr;
}

void CFakeHostVST3::GetViewSize(float& width, float& height) {
    if (mView == nullptr) return;
    ViewRect rect;
    if (mView->getSize(&rect) != kResultOk) return;
    width = float(rect.right - rect.left);
    height = float(rect.bottom - rect.top);
}

bool CFakeHostVST3::GetState(std::int32_t& size, void* data, std::int32_t capacity) {
    if (!mVst3Loader || mVst3Loader->Component() == nullptr || mVst3Loader->Controller() == nullptr)
        return false;
    PlugshellLog()->Debug("fakehost", "GetState ", PLUGSHELL_NAMED("outpData"), data);
    MemoryStream component;
    MemoryStream controller;
    mVst3Loader->Component()->getState(&component);
    mVst3Loader->Controller()->getState(&controller);
    const std::int64_t componentSize = component.getSize();
    const std::int64_t controllerSize = controller.getSize();
    PlugshellLog()->Debug("fakehost", PLUGSHELL_NAMED("controller_size"), controllerSize,
                          PLUGSHELL_NAMED("component_size"), componentSize);
    const std::int64_t total = componentSize + controllerSize + kStateTailBytes;
    if (total > INT32_MAX) return false;
    size = std::int32_t(total);
    if (data == nullptr) return true;
    if (capacity < size) return false;
    auto* out = static_cast<std::uint8_t*>(data);
    const auto put = [&out](const MemoryStream& stream, std::int64_t bytes) {
        const auto length = std::uint32_t(bytes);
        std::memcpy(out, &length, kStateSizeFieldBytes);
        if (length > 0) std::memcpy(out + kStateSizeFieldBytes, stream.getData(), length);
        out += kStateSizeFieldBytes + length;
    };
    put(component, componentSize);
    put(controller, controllerSize);
    // The rest the size counts is written as zeros.
    std::memset(out, 0, std::size_t(static_cast<std::uint8_t*>(data) + size - out));
    return true;
}

bool CFakeHostVST3::SetState(std::uint32_t size, const void* data) {
    PlugshellLog()->Debug("fakehost", "SetState ", PLUGSHELL_NAMED("inSize"), size,
                          PLUGSHELL_NAMED("inpData"), data);
    if (!mVst3Loader || mVst3Loader->Component() == nullptr || mVst3Loader->Controller() == nullptr ||
        data == nullptr)
        return false;
    // Both inner sizes must lie within the chunk before anything is set.
    const std::optional<Vst3StateParts> parts = splitVst3State(data, size);
    if (!parts) return false;
    PlugshellLog()->Debug("fakehost", PLUGSHELL_NAMED("component_size"), parts->componentSize,
                          PLUGSHELL_NAMED("controller_size"), parts->controllerSize);
    // The plug-in reads its own copies; the caller's bytes stay as they are.
    std::vector<std::uint8_t> component(parts->component, parts->component + parts->componentSize);
    std::vector<std::uint8_t> controller(parts->controller, parts->controller + parts->controllerSize);
    MemoryStream componentStream(component.data(), TSize(component.size()));
    mVst3Loader->Component()->setState(&componentStream);
    MemoryStream controllerView(component.data(), TSize(component.size()));
    mVst3Loader->Controller()->setComponentState(&controllerView);
    MemoryStream controllerStream(controller.data(), TSize(controller.size()));
    mVst3Loader->Controller()->setState(&controllerStream);
    return true;
}

}  // namespace ostinar
