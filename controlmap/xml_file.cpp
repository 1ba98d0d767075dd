#include "controlmap/xml_file.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "presets/atomic_file.h"
#include "presets/file_result.h"
#include "presets/utf8_text.h"

namespace ostinar {

namespace {

bool declaresDocumentType(std::string_view text) {
    constexpr std::string_view kDoctype = "<!doctype";
    const auto found =
        std::search(text.begin(), text.end(), kDoctype.begin(), kDoctype.end(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    return found != text.end();
}

// The XML declaration may open the document; any other processing
// instruction is refused: one inside an element's content, followed by text,
// sends the parser round in circles.
bool hasProcessingInstructionPastTheDeclaration(std::string_view text) {
    std::size_t from = text.find_first_not_of(" \t\r\n");
    if (from == std::string_view::npos) return false;
    if (text.compare(from, 2, "<?") == 0) {
        const std::size_t end = text.find("?>", from + 2);
        if (end == std::string_view::npos) return true;
        from = end + 2;
    }
    return text.find("<?", from) != std::string_view::npos;
}

// Every numeric character reference must be whole ("&#" or "&#x", digits,
// ';') and name a Unicode scalar value: the parser reads past the end of
// its text after one that is cut short.
bool hasMalformedCharacterReference(std::string_view text) {
    for (std::size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        std::size_t i = at + 2;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex) ++i;
        const std::size_t maxDigits = hex ? 6 : 7;
        long value = 0;
        std::size_t digits = 0;
        for (; i < text.size() && digits <= maxDigits; ++i, ++digits) {
            const char c = text[i];
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0) break;
            value = value * (hex ? 16 : 10) + digit;
        }
        if (digits == 0 || digits > maxDigits || i >= text.size() || text[i] != ';') return true;
        if (value < 1 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return true;
    }
    return false;
}

// Element depth counted from the tags alone: an opening tag goes down a
// level, a closing tag or "/>" comes back. Declarations, comments and
// processing instructions count for nothing; text that only looks like a tag
// can only make the count larger, which errs on the side of refusing.
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '/' && text[i + 1] == '>') {
            --depth;
        } else if (text[i] == '<') {
            const char next = text[i + 1];
            if (next == '/') {
                --depth;
            } else if (next != '!' && next != '?') {
                if (++depth > kMaxXmlDepth) return true;
            }
        }
    }
    return false;
}

}  // namespace

std::unique_ptr<juce::XmlElement> parseGuardedXml(const char* bytes, std::size_t size) {
    if (bytes == nullptr || size == 0 || size > kMaxXmlFileBytes) return nullptr;
    const std::string_view text(bytes, size);
    if (!isStrictUtf8(bytes, size) || declaresDocumentType(text) ||
        hasProcessingInstructionPastTheDeclaration(text) || hasMalformedCharacterReference(text) ||
        nestsTooDeep(text))
        return nullptr;
    // Built from text, the document has no source to resolve other files against.
    juce::XmlDocument document(juce::String::fromUTF8(bytes, static_cast<int>(size)));
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> readGuardedXmlFile(const juce::File& file) {
    if (!file.existsAsFile() || file.getSize() > static_cast<juce::int64>(kMaxXmlFileBytes)) return nullptr;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes)) return nullptr;
    return parseGuardedXml(static_cast<const char*>(bytes.getData()), bytes.getSize());
}

bool writeXmlFile(const juce::XmlElement& root, const juce::File& file) {
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    const std::string text = root.toString(format).toStdString();
    const std::filesystem::path target(file.getFullPathName().toStdString());
    return writeFileAtomically(target, text) == kFileOk;
}

double parseDoubleAttribute(const juce::String& text, double fallback) {
    const std::string bytes = text.trim().toStdString();
    if (bytes.empty()) return fallback;
    // A leading '+' is a sign to the file's writers but not to from_chars.
    const std::size_t from = bytes[0] == '+' ? 1 : 0;
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(bytes.data() + from, bytes.data() + bytes.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) return std::numeric_limits<double>::quiet_NaN();
    return error == std::errc() ? value : fallback;
}

int parseIntAttribute(const juce::String& text) {
    const std::string bytes = text.toStdString();
    std::size_t i = 0;
    while (i < bytes.size() && std::strchr(" \t\r\n", bytes[i]) != nullptr && bytes[i] != '\0') ++i;
    const bool negative = i < bytes.size() && bytes[i] == '-';
    if (negative) ++i;
    long long value = 0;
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
        value = value * 10 + (bytes[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace ostinar
