#pragma once

// One sound of the library: its name, its place in its sub-bank (the number
// of its folder I<p>) and, while it travels through a bank file, its
// parameters as name and value words. A preset also listed in the merged
// "All" bank remembers where it really lives.

#include <string>
#include <string_view>
#include <vector>

namespace ostinar {

// A parameter of a preset in a bank file: its name and value words.
class PresetParameter {
public:
    // Texts hold fewer than this many bytes.
    static constexpr std::size_t kMaxTextBytes = 256;

    // 0; kFileCannotOpen and no change for null or a text of kMaxTextBytes
    // or more.
    int setName(const char* name);
    int setValue(const char* value);
    const std::string& name() const { return name_; }
    const std::string& value() const { return value_; }

private:
    std::string name_;
    std::string value_;
};

class PresetAttribute {
public:
    PresetAttribute(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}
    const std::string& name() const { return name_; }
    const std::string& value() const { return value_; }

private:
    std::string name_;
    std::string value_;
};

class Preset {
public:
    // An attribute's name and its value each keep at most this many bytes;
    // a longer one is cut there.
    static constexpr std::size_t kMaxAttributeTextBytes = 127;

    Preset() = default;

    int setName(const char* name);
    const std::string& name() const { return name_; }

    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    int originBank() const { return originBank_; }
    int originSubBank() const { return originSubBank_; }
    int originPreset() const { return originPreset_; }
    void setOrigin(int bank, int subBank, int preset);

    int parameterCount() const { return int(parameters_.size()); }
    // Null for a position outside the list.
    const PresetParameter* parameterAt(int i) const;
    void addParameter(PresetParameter parameter) { parameters_.push_back(std::move(parameter)); }

    int attributeCount() const { return int(attributes_.size()); }
    // Null for a position outside the list.
    const PresetAttribute* attributeAt(int i) const;
    bool hasAttribute(const char* name) const;
    // "name=value", split at the first '='; the first attribute of a name
    // wins. kFileCannotOpen (nothing added) for a line without '='.
    int addAttributeLine(std::string_view line);

private:
    bool hasAttributeNamed(std::string_view name) const;

    std::vector<PresetParameter> parameters_;
    std::vector<PresetAttribute> attributes_;
    int index_ = -1;
    int originBank_ = -1;
    int originSubBank_ = -1;
    int originPreset_ = -1;
    std::string name_ = "Preset?";
};

}  // namespace ostinar
