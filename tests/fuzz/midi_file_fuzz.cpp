// Standard MIDI files as ostinar-host reads them from the command line.
#include <cstdint>

#include "tools/ostinar-host/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const ostinar::host::MidiFileContents contents = ostinar::host::parseMidiFile(data, size);
        for (const auto& event : contents.events) {
            if (!(event.seconds >= 0.0) || event.seconds > contents.endSeconds) __builtin_trap();
        }
    } catch (const ostinar::host::MidiFileError&) {
        // A damaged file is refused with its reason: that is the expected outcome.
    }
    return 0;
}
