#pragma once
// The reader of the control folder's XML: the part of XML these files are
// written in, and nothing more. A document is an optional XML declaration,
// comments, and one element; elements hold attributes, other elements, text,
// comments and CDATA sections. The only references are the five predefined
// entities (&amp; &lt; &gt; &quot; &apos;) and decimal or "&#x" hexadecimal
// character references to characters XML allows. A document type, any other
// processing instruction or entity, a control character, a mismatched or
// unclosed tag or nesting deeper than kMaxXmlDepth refuses the whole
// document. The reader never resolves anything outside the text it is given.
//
// The general-purpose XML parser of the library is not used for these files:
// it takes far more than this (DTDs, external entities, entities whose text
// it parses again) and reads past its input on some of it.

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <string_view>

namespace ostinar {

inline constexpr int kMaxXmlDepth = 64;

struct ParsedXml {
    std::unique_ptr<juce::XmlElement> root;
    std::string problem;  // why there is no root; empty when there is one

    explicit operator bool() const { return root != nullptr; }
};

// Reads strict UTF-8 text (the caller checks it). Text that holds only white
// space is dropped, as the library's own reader does; other text becomes text
// elements.
ParsedXml readXmlSubset(std::string_view text);

}  // namespace ostinar
