#include "plugshell/vst2/fake_host_vst2.h"

#include <array>
#include <climits>
#include <cstring>
#include <vector>

#include "plugshell/algorithm_context.h"
#include "plugshell/log_shapes.h"

namespace ostinar {

Vst2EntryProc LoadPluginEntry(std::unique_ptr<DynamicLibrary>& module, const std::string& path) {
    module = std::make_unique<DynamicLibrary>();
    if (!module->Load(path, true)) {
        PlugshellLog()->Notice("process", "Library not found - Path = ", path);
        return nullptr;
    }
    PlugshellLog()->Notice("process", "Loaded.");
    for (const char* name : {"VSTPluginMain", "main", "main_macho"})
        if (void* function = module->GetFunction(name)) return reinterpret_cast<Vst2EntryProc>(function);
    return nullptr;
}

CFakeHostVST2::CFakeHostVST2(Plugshell_Parameters* parameters, const std::string& pluginPath)
    : IFakeHost(parameters) {
    PlugshellLog()->Info("bundle", "HOST> Load library...");
    const Vst2EntryProc entry = LoadPluginEntry(mModule, pluginPath);
    if (entry == nullptr) {
        PlugshellLog()->Error("bundle", "VST Plugin main entry not found (", pluginPath, ")");
        return;
    }
    PlugshellLog()->Debug("bundle", "HOST> Create effect in progress...");
    AEffect* effect = entry(&CFakeHostVST2::staticHostCallback);
    // A record that is not an effect is never called.
    if (effect != nullptr && (effect->magic != kEffectMagic || effect->dispatcher == nullptr))
        effect = nullptr;
    if (effect == nullptr) {
        PlugshellLog()->Error("bundle", "Failed to create effect instance (", pluginPath, ")");
        return;
    }
    mEffect = effect;
    PlugshellLog()->Notice("bundle", "Audio Effect ok");
}

CFakeHostVST2::~CFakeHostVST2() {
    PlugshellLog()->Info("bundle", "HOST> Unload library...");
    // An effect that was created but never quit (a refused one) still owns
    // what it set up; it releases itself before its code goes away.
    if (mEffect != nullptr) Dispatch(effClose);
    mEffect = nullptr;
    mModule.reset();
}

VstIntPtr CFakeHostVST2::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

std::string QueryEffectString(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr* answer) {
    std::array<char, 256> text{};
    const VstIntPtr result = effect->dispatcher(effect, opcode, index, 0, text.data(), 0.0f);
    if (answer != nullptr) *answer = result;
    return std::string(text.data(), strnlen(text.data(), text.size() - 1));
}

void CFakeHostVST2::Start() {
    if (mEffect == nullptr) return;
    PlugshellLog()->Debug("bundle", "HOST> Create effect done");
    mEffect->user = this;
    Dispatch(effOpen);
    Dispatch(effMainsChanged, 0, 1);
    if (PlugshellLog()->IsEnabled("bundle", kLogDebug)) {
        CheckPlatform();
        RunCheckSequence(mEffect);
    }
    Dispatch(effSetProgram, 0, 0);
    mMidiEvent = std::make_unique<VstMidiEvent>();
    mEvents.numEvents = 1;
    mEvents.events[0] = reinterpret_cast<VstEvent*>(mMidiEvent.get());
    mRenders = mEffect->processReplacing != nullptr && 0 <= mEffect->numInputs &&
               mEffect->numInputs <= kInputChannels && 0 <= mEffect->numOutputs &&
               mEffect->numOutputs <= kOutputChannels;
}

void CFakeHostVST2::Quit() {
    if (mEffect == nullptr) return;
    mRenders = false;
    mEvents.events[0] = nullptr;
    mMidiEvent.reset();
    PlugshellLog()->Info("fakehost", PLUGSHELL_TRACE("CFakeHostVST2::Quit"));
    Dispatch(effMainsChanged, 0, 0);
    Dispatch(effClose);
    // The effect has released itself.
    mEffect = nullptr;
}

std::string CFakeHostVST2::GetVendor() {
    return mEffect == nullptr ? std::string() : QueryEffectString(mEffect, effGetVendorString);
}

std::string CFakeHostVST2::GetVersion() {
    if (mEffect == nullptr) return {};
    const auto version = static_cast<VstInt32>(Dispatch(effGetVendorVersion));
    PlugshellLog()->Debug("fakehost", "Vendor version = _", version, "_");
    if (version == 0) return {};
    // V followed by the bytes from the highest non-zero one down: 66051 is V1.2.3.
    const auto bits = static_cast<std::uint32_t>(version);
    int shift = 24;
    while (((bits >> shift) & 0xFF) == 0) shift -= 8;
    std::string text = "V";
    for (; shift >= 0; shift -= 8) {
        text += std::to_string((bits >> shift) & 0xFF);
        if (shift > 0) text += '.';
    }
    return text;
}

std::int32_t CFakeHostVST2::GetUniqueID() { return mEffect == nullptr ? -1 : mEffect->uniqueID; }

std::int32_t CFakeHostVST2::GetParameterCount() { return mEffect == nullptr ? -1 : mEffect->numParams; }

bool CFakeHostVST2::GetParameterInfo(std::int32_t inID, std::string& name, float& value) {
    const bool inRange = 0 <= inID && inID < GetParameterCount();
    PlugshellLog()->Assert(inRange, "0<=inID && inID<GetParameterCount()", __LINE__, SourceFileName(__FILE__),
                           "fakehost", "Bad access to parameters info", PLUGSHELL_NAMED("inID"), inID,
                           PLUGSHELL_NAMED("GetParameterCount()"), GetParameterCount());
    // A report that does not throw still never reaches the effect.
    if (!inRange) return false;
    name = QueryEffectString(mEffect, effGetParamName, inID);
    value = mEffect->getParameter(mEffect, inID);
    return true;
}

void CFakeHostVST2::AddInputChangeForProcessing(std::int32_t index, double value) {
    if (mEffect == nullptr) return;
    PlugshellLog()->Debug("process", "VST2> AddInputChangeForProcessing... ", index, " ", value);
    mEffect->setParameter(mEffect, index, static_cast<float>(value));
}

bool CFakeHostVST2::GetState(std::int32_t& size, void* data, std::int32_t capacity) {
    if (mEffect == nullptr) return false;
    void* chunk = nullptr;
    const VstIntPtr length = Dispatch(effGetChunk, 0, 0, &chunk);
    if (length < 0 || (length > 0 && chunk == nullptr) || length > INT32_MAX - kStateTailBytes) return false;
    const auto total = static_cast<std::int32_t>(length) + kStateTailBytes;
    if (data == nullptr) {
        size = total;
        return true;
    }
    if (capacity < total) return false;
    // The tail the size counts is written as zeros, never left as it was.
    if (length > 0) std::memcpy(data, chunk, static_cast<std::size_t>(length));
    std::memset(static_cast<std::uint8_t*>(data) + length, 0, kStateTailBytes);
    size = total;
    return true;
}

bool CFakeHostVST2::SetState(std::uint32_t size, const void* data) {
    if (mEffect == nullptr || data == nullptr || size < std::uint32_t(kStateTailBytes)) return false;
    const std::uint32_t length = size - kStateTailBytes;
    // The effect may write into what it is given: it gets its own copy.
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::vector<std::uint8_t> copy(bytes, bytes + length);
    Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(length), copy.data());
    return true;
}

}  // namespace ostinar
