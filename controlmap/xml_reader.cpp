/*
 * Parses a strict subset of XML into a tree of juce::XmlElement by recursive descent. One
 * SubsetReader walks the text once, front to back: document handles what surrounds the root,
 * element reads a tag and its attributes, and content reads what is inside, calling element again
 * for children. All of them share the reading position and the first problem found. A failure
 * returns false or null up through every level, so the result is either a whole tree or a problem
 * text.
 */
#include "controlmap/xml_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace ostinar {

namespace {

// The reference includes '&' and ';', so a match is complete and "&ampx;" does not pass as
// "&amp;".
struct PredefinedEntity {
    std::string_view reference;
    char character;
};
constexpr std::array<PredefinedEntity, 5> kPredefinedEntities{{
    {"&amp;", '&'},
    {"&lt;", '<'},
    {"&gt;", '>'},
    {"&quot;", '"'},
    {"&apos;", '\''},
}};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A byte that may belong to a name; the whole name is then checked as
// characters. Bytes from 0x80 up are parts of (already valid) UTF-8.
bool isNameByte(char c) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and fail the
    // comparison.
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == ':' || c == '-' || c == '.';
}

// The characters XML allows in a document.
bool isXmlChar(std::uint32_t c) {
    // Leaves out zero and most other control characters, the surrogates, and U+FFFE and U+FFFF.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Expects a value that passed isXmlChar, so four bytes are always enough. U+00E9 takes the second
// branch: 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

juce::String toJuce(std::string_view utf8) {
    return juce::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size()));
}

// Reads one document and is then used up, since the position and the problem are never reset. It
// only views the text, which must outlive it.
class SubsetReader {
public:
    explicit SubsetReader(std::string_view text) : text_(text) {}

    ParsedXml read() {
        ParsedXml parsed;
        parsed.root = document();
        if (!parsed.root) parsed.problem = problem_;
        return parsed;
    }

private:
    std::unique_ptr<juce::XmlElement> document() {
        skipSpace();
        // The white space test keeps "<?xml-stylesheet" from passing as a declaration; misc then
        // refuses it as a processing instruction. The declaration's content is skipped unread,
        // because the text is UTF-8 by now whatever encoding it names.
        if (startsWith("<?xml") && at_ + 5 < text_.size() && isSpace(text_[at_ + 5])) {
            const std::size_t end = text_.find("?>", at_);
            if (end == std::string_view::npos) return fail("its XML declaration is not closed");
            at_ = end + 2;
        }
        if (!misc()) return nullptr;
        if (!startsWith("<")) return fail("it holds no element");
        auto root = element(1);
        // When either call fails it has already recorded why, so a bare null is enough.
        if (!root || !misc()) return nullptr;
        // A second root element or stray text ends up here.
        if (at_ != text_.size()) return fail("something follows its element");
        return root;
    }

    // White space and comments between the declaration, the element and the end.
    bool misc() {
        for (;;) {
            skipSpace();
            // Stops in front of anything that is not a comment and leaves it to the caller, unless
            // it is refused markup.
            if (!startsWith("<!--")) return !refusedMarkup();
            if (!comment()) return false;
        }
    }

    // True, with the problem set, at markup these files never hold.
    bool refusedMarkup() {
        // Refusing document types means a file can define no entities of its own, so references
        // never expand beyond single characters. CDATA is let through for content; outside the
        // root it fails in element, as '!' starts no name.
        const char* why = nullptr;
        if (startsWith("<!DOCTYPE"))
            why = "it declares a document type";
        else if (startsWith("<?"))
            why = "it holds a processing instruction";
        else if (startsWith("<!") && !startsWith("<![CDATA["))
            why = "it holds a markup declaration";
        if (why == nullptr) return false;
        failed(why);
        return true;
    }

    bool comment() {
        // The search starts behind the opening "<!--", so "<!-->" does not close itself with its
        // own dashes.
        const std::size_t end = text_.find("-->", at_ + 4);
        if (end == std::string_view::npos) return failed("a comment is not closed");
        at_ = end + 3;
        return true;
    }

