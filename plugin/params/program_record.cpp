/*
 * Gives checked access to a fixed-size record of float slots and text fields. Parameter ids and
 * preset keys are first turned into a slot number; slotValue and setSlotValue then do the range
 * check and the atomic access for both. Names and joined paths go through writeTextField and come
 * back through readTextField, while copyFromChunk overwrites the raw bytes and then restores the
 * path's terminator.
 */
#include "plugin/params/program_record.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "plugin/params/float_to_int.h"
#include "plugin/params/parameter_table.h"
#include "plugin/params/value_range.h"

namespace ostinar {

float ProgramRecord::slotValue(int slot) const noexcept {
    if (slot < 0 || slot >= kValueSlotCount) return 0.0f;
    // atomic_ref needs a non-const object; reading through it changes nothing.
    auto& cell = const_cast<float&>(slots[slot]);
    // Relaxed order keeps one float whole but orders nothing between slots: a reader may see a new
    // value in one slot and still the old one in another.
    return std::atomic_ref<float>(cell).load(std::memory_order_relaxed);
}

void ProgramRecord::setSlotValue(int slot, float v) noexcept {
    if (slot < 0 || slot >= kValueSlotCount) return;
    std::atomic_ref<float>(slots[slot]).store(v, std::memory_order_relaxed);
}

// An id without a slot gives a negative number here, which slotValue answers with 0.
float ProgramRecord::value(ParameterId id) const noexcept { return slotValue(parameterSlot(id)); }

bool ProgramRecord::setValue(ParameterId id, float v) noexcept {
    const int slot = parameterSlot(id);
    if (slot < 0) return false;
    // The value goes in as given; of the two keyed setters only storeByInternalName holds it to a
    // range.
    setSlotValue(slot, v);
    return true;
}

bool ProgramRecord::storeByInternalName(std::string_view key, float v) noexcept {
    const int slot = slotForStoredKey(key);
    if (slot < 0) return false;
    // Held to the range of the key's own id: the two keys that carry each other's slot (the chorus
    // dry and wet) share their range and default.
    setSlotValue(slot, heldParameterValue(findInternalName(key), v));
    return true;
}

float ProgramRecord::internalNameValue(ParameterId id) const noexcept {
    const ParameterInfo* info = parameterInfo(id);
    if (!info || info->kind == ParameterKind::Command) return 0.0f;
    return slotValue(info->keySlot);
}

size_t ProgramRecord::copyFromChunk(const void* data, int64_t size) noexcept {
    if (!data || size <= 0) return 0;
    const size_t n = std::min<size_t>(static_cast<size_t>(size), sizeof(ProgramRecord));
    // A chunk shorter than the record leaves the remaining bytes as they were.
    std::memcpy(static_cast<void*>(this), data, n);
    // A host's chunk may fill the path field to its last byte; the record
    // keeps it terminated, so every later save writes a terminated path.
    if (!std::memchr(presetPath, 0, kPresetPathBytes)) {
        char full[kPresetPathBytes];
        // The copy is needed because writeTextField uses memcpy, whose source and target must not
        // overlap.
        std::memcpy(full, presetPath, kPresetPathBytes);
        writeTextField(presetPath, kPresetPathBytes, std::string_view(full, kPresetPathBytes));
    }
    return n;
}

void writeTextField(char* field, size_t capacity, std::string_view text) noexcept {
    if (capacity == 0) return;
    // For example, "abé" is four bytes; with a capacity of 4, n starts at 3, text[3] is a
    // continuation byte, so n drops to 2 and the field holds "ab" and two zeros.
    size_t n = std::min(text.size(), capacity - 1);
    // Step back over UTF-8 continuation bytes so a cut never leaves half a character.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, capacity - n);
}

std::string_view readTextField(const char* field, size_t capacity) noexcept {
    const void* nul = std::memchr(field, 0, capacity);
    // The view points into the field, so it lives no longer than the record and changes with it.
    return {field, nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : capacity};
}

void ProgramRecord::setPresetPath(std::string_view bank, std::string_view subBank,
                                  std::string_view preset) noexcept {
    char joined[kPresetPathBytes + 1];
    size_t n = 0;
    const auto append = [&](std::string_view part) {
        // Each part is cut to the room left, so long names cannot run past the buffer.
        const size_t k = std::min(part.size(), sizeof(joined) - n);
        std::memcpy(joined + n, part.data(), k);
        n += k;
    };
    append(bank);
    append("/");
    append(subBank);
    append("/");
    append(preset);
    writeTextField(presetPath, kPresetPathBytes, std::string_view(joined, n));
}

PresetPathParts ProgramRecord::splitPresetPath() const {
    const std::string_view path = readTextField(presetPath, kPresetPathBytes);
    PresetPathParts parts;
    const size_t first = path.find('/');
    if (first == std::string_view::npos) {
        parts.bank = path;
        return parts;
    }
    parts.bank = path.substr(0, first);
    const size_t second = path.find('/', first + 1);
    if (second == std::string_view::npos) {
        parts.subBank = path.substr(first + 1);
        return parts;
    }
    parts.subBank = path.substr(first + 1, second - first - 1);
    // "A/B/C/D" gives bank "A", sub-bank "B" and preset "C/D".
    parts.preset = path.substr(second + 1);
    return parts;
}

void ProgramRecord::setProgramName(std::string_view name) noexcept {
    writeTextField(programName, kProgramNameBytes, name);
}

std::string ProgramRecord::programNameText() const {
    return std::string(readTextField(programName, kProgramNameBytes));
}

int ProgramRecord::midiInputChannel() const noexcept {
    const int channel = saturatingToInt(midiChannel);
    return (channel < 0 || channel > 16) ? 0 : channel;
}

}  // namespace ostinar
