/*
 * Joins the parameter table, a record's values and the cable connections into what one preset line
 * holds, and resolves names back to ids. internalNameEntry decides by parameter kind, and
 * getParameterInternalName copies its result into the caller's buffers. Cable answers come through
 * CableConnections, so the same code works from a stored record or from another source of
 * connections.
 */
#include "plugin/params/internal_names.h"

#include <algorithm>
#include <cstring>

#include "engine/jack_names.h"
#include "plugin/params/float_to_int.h"
#include "plugin/params/parameter_table.h"

namespace ostinar {
namespace {

void copyText(char* out, std::size_t capacity, std::string_view text) noexcept {
    if (!out || capacity == 0) return;
    // One byte is kept for the terminator: a capacity of 32 takes at most 31 characters.
    const std::size_t n = std::min(text.size(), capacity - 1);
    if (n > 0) std::memcpy(out, text.data(), n);  // an empty name has no data pointer
    out[n] = '\0';
}

}  // namespace

int32_t RecordCableConnections::connectedOutput(ParameterId cableId) const {
    const int out = saturatingToInt(record_.value(cableId));
    // Any negative number counts as unplugged, not just -1.
    return out < 0 ? kNoJack : out;
}

const char* outputJackText(int32_t outputJack) noexcept {
    const char* name = outputJackName(outputJack);
    return name ? name : kNoCableText;
}

InternalNameEntry internalNameEntry(const ProgramRecord& record, ParameterId id,
                                    const CableConnections& cables) {
    InternalNameEntry entry;
    switch (parameterKind(id)) {
        case ParameterKind::Unnamed:  // ids outside 0..798 land here too
            break;
        // Selectors give a value but leave the name empty, so the preset writer skips them.
        case ParameterKind::Selector:
            entry.value = record.value(id);
            entry.hasValue = true;
            break;
        case ParameterKind::Cable:
            entry.name = parameterInternalName(id);
            entry.isCable = true;
            entry.valueText = outputJackText(cables.connectedOutput(id));
            break;
        case ParameterKind::Command:
        case ParameterKind::Number:
            entry.name = parameterInternalName(id);
            entry.value = record.internalNameValue(id);
            entry.hasValue = true;
            break;
    }
    return entry;
}

int getParameterInternalName(const ProgramRecord& record, const CableConnections& cables, char* name,
                             std::size_t nameCapacity, float* value, ParameterId id, char* text,
                             std::size_t textCapacity) noexcept {
    const InternalNameEntry entry = internalNameEntry(record, id, cables);
    copyText(name, nameCapacity, entry.name);
    copyText(text, textCapacity, entry.valueText);
    // For cables and unnamed ids the caller's variable keeps what it held before.
    if (entry.hasValue && value) *value = entry.value;
    return entry.isCable ? 1 : 0;
}

int lookUpInternalName(std::string_view name, ParameterId& id) noexcept {
    id = parameterIdFromInternalName(name);
    // The id is set even when -1 is returned; the preset reader then uses it to spot scrambled
    // parameters.
    return parameterKind(id) == ParameterKind::Cable ? id : -1;
}

}  // namespace ostinar