    std::unique_ptr<juce::XmlElement> element(int depth) {
        // element and content call each other, so this limit bounds the stack a deeply nested file
        // can use. The root counts as depth 1.
        if (depth > kMaxXmlDepth) return fail("it nests deeper than 64 elements");
        ++at_;  // '<'
        const std::string_view tag = name();
        if (tag.empty()) return fail("an element has no valid name");
        auto element = std::make_unique<juce::XmlElement>(toJuce(tag));
        for (;;) {
            // White space is optional before ">" and "/>" but required before an attribute, so
            // a="1"b="2" is refused.
            const bool spaced = skipSpace();
            if (startsWith("/>")) {
                at_ += 2;
                return element;
            }
            if (startsWith(">")) {
                ++at_;
                break;
            }
            // If attribute recorded a more exact problem, that one stays and this text is dropped.
            if (!spaced || !attribute(*element)) return fail("a tag is malformed");
        }
        if (!content(*element, tag, depth)) return nullptr;
        return element;
    }

    bool attribute(juce::XmlElement& element) {
        const std::string_view key = name();
        if (key.empty()) return false;
        skipSpace();
        if (!startsWith("=")) return false;
        ++at_;
        skipSpace();
        std::string value;
        if (!quoted(value)) return false;
        const juce::String attributeName = toJuce(key);
        // Checked before setting, because setAttribute would silently replace the earlier value.
        if (element.hasAttribute(attributeName)) return failed("a tag repeats an attribute");
        element.setAttribute(attributeName, toJuce(value));
        return true;
    }

