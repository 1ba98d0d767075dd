// The guarded reader of the control folder's XML: what our files hold reads,
// in any of the text encodings a user's editor may save them in, and
// everything else is refused with a reason before any of it is parsed.
#include "controlmap/xml_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostinar {
namespace {

// Puts a byte-order mark first, then splits each unit by shifting, so the result does not depend
// on the byte order of the machine. Units are not checked: a surrogate pair goes through as two
// units, and a lone surrogate stays as it is, which a refusal case below needs.
std::string utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        // The braces make a string of exactly two bytes, so a zero byte is kept: '<' becomes 3C 00
        // in little-endian order.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Opens all elements before closing them, so the depth equals the count: nested(2) is
// "<a><a></a></a>".
std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
}

// The size goes along with the pointer, because UTF-16 text and some refusal cases hold zero bytes
// that would end a C string early.
ParsedXml parse(const std::string& bytes) { return parseGuardedXml(bytes.data(), bytes.size()); }

TEST(GuardedXml, ReadsWhatOurFilesHoldInEveryTextEncoding) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string name;  // the root's "name"
    };
    // The last character lies above U+FFFF, so UTF-16 stores it as the pair D83C DFB9. The reader
    // has to join the two into one character, F0 9F 8E B9 in UTF-8.
    const std::u16string saved =
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<map name=\"Bass \u00e9\u4e2d\U0001F3B9\"/>";
    // In the last case \r\n becomes one space, not two: the line end is first reduced to a single
    // character and then read as white space.
    const std::vector<Case> cases = {
        {"as we write it", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<map name=\"Live\" id=\"2\"/>",
         "Live"},
        {"after a UTF-8 byte-order mark", "\xEF\xBB\xBF<map name=\"Live\"/>", "Live"},
        {"UTF-16, little-endian", utf16(saved, false), "Bass \xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\xB9"},
        {"UTF-16, big-endian", utf16(saved, true), "Bass \xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\xB9"},
        {"the five entities and numeric references",
         "<map name=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#x1F3B9;\"/>", "&<>\"'AB\xF0\x9F\x8E\xB9"},
        {"single quotes, comments and white space",
         "<!-- mine -->\r\n<map name = 'a\"b' >\n<!-- x --></map >\n", "a\"b"},
        {"white space in a value reads as spaces", "<map name=\"a\tb\r\nc\"/>", "a b c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParsedXml parsed = parse(c.bytes);
        // Stops here on a failed parse, since the checks below go through the root.
        ASSERT_TRUE(parsed) << parsed.problem;
        EXPECT_TRUE(parsed.problem.empty());
        EXPECT_TRUE(parsed.root->hasTagName("map"));
        EXPECT_EQ(parsed.root->getStringAttribute("name").toStdString(), c.name);
    }
}

TEST(GuardedXml, ReadsTextCdataAndChildrenInOrder) {
    // The blanks next to the tags make no text child of their own. The text, the resolved entity
    // and the CDATA section join into one child, and the <two> inside CDATA stays text instead of
    // becoming an element.
    const ParsedXml parsed = parse("<VALUE>  <a x=\"1\"/>one &amp; <![CDATA[<two>]]><b/>  </VALUE>");
    ASSERT_TRUE(parsed) << parsed.problem;
    ASSERT_EQ(parsed.root->getNumChildElements(), 3);
    EXPECT_TRUE(parsed.root->getChildElement(0)->hasTagName("a"));
    EXPECT_EQ(parsed.root->getChildElement(1)->getText(), "one & <two>");
    EXPECT_TRUE(parsed.root->getChildElement(2)->hasTagName("b"));
}

