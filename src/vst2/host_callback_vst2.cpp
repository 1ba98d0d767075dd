// What Plugshell answers a hosted VST 2.4 plug-in: it presents itself as
// host version 2400 from "Corvane AAX Wrapper", turns the plug-in's own
// automation into an AAX parameter change, and answers time and sample-rate
// questions from its time record.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "src/log_shapes.h"
#include "src/plugshell_parameters.h"
#include "src/vst2/fake_host_vst2.h"

namespace ostinar {

namespace {

constexpr const char* kHostVendor = "Corvane AAX Wrapper";

}  // namespace

VstIntPtr CFakeHostVST2::staticHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt) {
    switch (opcode) {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterIdle:
            return 1;
        case audioMasterGetVendorString:
            if (ptr != nullptr) {
                const std::size_t n =
                    std::min<std::size_t>(std::strlen(kHostVendor), kVstMaxVendorStrLen - 1);
                std::memcpy(ptr, kHostVendor, n);
                static_cast<char*>(ptr)[n] = 0;
            }
            return 1;
        default:
            break;
    }
    if (effect != nullptr && effect->user != nullptr)
        return static_cast<CFakeHostVST2*>(effect->user)->HostCallback(opcode, index, value, ptr, opt);
    return 0;
}

VstIntPtr CFakeHostVST2::HostCallback(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* /*ptr*/,
                                      float opt) {
    switch (opcode) {
        case audioMasterAutomate: {
            char id[32];
            std::snprintf(id, sizeof id, "%d", index);
            PlugshellLog()->Debug("fakehost", "Plugin asked us to automate parameter ", index, " ", opt);
            // The AAX host records the change and sends it back as an update,
            // which finds the value already in the plug-in and goes no further.
            if (mParameters != nullptr)
                mParameters->SetParameterNormalizedValue(id, static_cast<double>(opt));
            return 0;
        }
        case audioMasterGetTime:
            return reinterpret_cast<VstIntPtr>(&mTimeInfo);
        case audioMasterProcessEvents:
            // Only a block in progress has a MIDI output to post to.
            return 0;
        case audioMasterSizeWindow:
            PlugshellLog()->Info("fakehost", "VST2 - staticHostCallback - audioMasterSizeWindow ",
                                 PLUGSHELL_NAMED("index"), index, PLUGSHELL_NAMED("value"), value);
            return 1;
        case audioMasterGetSampleRate:
            PlugshellLog()->Warning("fakehost", "VST2 - audioMasterGetSampleRate ");
            return static_cast<VstIntPtr>(mTimeInfo.sampleRate);
        default:
            PlugshellLog()->Debug("fakehost", "VST2 - staticHostCallback - .. opcode = ", opcode);
            return 0;
    }
}

}  // namespace ostinar
