// The AAX MIDI input of one block for a VST 3 processor: notes and poly
// pressure become events, controllers, bend and channel after-touch become
// points on the parameters the plug-in maps them to, and a program change
// a point on the program-change parameter of the channel's unit. The
// controller hears of the parameter changes through the timer, not from
// the audio thread.
#include "plugshell/log_shapes.h"
#include "plugshell/vst3/vst3_loader.h"

namespace ostinar {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

Event EventAt(const AAX_CMidiPacket& packet) {
    Event event{};
    event.busIndex = 0;
    event.sampleOffset = int32(packet.mTimestamp);
    event.flags = packet.mIsImmediate ? Event::kIsLive : 0;
    return event;
}

}  // namespace

void CHandleMidi::PushInputMidiEvents(AAX_IMIDINode* node, CVST3Loader& loader) {
    if (node == nullptr) return;
    const AAX_CMidiStream* stream = node->GetNodeBuffer();
    if (stream == nullptr || stream->mBuffer == nullptr) return;
    // A point for the parameter `id` at the packet's offset, for the
    // processor now and the controller at the next timer tick.
    const auto change = [&loader](int32 id, int32 offset, double value) {
        int32 at = 0;
        if (IParamValueQueue* queue = loader.mInputChanges.addParameterData(ParamID(id), at))
            queue->addPoint(offset, value, at);
        loader.mControllerSlots.post(loader.IndexOf(ParamID(id)), value);
    };
    const auto mapped = [&](int channel, int entry, int32 offset, double value) {
        const int32 id = loader.MappedParameter(channel, entry);
        if (id < 0) {
            PlugshellLog()->Warning("midi", "CHandleMidi::PushInputMidiEvents Param not define");
            return;
        }
        change(id, offset, value);
    };

    for (std::uint32_t i = 0; i < stream->mBufferSize; ++i) {
        const AAX_CMidiPacket& packet = stream->mBuffer[i];
        const std::uint8_t status = packet.mData[0];
        const int channel = status & 0x0F;
        const int32 offset = int32(packet.mTimestamp);
        const double data1 = packet.mData[1];
        const double data2 = packet.mData[2];
        Event event = EventAt(packet);
        switch (status & 0xF0) {
            case 0x80:
                PlugshellLog()->Debug("midi",
                                      "CHandleMidi::PushInputMidiEvents kNoteOff - pitch:", int(data1));
                event.type = Event::kNoteOffEvent;
                event.noteOff = NoteOffEvent{int16(channel), int16(data1), float(data2 / 127.0), -1, 0.0f};
                if (loader.mInputEvents) loader.mInputEvents->addEvent(event);
                break;
            case 0x90:
                PlugshellLog()->Debug("midi",
                                      "CHandleMidi::PushInputMidiEvents kNoteOn - pitch:", int(data1));
                event.type = Event::kNoteOnEvent;
                event.noteOn = NoteOnEvent{int16(channel), int16(data1), 0.0f, float(data2 / 127.0), 0, -1};
                if (loader.mInputEvents) loader.mInputEvents->addEvent(event);
                break;
            case 0xA0:
                PlugshellLog()->Debug("midi", "CHandleMidi::PushInputMidiEvents kPolyPressure");
                event.type = Event::kPolyPressureEvent;
                event.polyPressure =
                    PolyPressureEvent{int16(channel), int16(data1), float(data2 / 127.0), -1};
                if (loader.mInputEvents) loader.mInputEvents->addEvent(event);
                break;
            case 0xB0:
                mapped(channel, int(packet.mData[1] & 0x7F), offset, data2 / 127.0);
                break;
            case 0xD0:
                mapped(channel, kAfterTouchEntry, offset, data1 / 127.0);
                break;
            case 0xE0:
                mapped(channel, kPitchBendEntry, offset,
                       double((int(packet.mData[2] & 0x7F) << 7) | int(packet.mData[1] & 0x7F)) / 16383.0);
                break;
            case 0xC0: {
                // A program-change parameter of no steps has no program to
                // give: none is queued, not even program 0.
                const CVST3Loader::ProgramChange& program = loader.mProgramChanges[std::size_t(channel)];
                const int number = packet.mData[1] & 0x7F;
                if (program.id >= 0 && program.stepCount > 0 && number <= program.stepCount)
                    change(program.id, offset, double(number) / double(program.stepCount));
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace ostinar
