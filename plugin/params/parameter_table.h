#pragma once
// The parameter registry: for every stored id its value slot in the program
// record, its internal name (the key of preset files and of the old MIDI
// template) and, for the host-visible ids, the short name the host shows.
// The rows are generated (parameter_table_data.cpp); this header gives the
// look-ups over them.

#include <array>
#include <cstdint>
#include <string_view>

#include "plugin/params/parameter_ids.h"

namespace ostinar {

enum class ParameterKind : uint8_t {
    Number,    // a normalised value
    Command,   // a sequencer button: written to preset files as 0, never read back
    Cable,     // holds an output jack number, negative when unplugged
    Selector,  // bank, sub-bank or preset selector
    Unnamed,   // no internal name, never in preset files
};

struct ParameterInfo {
    int16_t slot;           // value slot of the id
    int16_t keySlot;        // slot read and written under the internal name
    const char* key;        // internal name, nullptr when the id has none
    const char* shortName;  // host short name, nullptr above the host range
    ParameterKind kind;
    bool storedByName;  // preset files restore this key
    bool inNameLookup;  // the name-to-id lookup knows this key
};

struct NameIndexEntry {
    const char* key;
    int16_t id;
};

extern const std::array<ParameterInfo, kStoredParameterCount> kParameterTable;
// Every key, sorted byte-wise for binary search.
extern const std::array<NameIndexEntry, kInternalNameCount> kInternalNameIndex;
extern const std::array<int, kFreeSlotCount> kFreeSlots;

// Row of a stored id, nullptr for any other id.
const ParameterInfo* parameterInfo(ParameterId id) noexcept;

// Value slot of a stored id, -1 for any other id.
int parameterSlot(ParameterId id) noexcept;

// The host short name of ids 0..343, nullptr otherwise.
const char* parameterShortName(ParameterId id) noexcept;

ParameterKind parameterKind(ParameterId id) noexcept;

// The key a preset writer uses for the id: empty for ids without a key, for the
// three selectors and for any id outside 0..798.
const char* parameterInternalName(ParameterId id) noexcept;

// Exact, case-sensitive look-up among every key (the selectors' included).
// Returns the id or -1.
ParameterId findInternalName(std::string_view key) noexcept;

// The name-to-id look-up of preset readers: the keys of every named id except
// the mixer's link, clip and invert rows, plus the three selector keys.
// Returns the id or -1.
ParameterId parameterIdFromInternalName(std::string_view key) noexcept;

// Slot written by a preset reader for this key, -1 when the key is not restored
// from preset files (unknown, sequencer buttons, selectors).
int slotForStoredKey(std::string_view key) noexcept;

}  // namespace ostinar
