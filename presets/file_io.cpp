/*
 * Reads one word through a fixed buffer; any failure leaves the string empty.
 */
#include "presets/file_io.h"

namespace ostinar {

int CCPFileIO::readWordText(std::string& out) {
    char word[kWordBufferSize];
    int result = readWord(word, sizeof word);
    out.assign(result == kFileOk ? word : "");
    return result;
}

}  // namespace ostinar
