/*
 * Fills a program record with the empty patch from range tables rather than from one value per id.
 * loadDefaultPatch lets the caller empty the rack slots, copies the name, writes the stored ids
 * except the selectors, and ends with slots that have no id and the control-map id.
 * defaultParameterValue does the lookup for a single id and touches no record, so it can also be
 * asked on its own.
 */
#include "plugin/params/default_patch.h"

#include <cstring>

namespace ostinar {
namespace {

// A run of ids sharing one default. Both ends are included, so a single id is written with first
// equal to last.
struct DefaultRange {
    int16_t first;
    int16_t last;
    float value;
};

// Ids not listed here hold 0, cables -1 (unplugged).
constexpr DefaultRange kDefaults[] = {
    // Full levels: envelope sustains, effect sends, tempo sync switches, the
    // oscillator sync switches, loop switches, mixer rows and sequencer links.
    {5, 5, 1.0f},
    {13, 13, 1.0f},
    {19, 19, 1.0f},
    {23, 23, 1.0f},
    {27, 27, 1.0f},
    {31, 31, 1.0f},
    {35, 35, 1.0f},
    {39, 39, 1.0f},
    {354, 357, 1.0f},
    {383, 383, 1.0f},
    {385, 386, 1.0f},
    {388, 388, 1.0f},
    {400, 408, 1.0f},
    {425, 425, 1.0f},
    {427, 427, 1.0f},
    {431, 431, 1.0f},
    {435, 435, 1.0f},
    {439, 439, 1.0f},
    {443, 443, 1.0f},
    {447, 447, 1.0f},
    {451, 451, 1.0f},
    {541, 572, 1.0f},
    {723, 724, 1.0f},
    {727, 728, 1.0f},
    {731, 732, 1.0f},
    {735, 736, 1.0f},
    {739, 740, 1.0f},
    {743, 744, 1.0f},
    {747, 748, 1.0f},
    {751, 752, 1.0f},
    // Oscillator tuning and range settings just above the middle.
    {64, 64, 0.51f},
    {73, 73, 0.51f},
    {75, 75, 0.51f},
    {498, 498, 0.51f},
    {501, 501, 0.51f},
    {504, 504, 0.51f},
    {507, 507, 0.51f},
    {510, 510, 0.51f},
    {513, 513, 0.51f},
    {516, 516, 0.51f},
    {519, 519, 0.51f},
    {522, 522, 0.51f},
    {342, 342, 0.8f},  // master volume
    {40, 40, 0.7f},
    {47, 47, 0.7f},
    {54, 54, 0.7f},  // filter 1..3 cutoffs
    // Centred controls: modulation amounts, mixer gains, pitch bend, pads, effects.
    {7, 7, 0.5f},
    {15, 15, 0.5f},
    {42, 46, 0.5f},
    {49, 53, 0.5f},
    {56, 60, 0.5f},
    {62, 63, 0.5f},
    {65, 71, 0.5f},
    {74, 74, 0.5f},
    {76, 82, 0.5f},
    {84, 93, 0.5f},
    {95, 104, 0.5f},
    {106, 115, 0.5f},
    {117, 126, 0.5f},
    {128, 137, 0.5f},
    {139, 148, 0.5f},
    {150, 159, 0.5f},
    {161, 189, 0.5f},
    {206, 221, 0.5f},
    {228, 229, 0.5f},
    {234, 235, 0.5f},
    {242, 243, 0.5f},
    {245, 248, 0.5f},
    {273, 307, 0.5f},
    {310, 314, 0.5f},
    {317, 341, 0.5f},
    {343, 343, 0.5f},
    {346, 348, 0.5f},
    {350, 353, 0.5f},
    {379, 380, 0.5f},
    {384, 384, 0.5f},
    {389, 389, 0.5f},
    {391, 399, 0.5f},
    {456, 456, 0.5f},
    {460, 460, 0.5f},
    {464, 464, 0.5f},
    {468, 472, 0.5f},
    {475, 479, 0.5f},
    {482, 486, 0.5f},
    {489, 493, 0.5f},
    {496, 496, 0.5f},
    {499, 499, 0.5f},
    {502, 502, 0.5f},
    {505, 505, 0.5f},
    {508, 508, 0.5f},
    {511, 511, 0.5f},
    {514, 514, 0.5f},
    {517, 517, 0.5f},
    {520, 520, 0.5f},
    {523, 525, 0.5f},
    {6, 6, 0.3f},
    {14, 14, 0.3f},  // VCA volumes
    // Release times.
    {3, 3, 0.2f},
    {11, 11, 0.2f},
    {18, 18, 0.2f},
    {22, 22, 0.2f},
    {26, 26, 0.2f},
    {30, 30, 0.2f},
    {34, 34, 0.2f},
    {38, 38, 0.2f},
    {315, 315, 0.2f},
    {224, 224, 0.1f},
    {230, 230, 0.1f},
    {241, 241, 0.1f},
    {345, 345, 0.1f},    // LFO rates
    {236, 236, 0.001f},  // sequencer LFO rate
    // Rack slots hold module numbers, not normalised values.
    {412, 412, 0.0f},
    {413, 413, 1.0f},
    {414, 414, 2.0f},
    {415, 415, 3.0f},
    {416, 416, 0.0f},
    {417, 417, 1.0f},
    {418, 418, 2.0f},
    {419, 419, 3.0f},
    {420, 420, 6.0f},
    {421, 421, 4.0f},
    {422, 422, 5.0f},
    {423, 423, 7.0f},
};

// Shaped like DefaultRange but counted in record slots, not ids, so rows cannot move between the
// two tables. Slot 561 is byte offset 561 * 4 = 2244.
struct FreeSlotDefault {
    int16_t firstSlot;
    int16_t lastSlot;
    float value;
};

// Slots no id reaches, by slot number (byte offset / 4): 0, 2244, 2740..2776,
// 2792..2800 and 3104. Slots 572, 582 and 701 are left alone.
constexpr FreeSlotDefault kFreeSlotDefaults[] = {
    {0, 0, 2.0f}, {561, 561, 0.2f}, {685, 694, 0.0f}, {698, 700, 0.0f}, {776, 776, 0.0f},
};

// Consulted only while the patch is written; defaultParameterValue still answers 0 for these
// three.
constexpr bool keepsCurrentValue(ParameterId id) {
    return id == kBankSelector || id == kSubBankSelector || id == kPresetSelector;
}

}  // namespace

// Starts from the fallback for the kind of id and lets a matching row replace it. The scan does
// not stop at a hit, so if rows ever overlapped the last one would win.
float defaultParameterValue(ParameterId id) noexcept {
    if (!isStoredParameter(id)) return 0.0f;
    float value = isCableParameter(id) ? -1.0f : 0.0f;
    for (const DefaultRange& range : kDefaults)
        if (id >= range.first && id <= range.last) value = range.value;
    return value;
}

void loadDefaultPatch(ProgramRecord& record, const RackSlotClear& clearRackSlot) {
    // Calling an empty std::function throws, hence the test. The clearing has to come before the
    // id loop: a callback that stores the -1 would otherwise overwrite the module numbers written
    // there.
    if (clearRackSlot)
        for (ParameterId id = kFirstRackSlotId; id <= kLastRackSlotId; ++id) clearRackSlot(id, -1.0f);

    // sizeof counts the terminator, so seven bytes are copied.
    std::memcpy(record.programName, kDefaultProgramName, sizeof(kDefaultProgramName));

    for (ParameterId id = 0; id < kStoredParameterCount; ++id)
        if (!keepsCurrentValue(id)) record.setValue(id, defaultParameterValue(id));
    // These go in by slot number because setValue takes ids, and no id leads to these slots.
    for (const FreeSlotDefault& range : kFreeSlotDefaults)
        for (int slot = range.firstSlot; slot <= range.lastSlot; ++slot)
            record.setSlotValue(slot, range.value);

    record.controlMapId = 0;
}

}  // namespace ostinar
