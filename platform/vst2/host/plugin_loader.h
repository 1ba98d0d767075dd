// Host side: loads a plug-in library by path, creates its effect through the
// exported entry, checks the record, and offers the host's requests as
// named calls around the dispatcher.
//
// Failures to load throw Vst2Error with one line that names the file and the
// reason (missing file, library the loader refuses, no entry, no effect,
// wrong magic).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/loader/dynamic_library.h"
#include "platform/vst2/host/host_callback.h"
#include "platform/vst2/vst2_types.h"

namespace ostinar {

class Vst2Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A plug-in library opened through the loader; closed on destruction.
class Vst2Library {
public:
    explicit Vst2Library(const std::string& path);
    ~Vst2Library() = default;
    Vst2Library(const Vst2Library&) = delete;
    Vst2Library& operator=(const Vst2Library&) = delete;

    void* symbol(const char* name) const;
    // VSTPluginMain, else main; null when the library exports neither.
    Vst2EntryProc entry() const;
    const std::string& path() const { return filePath; }

private:
    std::string filePath;
    DynamicLibrary library;
};

// One plug-in instance. Construction loads the library and creates the
// effect with `host` as its callback (the host object must outlive it);
// destruction suspends and closes the effect if needed, then unloads.
class Vst2Plugin {
public:
    Vst2Plugin(const std::string& path, Vst2HostCallback& host);
    ~Vst2Plugin();
    Vst2Plugin(const Vst2Plugin&) = delete;
    Vst2Plugin& operator=(const Vst2Plugin&) = delete;

    AEffect* effect() const { return aeffect; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);

    // Lifecycle, in the order hosts use it.
    void open();
    void setSampleRate(float rate);
    void setBlockSize(VstInt32 frames);
    void resume();   // effMainsChanged 1, then effStartProcess
    void suspend();  // effStopProcess, then effMainsChanged 0
    void close();    // the effect deletes itself; no call reaches it afterwards

    bool isOpen() const { return opened; }
    bool isResumed() const { return resumed; }

    // Identity and capabilities.
    std::string effectName();
    std::string vendorString();
    std::string productString();
    VstInt32 vendorVersion();
    VstInt32 vstVersion();
    VstInt32 category();
    VstInt32 canDo(const char* text);

    // Parameters.
    VstInt32 numParams() const { return aeffect->numParams; }
    std::string parameterName(VstInt32 index);
    std::string parameterDisplay(VstInt32 index);
    std::string parameterLabel(VstInt32 index);
    float getParameter(VstInt32 index);
    void setParameter(VstInt32 index, float value);

    // Programs: the count the effect announces, and the one it plays.
    VstInt32 numPrograms() const { return aeffect->numPrograms; }
    void setProgram(VstInt32 index);
    VstInt32 program();

    // State as an opaque block; `preset` false asks for the whole bank.
    std::vector<std::uint8_t> getChunk(bool preset = false);
    void setChunk(const std::vector<std::uint8_t>& data, bool preset = false);

    // Audio and MIDI.
    void processEvents(VstEvents* events);
    // Replacing process; for a plug-in without it, the accumulating process
    // into cleared outputs.
    void processReplacing(float** inputs, float** outputs, VstInt32 frames);

private:
    std::string queryString(VstInt32 opcode, VstInt32 index = 0);

    Vst2Library library;
    Vst2HostCallback& hostCallback;
    AEffect* aeffect = nullptr;
    bool opened = false;
    bool resumed = false;
};

}  // namespace ostinar