    // An attribute value; its white space characters read as spaces, as XML has it.
    bool quoted(std::string& value) {
        if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) return false;
        // Only the same quote character closes the value, so the other kind may appear inside it.
        const char quote = text_[at_++];
        while (at_ < text_.size() && text_[at_] != quote) {
            const char c = text_[at_];
            if (c == '<') return failed("an attribute value holds '<'");
            if (c == '&') {
                // Referenced characters skip the white space rule below: "&#10;" stays a line
                // feed, while a raw line break turns into a space.
                if (!reference(value)) return false;
            } else if (isSpace(c)) {
                // A CR LF pair counts as one line break and gives one space.
                at_ += c == '\r' && startsWith("\r\n") ? 2 : 1;
                value.push_back(' ');
            } else if (!character(value)) {
                return false;
            }
        }
        if (at_ >= text_.size()) return failed("an attribute value is not closed");
        ++at_;
        return true;
    }

    bool content(juce::XmlElement& element, std::string_view tag, int depth) {
        // Gathers text until a child or the end tag flushes it, so comments, CDATA and references
        // do not split it: "a<!-- x -->b" becomes the single text "ab".
        std::string text;
        for (;;) {
            if (at_ >= text_.size()) return failed("an element is not closed");
            const char c = text_[at_];
            if (startsWith("</")) {
                addText(element, text);
                at_ += 2;
                // An invalid name comes back empty and cannot equal tag, which element has checked
                // is not empty.
                if (name() != tag) return failed("an end tag does not match its element");
                skipSpace();
                if (!startsWith(">")) return failed("an end tag is malformed");
                ++at_;
                return true;
            }
            // The longer "<!" forms must be tried before the plain '<' below, which would take
            // them for a child element.
            if (startsWith("<!--")) {
                if (!comment()) return false;
            } else if (startsWith("<![CDATA[")) {
                if (!cdata(text)) return false;
            } else if (refusedMarkup()) {
                return false;
            } else if (c == '<') {
                addText(element, text);
                // this-> is needed because the parameter hides the method of the same name.
                auto child = this->element(depth + 1);
                if (!child) return false;
                // The parent takes ownership of the child, hence the release.
                element.addChildElement(child.release());
            } else if (c == '&') {
                if (!reference(text)) return false;
            } else if (c == '\r') {
                at_ += startsWith("\r\n") ? 2 : 1;
                text.push_back('\n');
            } else if (!character(text)) {
                return false;
            }
        }
    }

    bool cdata(std::string& text) {
        at_ += 9;  // "<![CDATA["
        const std::size_t end = text_.find("]]>", at_);
        if (end == std::string_view::npos) return failed("a CDATA section is not closed");
        // '<' and '&' are copied literally here. The loop lands exactly on end, because ']' is
        // never part of a longer UTF-8 sequence.
        while (at_ < end)
            if (!character(text)) return false;
        at_ = end + 3;
        return true;
    }

    // Text of only white space is dropped.
    static void addText(juce::XmlElement& element, std::string& text) {
        // One other character keeps the whole text, including the white space around it.
        // Indentation between elements therefore leaves no text nodes.
        for (const char c : text) {
            if (!isSpace(c)) {
                element.addChildElement(juce::XmlElement::createTextElement(toJuce(text)));
                break;
            }
        }
        // Empties the caller's buffer so the next stretch of text starts afresh.
        text.clear();
    }

    // One predefined entity or character reference, appended as its character.
    bool reference(std::string& out) {
        for (const PredefinedEntity& entity : kPredefinedEntities) {
            if (startsWith(entity.reference)) {
                at_ += entity.reference.size();
                out.push_back(entity.character);
                return true;
            }
        }
        if (!startsWith("&#")) return failed("it refers to an entity other than the predefined five");
        at_ += 2;
        const bool hex = startsWith("x");
        if (hex) ++at_;
        const int base = hex ? 16 : 10;
        const std::size_t maxDigits = hex ? 6 : 7;  // enough for U+10FFFF, so no overflow
        std::uint32_t value = 0;
        std::size_t digits = 0;
        // Takes one digit more than allowed, so that the check below can tell a number that is too
        // long. "&#x41;" gives 4 * 16 + 1 = 65, the letter A.
        for (; at_ < text_.size() && digits <= maxDigits; ++at_, ++digits) {
            const int digit = digitValue(text_[at_], base);
            if (digit < 0) break;
            value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        }
        if (digits == 0 || digits > maxDigits || !startsWith(";"))
            return failed("a character reference is malformed");
        ++at_;
        // Catches "&#0;" and "&#xD800;", which are well formed but name no allowed character.
        if (!isXmlChar(value)) return failed("a character reference names no character XML allows");
        appendUtf8(out, value);
        return true;
    }

    static int digitValue(char c, int base) {
        if (c >= '0' && c <= '9') return c - '0';
        if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Copies one character of text (a whole UTF-8 sequence) when XML allows it.
    bool character(std::string& out) {
        const auto lead = static_cast<unsigned char>(text_[at_]);
        // The lead byte gives the length, and the shifted mask strips its marker bits. For E2 82
        // AC the length is 3 and the mask 0x0F, leaving 2; the two following bytes add 0x02 and
        // 0x2C, which makes U+20AC.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (at_ + length > text_.size()) return failed("it is not UTF-8 text");
        std::uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i)
            c = (c << 6) | (static_cast<unsigned char>(text_[at_ + i]) & 0x3F);
        if (!isXmlChar(c)) return failed("it holds a character XML does not allow");
        out.append(text_.substr(at_, length));
        at_ += length;
        return true;
    }

    // The name at the reading position, or empty (nothing consumed) when there
    // is no valid one.
    std::string_view name() {
        std::size_t end = at_;
        while (end < text_.size() && isNameByte(text_[end])) ++end;
        const std::string_view found = text_.substr(at_, end - at_);
        // The position stays put on an invalid name, so a reported line is that of the name
        // itself.
        if (found.empty() || !juce::XmlElement::isValidXmlName(toJuce(found))) return {};
        at_ = end;
        return found;
    }

    bool skipSpace() {
        const std::size_t from = at_;
        while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
        // Tells element whether an attribute was set apart from what came before it.
        return at_ != from;
    }

    bool startsWith(std::string_view prefix) const { return text_.substr(at_).starts_with(prefix); }

    // The first problem found wins; its line helps a user who edits by hand.
    bool failed(const char* why) {
        if (problem_.empty()) {
            const auto line =
                1 + std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(at_), '\n');
            problem_ = std::string(why) + " (line " + std::to_string(line) + ")";
        }
        return false;
    }
    std::nullptr_t fail(const char* why) {
        failed(why);
        return nullptr;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string problem_;
};

}  // namespace

// The tree holds its own copies of names and values, so text need only last for this call.
ParsedXml readXmlSubset(std::string_view text) { return SubsetReader(text).read(); }

}  // namespace ostinar
