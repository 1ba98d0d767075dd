#pragma once
// Reading and writing the small XML files of the control folder. The files
// are the user's and may be anything, so a document is refused (read as "does
// not parse") when it is larger than any configuration could be, is not
// strict UTF-8, nests deeper than these files ever do, holds a processing
// instruction past the XML declaration, holds a numeric character reference
// that is not whole, or declares a document type: a DTD
// could name other files on the disk or define entities that expand into one
// another without end. Nothing outside the document is ever read.
//
// Writing goes through a temporary file renamed over the target, so a failed
// save leaves the old file whole.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace ostinar {

inline constexpr std::size_t kMaxXmlFileBytes = 4 * 1024 * 1024;
inline constexpr int kMaxXmlDepth = 64;

// The document element of the bytes, or null.
std::unique_ptr<juce::XmlElement> parseGuardedXml(const char* bytes, std::size_t size);
// The same for a file's contents; null when it cannot be read.
std::unique_ptr<juce::XmlElement> readGuardedXmlFile(const juce::File& file);

// With an XML declaration naming UTF-8, no DTD, lines wrapped at 60. True
// when the file was replaced.
bool writeXmlFile(const juce::XmlElement& root, const juce::File& file);

// Decimal integer attributes as the files hold them: leading white space, an
// optional '-', then digits up to the first other character; no digit gives
// 0. Values beyond int saturate instead of wrapping.
int parseIntAttribute(const juce::String& text);

// Decimal number attributes: the number at the start of the trimmed text, or
// fallback when there is none. A number out of double's range reads as not a
// number, for the caller to refuse.
double parseDoubleAttribute(const juce::String& text, double fallback);

}  // namespace ostinar
