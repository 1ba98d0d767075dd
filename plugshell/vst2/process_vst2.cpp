// One AAX block through the hosted VST 2.4 plug-in: the time record from
// the AAX transport, the MIDI input one packet per event list, then
// processReplacing into the AAX buffers. All of it on the audio thread,
// with records the fake host keeps, so nothing is allocated.
#include "plugshell/algorithm_context.h"
#include "plugshell/algorithm_process.h"
#include "plugshell/log_shapes.h"
#include "plugshell/transport_reading.h"
#include "plugshell/vst2/fake_host_vst2.h"

namespace ostinar {

void CFakeHostVST2::Process(Plugshell_AlgorithmContext& context) {
    const int frames = *context.mBufferSize;
    if (!mRenders) {
        SilenceOutputs(context.mOutputs, 0, frames);
        return;
    }
    mContext = &context;
    PlugshellLog()->Debug("process", "VST2> Process Replacing...");
    UpdateTimeInfo(context);
    PushInputEvents(context.mMidiInNode);
    mEffect->processReplacing(mEffect, context.mInputs, context.mOutputs, frames);
    // The stems the plug-in has no outputs for.
    SilenceOutputs(context.mOutputs, mEffect->numOutputs, frames);
    mContext = nullptr;
}

void CFakeHostVST2::UpdateTimeInfo(const Plugshell_AlgorithmContext& context) {
    mTimeInfo.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
    const double sampleRate = *context.mSampleRate;
    // The stored rate starts at zero, so the first block always sets it.
    if (sampleRate != mTimeInfo.sampleRate) {
        mTimeInfo.sampleRate = sampleRate;
        Dispatch(effMainsChanged, 0, 0);
        Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
        Dispatch(effMainsChanged, 0, 1);
    }
    TransportReading reading;
    if (!ReadTransport(context, reading)) return;
    mTimeInfo.samplePos = static_cast<double>(reading.samples);
    mTimeInfo.tempo = reading.tempo;
    mTimeInfo.timeSigNumerator = reading.numerator;
    mTimeInfo.timeSigDenominator = reading.denominator;
    mTimeInfo.ppqPos = reading.quarters;
    if (reading.playing) mTimeInfo.flags |= kVstTransportPlaying;
}

void CFakeHostVST2::PushInputEvents(AAX_IMIDINode* node) {
    if (node == nullptr) return;
    const AAX_CMidiStream* stream = node->GetNodeBuffer();
    if (stream == nullptr || stream->mBuffer == nullptr) return;
    for (std::uint32_t i = 0; i < stream->mBufferSize; ++i) {
        const AAX_CMidiPacket& packet = stream->mBuffer[i];
        PlugshellLog()->Error("midi", "VST2 > Push Input Event... NdNode = ", stream->mBufferSize);
        VstMidiEvent& event = *mMidiEvent;
        event = VstMidiEvent{};
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        event.deltaFrames = static_cast<VstInt32>(packet.mTimestamp);
        event.flags = packet.mIsImmediate ? kVstMidiEventIsRealtime : 0;
        for (int b = 0; b < 4; ++b) event.midiData[b] = static_cast<char>(packet.mData[b]);
        Dispatch(effProcessEvents, 0, 0, &mEvents);
    }
}

}  // namespace ostinar
