#pragma once

// A VST 2.4 plug-in driven straight through its own entry exactly as
// Plugshell's fake host drives it, for comparing the two roads: the host
// answers what Plugshell answers (version, idle, vendor, the time record,
// the sample rate; 0 otherwise), the plug-in is opened, resumed and set to
// program 0, told the rate before its first block, and each block gets one
// event list per MIDI packet, then processReplacing. One instance at a time
// (the answers come from one record).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/aax/aax_midi.h"
#include "platform/vst2/host/plugin_loader.h"
#include "platform/vst2/vst2_types.h"
#include "plugshell/vst2/fake_host_vst2.h"
#include "tests/support/aax_host/fake_algorithm.h"

namespace ostinar::test {

class DirectVst2 {
public:
    DirectVst2(const std::string& path, int maxFrames)
        : library_(path),
          effect_(library_.entry()(&callback)),
          outputs_(2, std::vector<float>(std::size_t(maxFrames))),
          inputs_(2, std::vector<float>(std::size_t(maxFrames))) {
        dispatch(effOpen);
        dispatch(effMainsChanged, 1);
        dispatch(effSetProgram, 0);
        for (int c = 0; c < 2; ++c) {
            outputPointers_[c] = outputs_[std::size_t(c)].data();
            inputPointers_[c] = inputs_[std::size_t(c)].data();
        }
    }
    ~DirectVst2() {
        dispatch(effMainsChanged, 0);
        dispatch(effClose);
    }
    DirectVst2(const DirectVst2&) = delete;
    DirectVst2& operator=(const DirectVst2&) = delete;

    AEffect* effect() const { return effect_; }
    void setChunk(std::vector<std::uint8_t> state) {
        dispatch(effSetChunk, VstIntPtr(state.size()), state.data());
    }
    // As Plugshell forwards a host's change: only when it changes the value.
    void setParameter(VstInt32 index, float value) {
        if (effect_->getParameter(effect_, index) != value) effect_->setParameter(effect_, index, value);
    }

    void render(int frames, float sampleRate, const FakeTransport& transport,
                const std::vector<AAX_CMidiPacket>& packets) {
        time() = VstTimeInfo{};
        time().flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
        if (sampleRate != rate_) {
            rate_ = sampleRate;
            dispatch(effMainsChanged, 0);
            dispatch(effSetSampleRate, 0, nullptr, sampleRate);
            dispatch(effMainsChanged, 1);
        }
        time().sampleRate = rate_;
        time().samplePos = double(transport.sample);
        time().tempo = transport.tempo;
        time().timeSigNumerator = transport.numerator;
        time().timeSigDenominator = transport.denominator;
        time().ppqPos = double(transport.ticks) / kAAXTicksPerQuarter;
        if (transport.playing) time().flags |= kVstTransportPlaying;
        for (const AAX_CMidiPacket& packet : packets) {
            VstMidiEvent event{};
            event.type = kVstMidiType;
            event.byteSize = sizeof event;
            event.deltaFrames = VstInt32(packet.mTimestamp);
            event.flags = packet.mIsImmediate ? kVstMidiEventIsRealtime : 0;
            for (int b = 0; b < 4; ++b) event.midiData[b] = char(packet.mData[b]);
            VstEvents list{};
            list.numEvents = 1;
            list.events[0] = reinterpret_cast<VstEvent*>(&event);
            dispatch(effProcessEvents, 0, &list);
        }
        effect_->processReplacing(effect_, inputPointers_, outputPointers_, frames);
    }
    const std::vector<float>& output(int channel) const { return outputs_[std::size_t(channel)]; }

private:
    static VstTimeInfo& time() {
        static VstTimeInfo record{};
        return record;
    }
    // Time and rate from the record; everything else as Plugshell's own
    // callback answers a plug-in that has no fake host behind it.
    static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                              float opt) {
        if (opcode == audioMasterGetTime) return reinterpret_cast<VstIntPtr>(&time());
        if (opcode == audioMasterGetSampleRate) return VstIntPtr(time().sampleRate);
        return CFakeHostVST2::staticHostCallback(effect, opcode, index, value, ptr, opt);
    }
    VstIntPtr dispatch(VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return effect_->dispatcher(effect_, opcode, 0, value, ptr, opt);
    }

    Vst2Library library_;
    AEffect* effect_;
    double rate_ = 0.0;
    std::vector<std::vector<float>> outputs_;
    std::vector<std::vector<float>> inputs_;
    float* outputPointers_[2] = {};
    float* inputPointers_[2] = {};
};

}  // namespace ostinar::test
