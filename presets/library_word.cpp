#include "presets/library_word.h"

namespace ostinar {

std::string presetAttributeText(std::string_view text) {
    std::string word(text);
    for (char& c : word)
        if (!isWordByte(static_cast<unsigned char>(c))) c = '_';
    return word;
}

}  // namespace ostinar
