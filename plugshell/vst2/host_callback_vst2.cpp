// What Plugshell answers a hosted VST 2.4 plug-in: it presents itself as
// host version 2400 from "Corvane AAX Wrapper", turns the plug-in's own
// automation into an AAX parameter change, and answers time and sample-rate
// questions from its time record.
#include <algorithm>
#include <cstring>

#include "platform/aax/aax_gui.h"
#include "plugshell/algorithm_context.h"
#include "plugshell/log_shapes.h"
#include "plugshell/plugshell_parameters.h"
#include "plugshell/vst2/fake_host_vst2.h"

namespace ostinar {

namespace {

constexpr const char* kHostVendor = "Corvane AAX Wrapper";

// Bytes of a MIDI message by its status byte; a byte that is no status
// stands alone.
std::uint32_t MidiMessageLength(std::uint8_t status) {
    if (status < 0x80) return 1;
    if (status < 0xC0 || (status >= 0xE0 && status < 0xF0)) return 3;
    if (status < 0xE0) return 2;
    if (status == 0xF2) return 3;
    if (status == 0xF1 || status == 0xF3) return 2;
    return 1;
}

// Each MIDI event of the list, in order, as one packet of the output node.
// The length comes from the status byte, not from `byteSize`, which
// plug-ins fill with the record's size.
void PostOutputEvents(const VstEvents& events, AAX_IMIDINode& node) {
    for (VstInt32 i = 0; i < events.numEvents; ++i) {
        const VstEvent* event = events.events[i];
        if (event == nullptr || event->type != kVstMidiType) continue;
        const auto& midi = *reinterpret_cast<const VstMidiEvent*>(event);
        AAX_CMidiPacket packet{};
        packet.mTimestamp = static_cast<std::uint32_t>(std::max<VstInt32>(midi.deltaFrames, 0));
        for (int b = 0; b < 4; ++b) packet.mData[b] = static_cast<std::uint8_t>(midi.midiData[b]);
        packet.mLength = MidiMessageLength(packet.mData[0]);
        packet.mIsImmediate = false;
        node.PostMIDIPacket(&packet);
    }
}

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

VstIntPtr CFakeHostVST2::HostCallback(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                      float opt) {
    switch (opcode) {
        case audioMasterAutomate:
            PlugshellLog()->Debug("fakehost", "Plugin asked us to automate parameter ", index, " ", opt);
            // The AAX host records the change and sends it back as an update,
            // which finds the value already in the plug-in and goes no further.
            if (mParameters != nullptr)
                mParameters->SetParameterNormalizedValue(HostedParameterID(index).text,
                                                         static_cast<double>(opt));
            return 0;
        // The user took hold of a control and let it go: the AAX host writes
        // the changes between as automation when it records in touch mode.
        case audioMasterBeginEdit:
            return mParameters != nullptr &&
                   mParameters->TouchParameter(HostedParameterID(index).text) == AAX_SUCCESS;
        case audioMasterEndEdit:
            return mParameters != nullptr &&
                   mParameters->ReleaseParameter(HostedParameterID(index).text) == AAX_SUCCESS;
        case audioMasterGetTime:
            return reinterpret_cast<VstIntPtr>(&mTimeInfo);
        case audioMasterProcessEvents:
            // Only a block in progress has a MIDI output to post to.
            if (mContext != nullptr && mContext->mMidiOutNode != nullptr && ptr != nullptr)
                PostOutputEvents(*static_cast<const VstEvents*>(ptr), *mContext->mMidiOutNode);
            return 0;
        case audioMasterSizeWindow:
            PlugshellLog()->Info("fakehost", "VST2 - staticHostCallback - audioMasterSizeWindow ",
                                 PLUGSHELL_NAMED("index"), index, PLUGSHELL_NAMED("value"), value);
            if (mViewContainer != nullptr && index > 0 && value > 0)
                mViewContainer->SetViewSize(AAX_Point{static_cast<float>(value), static_cast<float>(index)});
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
