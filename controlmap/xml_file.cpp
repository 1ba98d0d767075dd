/*
 * Turns untrusted bytes into an XML tree, and a tree back into a file. Reading goes from
 * readGuardedXmlFile through parseGuardedXml, which checks the size, settles the encoding and
 * hands UTF-8 to readXmlSubset; each refusal comes back as a problem text with no root. Writing
 * formats the tree with xmlFileText and replaces the target atomically. The two attribute parsers
 * work on single values and share no state with the rest.
 */
#include "controlmap/xml_file.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/folders/regular_file.h"
#include "presets/atomic_file.h"
#include "presets/file_result.h"
#include "presets/utf8_text.h"

namespace ostinar {

namespace {

using namespace std::string_view_literals;

ParsedXml refused(std::string why) {
    ParsedXml parsed;
    parsed.problem = std::move(why);
    return parsed;
}

// UTF-16 text after its byte-order mark, as UTF-8; false when it is cut short
// or holds a surrogate without its partner.
bool utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& out) {
    // Each UTF-16 unit takes two bytes, so an odd count means the text was cut.
    if (bytes.size() % 2 != 0) return false;
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    // A two-byte unit becomes at most three UTF-8 bytes, and a four-byte pair becomes four, so
    // this room suffices.
    out.reserve(bytes.size() * 3 / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        std::uint32_t c = unit(i);
        // A low surrogate is valid only after a high one, and the branch below consumes those.
        if (c >= 0xDC00 && c <= 0xDFFF) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 2 >= bytes.size()) return false;
            const std::uint32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        char buffer[4];
        juce::CharPointer_UTF8 writer(buffer);
        writer.write(static_cast<juce::juce_wchar>(c));
        out.append(buffer, static_cast<std::size_t>(writer.getAddress() - buffer));
    }
    return true;
}

}  // namespace

ParsedXml parseGuardedXml(const char* bytes, std::size_t size) {
    if (bytes == nullptr || size == 0) return refused("it is empty");
    if (size > kMaxXmlFileBytes) return refused("it is larger than 4 MB");
    std::string_view text(bytes, size);
    std::string decoded;
    // The UTF-32 marks are tested before the UTF-16 ones because FF FE 00 00 also begins with FF
    // FE. Their literals need the sv suffix, since a plain C string would end at its first zero
    // byte.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    } else if (text.starts_with("\x00\x00\xFE\xFF"sv) || text.starts_with("\xFF\xFE\x00\x00"sv)) {
        return refused("it is UTF-32 text");
    } else if (text.starts_with("\xFE\xFF") || text.starts_with("\xFF\xFE")) {
        if (!utf16ToUtf8(text.substr(2), text[0] == '\xFE', decoded)) return refused("it is not UTF-16 text");
        // The view now points into decoded, which therefore is declared outside this branch and
        // lives until the reader returns.
        text = decoded;
    }
    // This also covers converted text. The reader takes sequence lengths from lead bytes alone and
    // depends on this check.
    if (!isStrictUtf8(text.data(), text.size())) return refused("it is not UTF-8 text");
    return readXmlSubset(text);
}

ParsedXml readGuardedXmlFile(const juce::File& file) {
    const FileBytes read =
        readRegularFile(std::filesystem::path(file.getFullPathName().toStdString()), kMaxXmlFileBytes);
    if (read.refusal == FileRefusal::TooLarge) return refused("it is larger than 4 MB");
    if (!read.bytes) return refused("it " + describeRefusal(read.refusal, kMaxXmlFileBytes));
    return parseGuardedXml(read.bytes->data(), read.bytes->size());
}

std::string xmlFileText(const juce::XmlElement& root) {
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    return root.toString(format).toStdString();
}

bool writeXmlFile(const juce::XmlElement& root, const juce::File& file) {
    const std::filesystem::path target(file.getFullPathName().toStdString());
    return writeFileAtomically(target, xmlFileText(root)) == kFileOk;
}

double parseDoubleAttribute(const juce::String& text, double fallback) {
    const std::string bytes = text.trim().toStdString();
    if (bytes.empty()) return fallback;
    // A leading '+' is a sign to the file's writers but not to from_chars.
    const std::size_t from = bytes[0] == '+' ? 1 : 0;
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(bytes.data() + from, bytes.data() + bytes.size(), value, std::chars_format::general);
    // "1e999" gives NaN rather than fallback, so a caller can tell it from text without a number.
    // "1.5 dB" gives 1.5, as parsing stops at the first character that does not fit.
    if (error == std::errc::result_out_of_range) return std::numeric_limits<double>::quiet_NaN();
    return error == std::errc() ? value : fallback;
}

int parseIntAttribute(const juce::String& text) {
    const std::string bytes = text.toStdString();
    // In the loop below, strchr also finds the terminating zero of its list, hence the extra test
    // for '\0'.
    std::size_t i = 0;
    while (i < bytes.size() && std::strchr(" \t\r\n", bytes[i]) != nullptr && bytes[i] != '\0') ++i;
    const bool negative = i < bytes.size() && bytes[i] == '-';
    if (negative) ++i;
    long long value = 0;
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
        value = value * 10 + (bytes[i] - '0');
        // Stopping here keeps any run of digits from overflowing long long. The bound is INT_MAX +
        // 1 so that "-2147483648" passes unchanged; "99999999999" stops after ten digits and is
        // clamped to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace ostinar
