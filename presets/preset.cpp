/*
 * Checks and stores the texts of a preset and looks up its entries by position or name. A
 * parameter text that is too long is refused, whereas an attribute text is cut and kept.
 */
#include "presets/preset.h"

#include "presets/file_result.h"

#include <cstring>

namespace ostinar {

namespace {

// strnlen reads at most kMaxTextBytes bytes, so a text without an early end is not followed
// further. 255 bytes fit, 256 do not.
bool fitsParameterText(const char* text) {
    return text != nullptr && strnlen(text, PresetParameter::kMaxTextBytes) < PresetParameter::kMaxTextBytes;
}

template <typename Entries>
auto entryAt(const Entries& entries, int i) -> decltype(&entries[0]) {
    return i >= 0 && std::size_t(i) < entries.size() ? &entries[std::size_t(i)] : nullptr;
}

}  // namespace

int PresetParameter::setName(const char* name) {
    if (!fitsParameterText(name)) return kFileCannotOpen;
    name_ = name;
    return kFileOk;
}

int PresetParameter::setValue(const char* value) {
    if (!fitsParameterText(value)) return kFileCannotOpen;
    value_ = value;
    return kFileOk;
}

int Preset::setName(const char* name) {
    name_ = name != nullptr ? name : "";
    return kFileOk;
}

void Preset::setOrigin(int bank, int subBank, int preset) {
    originBank_ = bank;
    originSubBank_ = subBank;
    originPreset_ = preset;
}

const PresetParameter* Preset::parameterAt(int i) const { return entryAt(parameters_, i); }

const PresetAttribute* Preset::attributeAt(int i) const { return entryAt(attributes_, i); }

// Null is ruled out first because a string_view must not be built from a null pointer.
bool Preset::hasAttribute(const char* name) const { return name != nullptr && hasAttributeNamed(name); }

bool Preset::hasAttributeNamed(std::string_view name) const {
    for (const PresetAttribute& attribute : attributes_)
        if (attribute.name() == name) return true;
    return false;
}

int Preset::addAttributeLine(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return kFileCannotOpen;
    // The name is cut before it is compared, so two names that share their first 127 bytes count
    // as one and the earlier value stays. That still returns kFileOk. "a=b=c" gives the name "a"
    // and the value "b=c".
    std::string name(line.substr(0, std::min(equals, kMaxAttributeTextBytes)));
    std::string value(line.substr(equals + 1).substr(0, kMaxAttributeTextBytes));
    if (hasAttributeNamed(name)) return kFileOk;
    attributes_.emplace_back(std::move(name), std::move(value));
    return kFileOk;
}

}  // namespace ostinar
