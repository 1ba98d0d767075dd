/*
 * Answers look-ups over the generated tables in both directions. From an id, the row is reached by
 * direct indexing once the range is checked. From a key, findInternalName searches the sorted
 * index, and its two callers then use the row's flags to narrow the result.
 */
#include "plugin/params/parameter_table.h"

#include <algorithm>
#include <cstring>

namespace ostinar {

const ParameterInfo* parameterInfo(ParameterId id) noexcept {
    // The id is the row number, so the rows must stay in id order without gaps.
    return isStoredParameter(id) ? &kParameterTable[static_cast<size_t>(id)] : nullptr;
}

int parameterSlot(ParameterId id) noexcept {
    const ParameterInfo* info = parameterInfo(id);
    return info ? info->slot : -1;
}

const char* parameterShortName(ParameterId id) noexcept {
    return isHostParameter(id) ? kParameterTable[static_cast<size_t>(id)].shortName : nullptr;
}

ParameterKind parameterKind(ParameterId id) noexcept {
    const ParameterInfo* info = parameterInfo(id);
    return info ? info->kind : ParameterKind::Unnamed;
}

const char* parameterInternalName(ParameterId id) noexcept {
    const ParameterInfo* info = parameterInfo(id);
    // A selector's row can hold a key, which is hidden here while findInternalName still resolves
    // it.
    if (!info || !info->key || info->kind == ParameterKind::Selector) return "";
    return info->key;
}

ParameterId findInternalName(std::string_view key) noexcept {
    // A key with an embedded NUL can never match a table key.
    if (key.find('\0') != std::string_view::npos) return -1;
    // string_view compares bytes as unsigned values; an index sorted any other way would make the
    // search miss keys.
    const auto less = [](const NameIndexEntry& e, std::string_view k) { return std::string_view(e.key) < k; };
    const auto it = std::lower_bound(kInternalNameIndex.begin(), kInternalNameIndex.end(), key, less);
    if (it == kInternalNameIndex.end() || std::string_view(it->key) != key) return -1;
    return it->id;
}

ParameterId parameterIdFromInternalName(std::string_view key) noexcept {
    const ParameterId id = findInternalName(key);
    return (id >= 0 && kParameterTable[static_cast<size_t>(id)].inNameLookup) ? id : -1;
}

int slotForStoredKey(std::string_view key) noexcept {
    const ParameterId id = findInternalName(key);
    if (id < 0) return -1;
    const ParameterInfo& info = kParameterTable[static_cast<size_t>(id)];
    // Returns keySlot and not slot, because a row may keep the value read under its name in a
    // different place from the id's own.
    return info.storedByName ? info.keySlot : -1;
}

}  // namespace ostinar
