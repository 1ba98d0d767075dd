// The control-map file read, written and read again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controlmap/control_map.h"
#include "support/temp_folder.h"

namespace ostinar {
namespace {

// A flat copy of ControlMap::Tie with a defaulted equality, so that a whole list of ties is
// compared, order included, in one EXPECT_EQ.
struct Tie {
    int type, controller, param;
    float min, max;
    bool operator==(const Tie&) const = default;
};

std::vector<Tie> tiesOf(const ControlMap& map) {
    std::vector<Tie> out;
    for (const ControlMap::Tie& t : map.ties())
        out.push_back({t.type, t.controller, t.entry.param, t.entry.min, t.entry.max});
    return out;
}

std::string control(const std::string& type, int id, const std::string& entries) {
    return "<control type=\"" + type + "\" id=\"" + std::to_string(id) + "\">" + entries + "</control>";
}

// The outer map carries the name and id that every case expects back; `inner` names the nested map
// around the controls, so that a case can give it a name the reader passes over.
std::string document(const std::string& controls, const std::string& inner = "map") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map name=\"Live\" id=\"4\"><map name=\"" + inner +
           "\">" + controls + "</map></map>";
}

// A readable map but for the depth of what it holds.
std::string deeplyNested(int depth) {
    std::string text = R"(<map name="deep" id="9">)";
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text + "</map>";
}

class ControlMapFile : public test::TempFolderTest {
protected:
    juce::File file(const std::string& name = "m.xml") const {
        return juce::File(juce::String((temp_ / name).string()));
    }
};

TEST_F(ControlMapFile, ReadsWritesAndReadsBackAsTheFileSays) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<Tie> ties;
        // Left empty where the ties read back say enough.
        std::vector<std::string> written;  // texts the saved file holds
    };
    // In the expected ties type 1 stands for "cc", 2 for "nrpn" and 0 for a type that was not
    // recognised, which is saved as "none". The first case also pins how floats are written: 0.6
    // is no exact float, so its nearest float comes out with all the digits of its double value.
    const std::vector<Case> cases = {
        {"two parameters on one control keep their order",
         document(
             control("cc", 7, R"(<entry param="9" min="0" max="1"/><entry param="2" min="0.5" max="0.6"/>)")),
         {{1, 7, 9, 0.0f, 1.0f}, {1, 7, 2, 0.5f, 0.6f}},
         {R"(<control type="cc" id="7">)", R"(param="9" min="0" max="1")",
          R"(param="2" min="0.5" max="0.60000002384185791016")"}},
        {"min 1 and max 0 invert",
         document(control("nrpn", 130, R"(<entry param="6" min="1" max="0"/>)")),
         {{2, 130, 6, 1.0f, 0.0f}},
         {R"(type="nrpn" id="130")"}},
        {"a type in capitals is none",
         document(control("CC", 7, R"(<entry param="6" min="0" max="1"/>)")),
         {{0, 7, 6, 0.0f, 1.0f}},
         {R"(type="none" id="7")"}},
        {"an entry without max gets 0",
         document(control("cc", 1, R"(<entry param="6" min="0.25"/>)")),
         {{1, 1, 6, 0.25f, 0.0f}},
         {}},
        {"an inner map of another name gives no ties",
         document(control("cc", 1, R"(<entry param="6" min="0" max="1"/>)"), "Map"),
         {},
         {}},
        {"a parameter named twice ends on the last control",
         document(control("cc", 1,
                          R"(<entry param="6" min="0.1" max="0.2"/><entry param="6" min="0.3" max="0.4"/>)") +
                  control("cc", 2, R"(<entry param="6" min="0.7" max="0.8"/>)")),
         {{1, 2, 6, 0.7f, 0.8f}},
         {}},
        {"ids setParameter does not act on are skipped",
         document(
             control("cc", 1,
                     R"(<entry param="799" min="0" max="1"/><entry param="100006" min="0" max="1"/>)"
                     R"(<entry param="-1" min="0" max="1"/><entry param="930" min="0" max="1"/>)"
                     R"(<entry param="814" min="0" max="1"/><entry param="99999999999" min="0" max="1"/>)")),
         {{1, 1, 930, 0.0f, 1.0f}, {1, 1, 814, 0.0f, 1.0f}},
         {}},
        {"range ends that are no finite float read as a new tie's",
         document(control(
             "cc", 1, R"(<entry param="5" min="nan" max="inf"/><entry param="6" min="1e39" max="-1e300"/>)")),
         {{1, 1, 5, 0.0f, 1.0f}, {1, 1, 6, 0.0f, 1.0f}},
         {}},
        {"controller ids past int saturate",
         document(R"(<control type="cc" id="-99999999999"><entry param="3" min="0" max="1"/></control>)"),
         {{1, INT32_MIN, 3, 0.0f, 1.0f}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeBytes(temp_ / "m.xml", c.text);
        // Starts with id -1 and an empty name, so the "Live" and 4 expected below can only have
        // come from the file.
        ControlMap map(-1, {});
        map.loadFromFile(file());
        EXPECT_EQ(map.getName(), "Live");
        EXPECT_EQ(map.getId(), 4);
        EXPECT_EQ(tiesOf(map), c.ties);

        map.saveToFile(file("out.xml"));
        const std::string saved = test::readBytes(temp_ / "out.xml");
        // rfind with position 0 matches at the start or not at all, so nothing may stand before
        // the XML declaration.
        EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << saved;
        for (const std::string& text : c.written)
            EXPECT_NE(saved.find(text), std::string::npos) << text << "\n" << saved;
        // The saved file must read back to the same ties, so what the first load settled is
        // stable: an id saturated to INT32_MIN or a missing max read as 0 is not changed again by
        // a save and a second load.
        ControlMap again(-1, {});
        again.loadFromFile(file("out.xml"));
        EXPECT_EQ(tiesOf(again), c.ties);
        EXPECT_EQ(again.getName(), "Live");
        EXPECT_EQ(again.getId(), 4);
    }
}

TEST_F(ControlMapFile, WhatIsNoReadableMapLeavesTheMapAsItWas) {
    // Each text fails in its own way: no markup, no bytes, a byte that UTF-8 never uses, an entity
    // that refers to itself, an external DTD, runaway brackets, nesting 200 deep, a processing
    // instruction before text, a cut-off character reference, and a reference to a surrogate.
    const std::vector<std::string> unreadable = {
        "not xml at all",
        "",
        std::string("<map name=\"x\" id=\"1\"><map name=\"map\"></map>\xff</map>"),
        "<?xml version=\"1.0\"?><!DOCTYPE map [<!ENTITY a \"&a;\">]><map name=\"&a;\" id=\"1\"/>",
        "<!DOCTYPE map SYSTEM \"/etc/passwd\"><map name=\"x\" id=\"1\"/>",
        std::string(100, '<') + "map" + std::string(100, '>'),
        deeplyNested(200),
        "<map name=\"x\" id=\"1\"> <?pi?>text</map>",
        "<map name=\"x\" id=\"1\">&#x",
        "<map name=\"&#xD800;\" id=\"1\"/>",
    };
    for (const std::string& text : unreadable) {
        // The nested text runs to well over a thousand characters, so the trace shows only its
        // beginning.
        SCOPED_TRACE(text.substr(0, 60));
        test::writeBytes(temp_ / "m.xml", text);
        ControlMap map(2, "kept");
        // Gives the map a tie to lose: a load that cleared the map before finding the text
        // unreadable would fail the last check. Assigned without a range, the tie spans 0 to 1.
        map.assign(kControllerTypeCc, 7, 6);
        map.loadFromFile(file());
        EXPECT_EQ(map.getName(), "kept");
        EXPECT_EQ(map.getId(), 2);
        EXPECT_EQ(tiesOf(map), (std::vector<Tie>{{1, 7, 6, 0.0f, 1.0f}}));
    }
    ControlMap map(2, "kept");
    // A file that does not exist counts as unreadable too and leaves the name alone.
    map.loadFromFile(file("missing.xml"));
    EXPECT_EQ(map.getName(), "kept");
}

TEST_F(ControlMapFile, ARootWithoutNameOrIdKeepsTheMapsOwnAndOtherRootsGiveNoTies) {
    // The entry has neither min nor max, and both read as 0, while an end that is present but not
    // finite reads as that of a new tie, 0 or 1.
    test::writeBytes(temp_ / "m.xml",
                     R"(<map><map name="map">)" + control("cc", 3, R"(<entry param="1"/>)") + "</map></map>");
    ControlMap map(8, "own");
    map.loadFromFile(file());
    EXPECT_EQ(map.getName(), "own");
    EXPECT_EQ(map.getId(), 8);
    EXPECT_EQ(tiesOf(map), (std::vector<Tie>{{1, 3, 1, 0.0f, 0.0f}}));

    // The name and id are taken from the root whatever its tag; only the ties depend on the root
    // being a map.
    test::writeBytes(temp_ / "m.xml", R"(<other name="n" id="5"><map name="map">)" +
                                          control("cc", 3, R"(<entry param="2"/>)") + "</map></other>");
    ControlMap other(8, "own");
    other.loadFromFile(file());
    EXPECT_EQ(other.getName(), "n");
    EXPECT_EQ(other.getId(), 5);
    EXPECT_TRUE(tiesOf(other).empty());
}

}  // namespace
}  // namespace ostinar