TEST(GuardedXml, RefusesWhatOurFilesNeverHoldWithAReason) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string problem;
    };
    // Strings with a NUL are built with an explicit length, as the literal alone would be cut at
    // it: 5 + 1 + 6 = 12 bytes for the NUL in text. The UTF-32 case begins with the same FF FE as
    // little-endian UTF-16, so the two zero bytes after it have to tell them apart. 1114112 is
    // 0x110000, one past the last code point.
    const std::vector<Case> cases = {
        // An entity the library's parser expands into text it parses again,
        // past the end of that text.
        {"an unknown entity", "<p>&<a>&#Xa;", "an entity other than the predefined five (line 1)"},
        {"a named entity", "<map name=\"&nbsp;\"/>", "an entity other than the predefined five"},
        {"a document type", "<!DOCTYPE map [<!ENTITY a \"b\">]><map name=\"&a;\"/>", "document type"},
        {"an external document type", "<!DOCTYPE map SYSTEM \"/etc/passwd\"><map/>", "document type"},
        {"a processing instruction", "<?xml version=\"1.0\"?><?pi x?><map/>", "processing instruction"},
        {"an instruction in content", "<map>\n <?pi?>text</map>", "processing instruction (line 2)"},
        {"a markup declaration in content", "<map><!ELEMENT map ANY></map>", "markup declaration"},
        {"a cut character reference", "<map name=\"&#x", "character reference is malformed"},
        {"a reference without digits", "<map name=\"&#;\"/>", "character reference is malformed"},
        {"a reference to a surrogate", "<map name=\"&#xD800;\"/>", "no character XML allows"},
        {"a reference to NUL", "<map name=\"&#0;\"/>", "no character XML allows"},
        {"a reference past Unicode", "<map name=\"&#1114112;\"/>", "no character XML allows"},
        {"a control character", std::string("<map name=\"a\x01\"/>"), "character XML does not allow"},
        {"a NUL in text", std::string("<map>\0</map>", 12), "character XML does not allow"},
        {"bytes that are not UTF-8", "<map name=\"\xFF\"/>", "not UTF-8 text"},
        {"UTF-16 cut short", utf16(u"<map/>", false) + "x", "not UTF-16 text"},
        {"UTF-16 with a lone surrogate", utf16(u"<map name=\"\xD800\"/>", true), "not UTF-16 text"},
        {"UTF-32", std::string("\xFF\xFE\0\0<\0\0\0", 8), "UTF-32"},
        {"nesting past 64", nested(kMaxXmlDepth + 1), "nests deeper than 64"},
        {"an upper-case hexadecimal mark", "<map name=\"&#X41;\"/>", "character reference is malformed"},
        {"a mismatched end tag", "<map><a></b></map>", "does not match"},
        {"an unclosed element", "<map><a/>", "not closed"},
        {"two elements", "<map/><map/>", "something follows"},
        {"text after the element", "<map/>x", "something follows"},
        {"a repeated attribute", "<map id=\"1\" id=\"2\"/>", "repeats an attribute"},
        {"attributes run together", "<map a=\"1\"b=\"2\"/>", "malformed"},
        {"'<' in a value", "<map name=\"<\"/>", "holds '<'"},
        {"no element", "  <!-- only -->  ", "no element"},
        {"empty", "", "empty"},
        {"an unclosed comment", "<map><!-- </map>", "comment is not closed"},
        {"a bad name", "<1map/>", "no valid name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParsedXml parsed = parse(c.bytes);
        EXPECT_FALSE(parsed);
        // Looks for a part of the message, so a case names the line only where the line itself is
        // being checked.
        EXPECT_NE(parsed.problem.find(c.problem), std::string::npos) << parsed.problem;
    }
    // The spaces alone fill the limit, and the two tags take the text 11 bytes over it.
    const std::string huge = "<map>" + std::string(kMaxXmlFileBytes, ' ') + "</map>";
    EXPECT_EQ(parse(huge).problem, "it is larger than 4 MB");
}

// The other side of the limit from the refusal of kMaxXmlDepth + 1 above: a check that is off by
// one fails one of the two.
TEST(GuardedXml, TheDeepestNestingTheLimitTakesStillReads) {
    EXPECT_TRUE(parse(nested(kMaxXmlDepth))) << parse(nested(kMaxXmlDepth)).problem;
}

}  // namespace
}  // namespace ostinar
