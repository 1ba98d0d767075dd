#include "controlmap/configurations_file.h"

#include "controlmap/xml_file.h"

namespace ostinar {

namespace {

constexpr const char* kFileTag = "PROPERTIES";
constexpr const char* kValueTag = "VALUE";
constexpr const char* kNameAttribute = "name";
constexpr const char* kValueAttribute = "val";

// The file's document; a missing file reads as an empty one.
ParsedXml readPropertyFile(const juce::File& file) {
    if (!file.exists()) return {std::make_unique<juce::XmlElement>(kFileTag), {}};
    ParsedXml parsed = readGuardedXmlFile(file);
    if (parsed && !parsed.root->hasTagName(kFileTag)) return {nullptr, "it is no property file"};
    return parsed;
}

// XML on one line. Not the library's single-line format: its writer follows
// a null line end for an element that holds text and then an element with
// children of its own. Empty line ends leave only the indentation's spaces.
juce::XmlElement::TextFormat oneLine() {
    juce::XmlElement::TextFormat format = juce::XmlElement::TextFormat().withoutHeader();
    format.newLineChars = "";
    return format;
}

juce::XmlElement* findValue(juce::XmlElement& root, const juce::String& key) {
    for (juce::XmlElement* value : root.getChildWithTagNameIterator(kValueTag))
        if (value->getStringAttribute(kNameAttribute) == key) return value;
    return nullptr;
}

}  // namespace

juce::String readConfigurationsProperty(const juce::File& file, const juce::String& key,
                                        std::string* problem) {
    const ParsedXml parsed = readPropertyFile(file);
    if (!parsed) {
        if (problem != nullptr) *problem = parsed.problem;
        return {};
    }
    const auto& root = parsed.root;
    // The last VALUE of a key wins, as it would when the file is loaded into a set.
    juce::String found;
    for (const juce::XmlElement* value : root->getChildWithTagNameIterator(kValueTag)) {
        if (value->getStringAttribute(kNameAttribute) != key) continue;
        if (const juce::XmlElement* xml = value->getFirstChildElement())
            found = xml->toString(oneLine());
        else
            found = value->getStringAttribute(kValueAttribute);
    }
    return found;
}

bool writeConfigurationsProperty(const juce::File& file, const juce::String& key, const juce::String& value) {
    // A file that is there but cannot be read is the user's: never replaced.
    ParsedXml parsed = readPropertyFile(file);
    if (!parsed) return false;
    juce::XmlElement* root = parsed.root.get();
    // One VALUE for the key from now on, at the end.
    while (juce::XmlElement* old = findValue(*root, key)) root->removeChildElement(old, true);
    juce::XmlElement* element = root->createNewChildElement(kValueTag);
    element->setAttribute(kNameAttribute, key);
    element->setAttribute(kValueAttribute, value);
    return writeXmlFile(*root, file);
}

}  // namespace ostinar
