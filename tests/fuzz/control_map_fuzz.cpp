// A control-map file as the repository's scan reads it (the guarded parse,
// then the map), and the properties file beside it. Whatever document the
// reader makes of the bytes, written out again as we write our files it must
// read back as the same document. What a map holds after any input must be a map the plug-in can
// use and save: every tie on a parameter setParameter acts on, finite float
// ranges, one tie per parameter, and a save that reads back to the same ties.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "controlmap/control_map.h"
#include "controlmap/xml_file.h"

namespace {

using ostinar::ControlMap;

void check(bool condition) {
    if (!condition) std::abort();
}

bool sameTies(const std::vector<ControlMap::Tie>& a, const std::vector<ControlMap::Tie>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].type != b[i].type || a[i].controller != b[i].controller ||
            a[i].entry.param != b[i].entry.param || a[i].entry.min != b[i].entry.min ||
            a[i].entry.max != b[i].entry.max)
            return false;
    }
    return true;
}

// The library writes a carriage return in text as it is, which a reader
// takes for a line end, as XML has it: the one change a written document may
// show.
void endLinesAsTheyReadBack(juce::XmlElement& element) {
    for (juce::XmlElement* child : element.getChildIterator()) {
        if (child->isTextElement())
            child->setText(child->getText().replace("\r\n", "\n").replace("\r", "\n"));
        else
            endLinesAsTheyReadBack(*child);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ostinar::ParsedXml parsed = ostinar::parseGuardedXml(reinterpret_cast<const char*>(data), size);
    check(parsed || !parsed.problem.empty());
    if (!parsed) return 0;
    const std::string written = ostinar::xmlFileText(*parsed.root);
    const ostinar::ParsedXml rewritten = ostinar::parseGuardedXml(written.data(), written.size());
    juce::XmlElement expected(*parsed.root);
    endLinesAsTheyReadBack(expected);
    check(rewritten && rewritten.root->isEquivalentTo(&expected, false));

    ControlMap map(-1, {});
    map.loadFromXml(*parsed.root);
    const std::vector<ControlMap::Tie> ties = map.ties();
    for (const ControlMap::Tie& tie : ties) {
        check(ostinar::isSettableParameter(tie.entry.param));
        check(std::isfinite(tie.entry.min) && std::isfinite(tie.entry.max));
        check(map.controllerOf(tie.entry.param) == tie.controller && map.typeOf(tie.entry.param) == tie.type);
    }
    check(map.parameters().size() == ties.size());

    const std::string saved = map.toXml()->toString().toStdString();
    const ostinar::ParsedXml again = ostinar::parseGuardedXml(saved.data(), saved.size());
    check(static_cast<bool>(again));
    ControlMap reread(-1, {});
    reread.loadFromXml(*again.root);
    check(sameTies(reread.ties(), ties));
    check(reread.getId() == map.getId() && reread.getName() == map.getName());
    return 0;
}
