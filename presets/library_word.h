#pragma once

// Words of the library's text files. The word reader of the file layer takes
// runs of the bytes '!' (33) to 'z' (122); every other byte separates words.
// Every name file, the preset parameter files and the bank files a user
// imports are read this way, so a name or value that should come back as
// written must be one such word.

#include <string>
#include <string_view>

namespace ostinar {

constexpr bool isWordByte(unsigned char c) { return c >= '!' && c <= 'z'; }

// The text as one word: every byte the reader would take as a word break
// becomes "_", so it reads back exactly as written and cannot shift the words
// after it. An empty text stays empty.
std::string presetAttributeText(std::string_view text);

}  // namespace ostinar
