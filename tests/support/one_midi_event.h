#pragma once

// One MIDI message at the start of a block, as a host hands it to a
// plug-in's processEvents.

#include <cstdint>

#include "platform/vst2/vst2_types.h"

namespace ostinar::test {

class OneMidiEvent {
public:
    OneMidiEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        event.type = kVstMidiType;
        event.byteSize = sizeof event;
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&event);
    }
    // The list points into the object itself.
    OneMidiEvent(const OneMidiEvent&) = delete;
    OneMidiEvent& operator=(const OneMidiEvent&) = delete;

    VstEvents* events() { return &list; }

private:
    VstMidiEvent event{};
    VstEvents list{};
};

}  // namespace ostinar::test
