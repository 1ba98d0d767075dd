// The control-map file: one configuration as XML.
//
//   <map name="..." id="3">                 the configuration's name and id
//     <map name="map">                      always named "map"
//       <control type="cc" id="7">          one per controller, in key order
//         <entry param="6" min="0.5" max="0.60000002384185791016"/>
//       </control>
//     </map>
//   </map>
//
// Types are written "none", "cc" and "nrpn"; ranges as the float widened to
// double with 20 significant digits, so every float reads back exactly.
// Reading is lenient as to missing attributes (0, except that a missing
// "name" or "id" on the root leaves the map's own), but an entry for a
// parameter that setParameter does not act on is skipped, and a range end
// that is not a finite float reads as the end of a new tie (min 0, max 1).

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>

#include "controlmap/control_map.h"
#include "controlmap/xml_file.h"
#include "plugin/params/constants.h"

namespace ostinar {

namespace {

constexpr const char* kMapTag = "map";
constexpr const char* kInnerMapName = "map";
constexpr const char* kControlTag = "control";
constexpr const char* kEntryTag = "entry";

struct TypeName {
    int type;
    const char* text;
};
constexpr std::array<TypeName, 3> kTypeNames{{
    {kControllerTypeNone, "none"},
    {kControllerTypeCc, "cc"},
    {kControllerTypeNrpn, "nrpn"},
}};

const char* typeText(int type) {
    for (const TypeName& t : kTypeNames)
        if (t.type == type) return t.text;
    return kTypeNames[0].text;
}

// Case-sensitive: "CC" is no type.
int typeOfText(const juce::String& text) {
    for (const TypeName& t : kTypeNames)
        if (text == t.text) return t.type;
    return kControllerTypeNone;
}

juce::String rangeText(float value) {
    std::array<char, 64> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), static_cast<double>(value),
                                   std::chars_format::general, 20)
                         .ptr;
    return juce::String(text.data(), static_cast<std::size_t>(end - text.data()));
}

float rangeValue(const juce::XmlElement& entry, const char* attribute, float fallback) {
    const double value = parseDoubleAttribute(entry.getStringAttribute(attribute), 0.0);
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return fallback;
    return static_cast<float>(value);
}

int intAttribute(const juce::XmlElement& element, const char* attribute) {
    return parseIntAttribute(element.getStringAttribute(attribute));
}

}  // namespace

std::unique_ptr<juce::XmlElement> ControlMap::toXml() const {
    auto root = std::make_unique<juce::XmlElement>(kMapTag);
    std::lock_guard<std::recursive_mutex> guard(controlMapLock());
    root->setAttribute("name", name_);
    root->setAttribute("id", id_);
    juce::XmlElement* inner = root->createNewChildElement(kMapTag);
    inner->setAttribute("name", kInnerMapName);
    juce::XmlElement* control = nullptr;
    Key controlKey;
    for (const auto& [key, entry] : entries_) {
        if (control == nullptr || key != controlKey) {
            control = inner->createNewChildElement(kControlTag);
            control->setAttribute("type", typeText(key.first));
            control->setAttribute("id", key.second);
            controlKey = key;
        }
        juce::XmlElement* element = control->createNewChildElement(kEntryTag);
        element->setAttribute("param", entry.param);
        element->setAttribute("min", rangeText(entry.min));
        element->setAttribute("max", rangeText(entry.max));
    }
    return root;
}

void ControlMap::loadFromXml(const juce::XmlElement& root) {
    std::lock_guard<std::recursive_mutex> guard(controlMapLock());
    if (root.hasAttribute("name")) name_ = root.getStringAttribute("name");
    if (root.hasAttribute("id")) id_ = intAttribute(root, "id");
    if (!root.hasTagName(kMapTag)) return;
    for (const juce::XmlElement* inner : root.getChildWithTagNameIterator(kMapTag)) {
        if (inner->getStringAttribute("name") != kInnerMapName) continue;
        for (const juce::XmlElement* control : inner->getChildWithTagNameIterator(kControlTag)) {
            const int controller = intAttribute(*control, "id");
            const int type = typeOfText(control->getStringAttribute("type"));
            for (const juce::XmlElement* entry : control->getChildWithTagNameIterator(kEntryTag)) {
                const ControlMapEntry defaults;
                const float min = rangeValue(*entry, "min", defaults.min);
                const float max = rangeValue(*entry, "max", defaults.max);
                const int param = intAttribute(*entry, "param");
                if (!isSettableParameter(param)) continue;
                assign(type, controller, param);
                setEntryMin(type, controller, param, min);
                setEntryMax(type, controller, param, max);
            }
        }
    }
}

void ControlMap::loadFromFile(const juce::File& file) {
    if (const ParsedXml parsed = readGuardedXmlFile(file)) loadFromXml(*parsed.root);
}

bool ControlMap::readControlMap(const ParsedXml& parsed, std::string& problem) {
    if (!parsed) {
        problem = parsed.problem;
        return false;
    }
    if (!parsed.root->hasTagName(kMapTag)) {
        problem = "it is no control map";
        return false;
    }
    loadFromXml(*parsed.root);
    return true;
}

bool ControlMap::readControlMapFile(const juce::File& file, std::string& problem) {
    return readControlMap(readGuardedXmlFile(file), problem);
}

bool ControlMap::readControlMapBytes(std::string_view bytes, std::string& problem) {
    return readControlMap(parseGuardedXml(bytes.data(), bytes.size()), problem);
}

void ControlMap::saveToFile(const juce::File& file) {
    std::lock_guard<std::recursive_mutex> guard(controlMapLock());
    writeXmlFile(*toXml(), file);
}

}  // namespace ostinar
