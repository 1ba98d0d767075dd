#pragma once
// The program record: the whole sound state of a plug-in instance and, byte for
// byte, the state chunk the host saves. 3,392 bytes, little-endian, no header:
//   818 float value slots (ids reach them through the slot table), the preset
//   path "bank/sub-bank/preset" (64 bytes), the program name (48 bytes), the MIDI
//   input channel as a float (0 = all, 1..16) and the selected control-map id.
// Several threads read and write slots; each slot is accessed as one atomic
// 32-bit value so a reader never sees a torn or racy float.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "plugin/params/parameter_ids.h"

namespace ostinar {

struct PresetPathParts {
    std::string bank;
    std::string subBank;
    std::string preset;
};

struct ProgramRecord {
    static constexpr size_t kPresetPathBytes = 64;
    static constexpr size_t kProgramNameBytes = 48;

    float slots[kValueSlotCount];
    char presetPath[kPresetPathBytes];
    char programName[kProgramNameBytes];
    float midiChannel;
    int32_t controlMapId;

    // Value of a stored id, 0.0 for any other id.
    float value(ParameterId id) const noexcept;
    // Stores a value under a stored id; false (and nothing written) for other ids.
    bool setValue(ParameterId id, float v) noexcept;

    float slotValue(int slot) const noexcept;
    void setSlotValue(int slot, float v) noexcept;

    // What a preset reader does with one parameter line: the value, held to the
    // key's range (value_range.h), goes into the slot bound to the key. Unknown
    // keys and keys that are not restored from preset files change nothing.
    // Returns whether a slot was written.
    bool storeByInternalName(std::string_view key, float v) noexcept;

    // The value a preset writer puts beside the id's key: the key's slot (the
    // chorus dry and wet keys cross over), 0 for the sequencer buttons, the slot
    // of a selector; 0 for ids without a slot.
    float internalNameValue(ParameterId id) const noexcept;

    // Copies min(size, sizeof) bytes of a chunk over the record; a size of 0 or
    // less copies nothing. A path field without a terminator is cut as
    // setPresetPath cuts. Returns the number of bytes copied.
    size_t copyFromChunk(const void* data, int64_t size) noexcept;

    // Joins the three names with "/" into the path field. A path longer than the
    // field is cut at a character boundary of UTF-8 text and always terminated.
    void setPresetPath(std::string_view bank, std::string_view subBank, std::string_view preset) noexcept;
    // Splits the path field at its first and second "/"; the rest, further "/"
    // included, is the preset name. Reads at most the field's 64 bytes.
    PresetPathParts splitPresetPath() const;

    void setProgramName(std::string_view name) noexcept;
    std::string programNameText() const;

    // The MIDI input channel as an int: the stored float truncated; anything
    // outside 0..16 (NaN included) gives 0.
    int midiInputChannel() const noexcept;
};

static_assert(std::endian::native == std::endian::little,
              "the state chunk is the in-memory record and is little-endian");
static_assert(std::is_standard_layout_v<ProgramRecord>);
static_assert(std::is_trivially_copyable_v<ProgramRecord>);
static_assert(sizeof(float) == 4);
static_assert(sizeof(ProgramRecord) == 3392);
static_assert(offsetof(ProgramRecord, slots) == 0);
static_assert(offsetof(ProgramRecord, presetPath) == 3272);
static_assert(offsetof(ProgramRecord, programName) == 3336);
static_assert(offsetof(ProgramRecord, midiChannel) == 3384);
static_assert(offsetof(ProgramRecord, controlMapId) == 3388);

inline constexpr size_t kProgramRecordBytes = sizeof(ProgramRecord);

// Writes text into a fixed field: cut to capacity - 1 bytes without splitting a
// UTF-8 sequence, NUL-terminated, the rest of the field zeroed.
void writeTextField(char* field, size_t capacity, std::string_view text) noexcept;
// Reads a fixed field up to its first NUL or its end.
std::string_view readTextField(const char* field, size_t capacity) noexcept;

}  // namespace ostinar
