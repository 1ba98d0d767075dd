/*
 * Loads a plug-in library, obtains its effect record and drives it through the host side of the
 * interface. Vst2Library checks the path and finds the entry function; Vst2Plugin calls it,
 * validates the record and ties it to the host callback. After that, requests go through
 * dispatch() or the record's own function pointers. The opened and resumed marks keep state
 * changes from being sent twice, and close() ends the effect's life, after which no other request
 * may be made.
 */
#include "platform/vst2/host/plugin_loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ostinar {

namespace {

std::string hex32(VstInt32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
    return text;
}

}  // namespace

Vst2Library::Vst2Library(const std::string& path) : filePath(path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        throw Vst2Error(path + ": no such file");
    }
    if (S_ISDIR(info.st_mode)) {
        throw Vst2Error(path + ": is a folder, not a plug-in library");
    }
    // The loader takes absolute paths only; a relative one names a file of
    // the current folder, as a command line means it.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // The load is skipped when the path could not be made absolute, and the message then comes
    // from that error instead of the loader.
    if (error || !library.Load(absolute.string())) {
        throw Vst2Error(path + ": cannot load library: " + (error ? error.message() : library.LoadError()));
    }
}

void* Vst2Library::symbol(const char* name) const { return library.GetFunction(name); }

Vst2EntryProc Vst2Library::entry() const {
    // The order matters: main is a general name, so it is tried only when VSTPluginMain is
    // missing.
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (void* address = symbol(name)) {
            return reinterpret_cast<Vst2EntryProc>(address);
        }
    }
    return nullptr;
}

Vst2Plugin::Vst2Plugin(const std::string& path, Vst2HostCallback& host) : library(path), hostCallback(host) {
    const Vst2EntryProc entry = library.entry();
    if (!entry) {
        throw Vst2Error(path + ": not a VST 2.4 plug-in (exports neither VSTPluginMain nor main)");
    }
    {
        // Plug-ins often query the host while still being built, before there is a record for
        // attach() to mark. The scope covers just the entry call, so those queries reach this
        // host.
        Vst2HostCallback::CreationScope scope(hostCallback);
        aeffect = entry(&Vst2HostCallback::callback);
    }
    if (!aeffect) {
        throw Vst2Error(path + ": the plug-in's entry returned no effect");
    }
    if (aeffect->magic != kEffectMagic) {
        // Saved first, because the pointer is cleared before the message is built.
        const VstInt32 magic = aeffect->magic;
        // An effect with a wrong magic cannot be trusted to close itself; leave it.
        aeffect = nullptr;
        throw Vst2Error(path + ": not a VST 2.4 plug-in (effect magic " + hex32(magic) +
                        ", expected 'VstP')");
    }
    // Every later request, effClose included, needs this function pointer, so such an effect is
    // refused here.
    if (!aeffect->dispatcher) {
        aeffect = nullptr;
        throw Vst2Error(path + ": not a VST 2.4 plug-in (effect has no dispatcher)");
    }
    hostCallback.attach(aeffect);
}

// Runs before the members are destroyed, so the library is still loaded while the plug-in handles
// effClose.
Vst2Plugin::~Vst2Plugin() {
    if (aeffect) {
        close();
    }
}

// Needs a live effect: close() sets the pointer to null and there is no check here.
VstIntPtr Vst2Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt);
}

void Vst2Plugin::open() {
    if (!opened) {
        dispatch(effOpen);
        opened = true;
    }
}

