#pragma once
// Reading and writing the small XML files of the control folder. The files
// are the user's and may be anything: a document is read only when it is no
// larger than any configuration could be and is text (UTF-8, or UTF-8 or
// UTF-16 after a byte-order mark), and then only by the strict reader of
// xml_reader.h. Anything else is refused with the reason, and the caller
// leaves the file as it is.
//
// Writing goes through a temporary file renamed over the target, so a failed
// save leaves the old file whole.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <string>

#include "controlmap/xml_reader.h"

namespace ostinar {

inline constexpr std::size_t kMaxXmlFileBytes = 4 * 1024 * 1024;

// The document element of the bytes, or why there is none.
ParsedXml parseGuardedXml(const char* bytes, std::size_t size);
// The same for a file's contents, and why a file cannot be read.
ParsedXml readGuardedXmlFile(const juce::File& file);

// The text of a file of the folder: an XML declaration naming UTF-8, no
// DTD, lines wrapped at 60.
std::string xmlFileText(const juce::XmlElement& root);
// Writes that text; true when the file was replaced.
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
