#pragma once
// The empty patch "defaut": no cables, the rack slots in their factory order and
// every control at its default. A preset load starts from it so that parameters
// its file does not mention take their defaults; a host chunk is copied over it.
// Only the record changes: the caller re-sends ids 0..798 to make it sound.

#include <functional>

#include "plugin/params/parameter_ids.h"
#include "plugin/params/program_record.h"

namespace ostinar {

inline constexpr ParameterId kFirstRackSlotId = 412;  // four 2U slots, then eight 1U slots
inline constexpr ParameterId kLastRackSlotId = 423;
inline constexpr char kDefaultProgramName[] = "defaut";

// Called with each rack slot id 412..423 and the value -1 before the defaults
// are written, so an open editor can empty its rack slots first (the plug-in
// passes its setParameter).
using RackSlotClear = std::function<void(ParameterId, float)>;

// Puts the record into the default patch. The bank, sub-bank and preset
// selectors, the preset path, the MIDI channel and the free slots at byte
// offsets 2288, 2328 and 2804 keep their values; the program name becomes
// "defaut" (the bytes after its terminator stay as they were) and the
// control-map id 0.
void loadDefaultPatch(ProgramRecord& record, const RackSlotClear& clearRackSlot = {});

// The value the default patch gives a stored id: -1 for a cable, 0 for a selector (the patch
// leaves the selectors alone) and for any id that is not stored.
float defaultParameterValue(ParameterId id) noexcept;

}  // namespace ostinar