void Vst2Plugin::setSampleRate(float rate) {
    // The host's answer is updated first, so a plug-in that asks for the rate while handling
    // effSetSampleRate gets the new one. setBlockSize() keeps the same order.
    hostCallback.setSampleRate(rate);
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void Vst2Plugin::setBlockSize(VstInt32 frames) {
    hostCallback.setBlockSize(frames);
    dispatch(effSetBlockSize, 0, frames);
}

void Vst2Plugin::resume() {
    if (!resumed) {
        // Switched on before processing starts; suspend() undoes the two steps in reverse.
        dispatch(effMainsChanged, 0, 1);
        dispatch(effStartProcess);
        resumed = true;
    }
}

void Vst2Plugin::suspend() {
    if (resumed) {
        dispatch(effStopProcess);
        dispatch(effMainsChanged, 0, 0);
        resumed = false;
    }
}

void Vst2Plugin::close() {
    if (!aeffect) {
        return;
    }
    // Processing must stop while the effect still exists. effClose makes the plug-in delete
    // itself, record included, so the pointer is dropped at once and a second close() does
    // nothing.
    suspend();
    dispatch(effClose);
    aeffect = nullptr;
    opened = false;
}

std::string Vst2Plugin::queryString(VstInt32 opcode, VstInt32 index) {
    // Far more room than the interface promises: plug-ins often overrun it.
    std::array<char, 512> text{};
    // The return value is ignored because the zeroed buffer already reads as an empty string when
    // the plug-in writes nothing.
    dispatch(opcode, index, 0, text.data());
    text.back() = 0;
    return text.data();
}

std::string Vst2Plugin::effectName() { return queryString(effGetEffectName); }
std::string Vst2Plugin::vendorString() { return queryString(effGetVendorString); }
std::string Vst2Plugin::productString() { return queryString(effGetProductString); }
VstInt32 Vst2Plugin::vendorVersion() { return static_cast<VstInt32>(dispatch(effGetVendorVersion)); }
VstInt32 Vst2Plugin::vstVersion() { return static_cast<VstInt32>(dispatch(effGetVstVersion)); }
VstInt32 Vst2Plugin::category() { return static_cast<VstInt32>(dispatch(effGetPlugCategory)); }

VstInt32 Vst2Plugin::canDo(const char* text) {
    return static_cast<VstInt32>(dispatch(effCanDo, 0, 0, const_cast<char*>(text)));
}

std::string Vst2Plugin::parameterName(VstInt32 index) { return queryString(effGetParamName, index); }
std::string Vst2Plugin::parameterDisplay(VstInt32 index) { return queryString(effGetParamDisplay, index); }
std::string Vst2Plugin::parameterLabel(VstInt32 index) { return queryString(effGetParamLabel, index); }

float Vst2Plugin::getParameter(VstInt32 index) { return aeffect->getParameter(aeffect, index); }

void Vst2Plugin::setParameter(VstInt32 index, float value) { aeffect->setParameter(aeffect, index, value); }

// The program number travels in value; index stays 0.
void Vst2Plugin::setProgram(VstInt32 index) { dispatch(effSetProgram, 0, index); }
VstInt32 Vst2Plugin::program() { return static_cast<VstInt32>(dispatch(effGetProgram)); }

std::vector<std::uint8_t> Vst2Plugin::getChunk(bool preset) {
    void* data = nullptr;
    // index 1 asks for the current program's state, 0 for the whole bank. The plug-in fills in the
    // address of its own memory, so the bytes are copied out before it can change or free them.
    const VstIntPtr size = dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
    if (size <= 0 || !data) {
        return {};
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

void Vst2Plugin::setChunk(const std::vector<std::uint8_t>& data, bool preset) {
    // The plug-in may keep the pointer only for the duration of the call.
    std::vector<std::uint8_t> copy = data;
    dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(copy.size()), copy.data());
}

void Vst2Plugin::processEvents(VstEvents* events) { dispatch(effProcessEvents, 0, 0, events); }

void Vst2Plugin::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
    // Both the flag and the pointer are required, as a plug-in may set one without the other.
    if ((aeffect->flags & effFlagsCanReplacing) != 0 && aeffect->processReplacing) {
        aeffect->processReplacing(aeffect, inputs, outputs, frames);
        return;
    }
    // A plug-in that only accumulates adds into silence.
    for (VstInt32 c = 0; c < aeffect->numOutputs; ++c) {
        // Without clearing, a sample of 0.3 left in the buffer plus 0.2 from the plug-in would
        // give 0.5. outputs must hold numOutputs channels of at least frames samples; with no
        // process function the result is silence.
        std::fill(outputs[c], outputs[c] + frames, 0.0f);
    }
    if (aeffect->process) {
        aeffect->process(aeffect, inputs, outputs, frames);
    }
}

}  // namespace ostinar
