// The control maps through the exported entry: a configuration file in the
// data folder, in any text encoding a user's editor saves, drives its
// parameters from controller and NRPN streams and is there again after exit;
// a file that cannot be read stays as it was; the host chunk names the
// configuration.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "audio_host_rig.h"
#include "controlmap/control_map.h"

namespace ostinar::test {
namespace {

constexpr VstInt32 kVca1Level = 6;
constexpr VstInt32 kBendRange = 344;
constexpr int kBlocksToSettle = 939;  // a full-scale glide, one step per engine block
constexpr std::size_t kChunkMapId = 3388;

// Ties of the configuration "Live" (id 2) for the stream tests.
constexpr const char* kStreamTies =
    R"(<map name="Live" id="2"><map name="map">)"
    R"(<control type="nrpn" id="130"><entry param="1" min="0" max="1"/></control>)"
    R"(<control type="cc" id="38"><entry param="2" min="0" max="1"/></control>)"
    R"(<control type="cc" id="96"><entry param="4" min="0" max="1"/></control>)"
    R"(<control type="cc" id="97"><entry param="8" min="0" max="1"/></control>)"
    R"(<control type="cc" id="7"><entry param="6" min="1" max="0"/></control>)"
    R"(</map></map>)";

class ControlMapRoad : public PrivateDataFolder {
protected:
    std::filesystem::path controlFile() const { return dataFolder() / "control" / "Live.xml"; }
    juce::File juceControlFile() const { return juce::File(juce::String(controlFile().string())); }

    void open() {
        plugin = std::make_unique<Vst2Plugin>(OSTINAR_SO, host);
        plugin->open();
        plugin->setSampleRate(44100.0f);
        plugin->setBlockSize(kBlockSize);
        plugin->resume();
    }
    int32_t chunkMapId() {
        const std::vector<std::uint8_t> chunk = plugin->getChunk();
        int32_t id = -1;
        std::memcpy(&id, chunk.data() + kChunkMapId, sizeof id);
        return id;
    }
    void sendControllers(const std::vector<std::pair<int, int>>& controllers) {
        std::vector<MidiAt> items;
        for (const auto& [cc, value] : controllers)
            items.push_back({0, 0xB0, static_cast<unsigned char>(cc), static_cast<unsigned char>(value)});
        MidiList list(items);
        plugin->processEvents(list.get());
    }
    void renderBlocks(int blocks) {
        std::vector<float> left(kBlockSize), right(kBlockSize);
        float* outputs[2] = {left.data(), right.data()};
        for (int i = 0; i < blocks; ++i) plugin->processReplacing(nullptr, outputs, kBlockSize);
    }

    Vst2HostCallback host;
    std::unique_ptr<Vst2Plugin> plugin;
};

// The text of a file as an editor may save it: UTF-16 after a byte-order
// mark, either way round.
std::string utf16WithMark(const std::string& ascii, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ControlMapRoad, AFileTiesAControllerToAParameterAndIsKeptAtExit) {
    const std::string text =
        R"(<map name="Live" id="2"><map name="map"><control type="cc" id="7">)"
        R"(<entry param="6" min="0.5" max="0.60000002384185791016"/></control></map></map>)";
    const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n" + text;
    const std::pair<const char*, std::string> encodings[] = {
        {"UTF-8", text},
        {"UTF-16 little-endian after its mark", utf16WithMark(declared, false)},
        {"UTF-16 big-endian after its mark", utf16WithMark(declared, true)},
        {"UTF-8 after its mark", "\xEF\xBB\xBF" + text},
    };
    for (const auto& [what, bytes] : encodings) {
        SCOPED_TRACE(what);
        writeFile(controlFile(), bytes);
        open();
        plugin->setParameter(kVca1Level, 1.0f);
        MidiList list({{0, 0xB0, 7, 0}});
        plugin->processEvents(list.get());
        renderBlocks(1);
        const float first = plugin->getParameter(kVca1Level);
        EXPECT_LT(first, 1.0f) << "the value glides from where the parameter was";
        EXPECT_GT(first, 0.9f);
        renderBlocks(kBlocksToSettle - 1);
        EXPECT_EQ(plugin->getParameter(kVca1Level), 0.5f);
        // The host chunk names the configuration by its id.
        EXPECT_EQ(chunkMapId(), 2);
        plugin->close();
        plugin.reset();

        // Read, so written back at exit, in our own encoding.
        ControlMap saved(-1, {});
        saved.loadFromFile(juceControlFile());
        EXPECT_EQ(saved.getName(), "Live");
        EXPECT_EQ(saved.getId(), 2);
        ASSERT_EQ(saved.ties().size(), 1u);
        const ControlMap::Tie tie = saved.ties()[0];
        EXPECT_EQ(tie.type, kControllerTypeCc);
        EXPECT_EQ(tie.controller, 7);
        EXPECT_EQ(tie.entry.param, kVca1Level);
        EXPECT_EQ(tie.entry.min, 0.5f);
        EXPECT_EQ(tie.entry.max, 0.6f);
    }
}

TEST_F(ControlMapRoad, FilesThatCannotBeReadStayByteForByteThroughASessionOfTwoInstances) {
    std::string deep = R"(<map name="deep" id="7">)";
    for (int i = 0; i < 200; ++i) deep += "<a>";
    for (int i = 0; i < 200; ++i) deep += "</a>";
    deep += "</map>";
    std::string junk;
    for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 7919 + 13) & 0xFF));
    const std::string huge =
        R"(<map name="huge" id="8"><map name="map">)" + std::string(4 * 1024 * 1024, ' ') + "</map></map>";
    // The entity file made the library's parser read one byte past a heap
    // buffer, which the address sanitizer build catches as the plug-in
    // starts (its report goes to the standard error captured below, a
    // gtest_captured_stream file of the temporary folder).
    const std::string entity = "<p>&<a>&#Xa;";
    const std::pair<std::string, std::string> unreadable[] = {
        {"entity.xml", entity},
        {"configurations.props", entity},
        {"doctype.xml", R"(<?xml version="1.0"?><!DOCTYPE map [<!ENTITY a "b">]><map name="&a;" id="3"/>)"},
        {"deep.xml", deep},
        {"huge.xml", huge},
        {"junk.xml", junk},
        {"utf16-without-mark.xml", std::string("<\0m\0a\0p\0/\0>\0", 12)},
        {"foreign.xml", R"(<preset name="x" id="4"/>)"},
    };
    const auto control = dataFolder() / "control";
    for (const auto& [file, bytes] : unreadable) writeFile(control / file, bytes);
    writeFile(controlFile(), kStreamTies);

    ::testing::internal::CaptureStderr();
    Vst2HostCallback otherHost;
    auto other = std::make_unique<Vst2Plugin>(OSTINAR_SO, otherHost);
    open();
    other->open();
    sendControllers({{7, 127}});
    renderBlocks(4);
    EXPECT_EQ(chunkMapId(), 2) << "the readable configuration is the default";
    other->close();
    other.reset();
    plugin->close();
    plugin.reset();
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();

    for (const auto& [file, bytes] : unreadable) {
        SCOPED_TRACE(file);
        EXPECT_EQ(readFile(control / file), bytes);
        const std::string line = "Cannot read " + (control / file).string() + ": ";
        const std::size_t first = diagnostics.find(line);
        EXPECT_NE(first, std::string::npos) << diagnostics;
        EXPECT_EQ(diagnostics.find(line, first + 1), std::string::npos) << "reported once";
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(control)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, std::size(unreadable) + 1) << "nothing renamed or added beside them";
    EXPECT_NE(readFile(controlFile()).find(R"(id="2")"), std::string::npos);
}

TEST_F(ControlMapRoad, ControllerAndNrpnStreamsMoveTheirTiedParameters) {
    struct Stream {
        const char* name;
        std::vector<std::pair<int, int>> controllers;
        std::vector<std::pair<VstInt32, float>> settled;  // parameters and their values after the glide
    };
    const float unset = -1.0f;  // the parameter keeps its start value
    const Stream streams[] = {
        {"NRPN 2 by data entry", {{99, 0}, {98, 2}, {6, 64}}, {{1, 64.0f / 127.0f}}},
        {"running status", {{99, 0}, {98, 2}, {6, 64}, {6, 10}}, {{1, 10.0f / 127.0f}}},
        {"RPN 0/0 sets the bend range", {{101, 0}, {100, 0}, {6, 12}}, {{kBendRange, 0.25f}}},
        {"bend range clamps", {{101, 0}, {100, 0}, {6, 120}}, {{kBendRange, 1.0f}}},
        {"an RPN after an NRPN sends nothing", {{99, 0}, {98, 2}, {101, 0}, {6, 64}}, {{1, unset}}},
        {"data entry LSB is consumed", {{38, 127}}, {{2, unset}}},
        {"increment and decrement reach the maps", {{96, 127}, {97, 127}}, {{4, 1.0f}, {8, 1.0f}}},
        {"min 1 and max 0 invert", {{7, 127}}, {{kVca1Level, 0.0f}}},
    };
    for (const Stream& s : streams) {
        SCOPED_TRACE(s.name);
        writeFile(controlFile(), kStreamTies);
        open();
        std::vector<float> start;
        for (const auto& [param, value] : s.settled) {
            plugin->setParameter(param, 0.25f);
            start.push_back(plugin->getParameter(param));
        }
        sendControllers(s.controllers);
        renderBlocks(1);
        for (std::size_t i = 0; i < s.settled.size(); ++i) {
            const auto [param, value] = s.settled[i];
            const float first = plugin->getParameter(param);
            // A tied value glides: after one block it has left its start and is
            // still short of the target; the bend range is set at once.
            if (value != unset && param != kBendRange) {
                EXPECT_NE(first, start[i]) << param;
                EXPECT_LT(std::fabs(first - start[i]), std::fabs(value - start[i])) << param;
            }
        }
        renderBlocks(kBlocksToSettle);
        for (std::size_t i = 0; i < s.settled.size(); ++i) {
            const auto [param, value] = s.settled[i];
            EXPECT_FLOAT_EQ(plugin->getParameter(param), value == unset ? start[i] : value) << param;
        }
        plugin->close();
        plugin.reset();
    }
}

TEST_F(ControlMapRoad, TheChunkSelectsItsConfigurationById) {
    writeFile(controlFile(), kStreamTies);
    writeFile(dataFolder() / "control" / "Other.xml",
              R"(<map name="Other" id="5"><map name="map"><control type="cc" id="7">)"
              R"(<entry param="6" min="0" max="1"/></control></map></map>)");
    open();
    EXPECT_EQ(chunkMapId(), 2) << "the first configuration by name is the default";
    std::vector<std::uint8_t> chunk = plugin->getChunk();
    const auto driveVca = [&](int value) {
        sendControllers({{7, value}});
        renderBlocks(kBlocksToSettle);
        return plugin->getParameter(kVca1Level);
    };
    struct Case {
        int32_t id;
        int32_t written;  // what the next chunk holds
        float vcaAtCc7Full;
    };
    // 5: "Other" ties CC 7 straight; 2: "Live" inverts it; 9: no such id, the
    // unnamed configuration (never written: the chunk keeps what it had).
    for (const Case& c : {Case{5, 5, 1.0f}, Case{2, 2, 0.0f}, Case{9, 9, 0.5f}}) {
        SCOPED_TRACE(c.id);
        std::memcpy(chunk.data() + kChunkMapId, &c.id, sizeof c.id);
        plugin->setChunk(chunk);
        plugin->setParameter(kVca1Level, 0.5f);
        EXPECT_FLOAT_EQ(driveVca(127), c.vcaAtCc7Full);
        EXPECT_EQ(chunkMapId(), c.written);
    }
}

TEST_F(ControlMapRoad, MalformedControllerBytesAreHarmless) {
    writeFile(controlFile(), kStreamTies);
    open();
    // Data bytes with the top bit set keep their low seven bits; status bytes
    // of no message and truncated NRPN selections do nothing.
    std::vector<MidiAt> items = {{0, 0xB0, 99, 0x80}, {0, 0xB0, 98, 0x82}, {0, 0xB0, 6, 0xFF},
                                 {0, 0xB0, 0xE3, 5},  {0, 0xF4, 6, 6},     {0, 0xB0, 101, 0},
                                 {0, 0xB0, 6, 7},     {0, 0xB0, 98, 0x7F}, {0, 0xB0, 6, 0}};
    for (int i = 0; i < 200; ++i)
        items.push_back({0, 0xB0, static_cast<unsigned char>(i), static_cast<unsigned char>(i * 7)});
    MidiList list(items);
    plugin->processEvents(list.get());
    renderBlocks(kBlocksToSettle);
    for (VstInt32 param : {1, 2, 4, 6, 8, kBendRange}) {
        const float value = plugin->getParameter(param);
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << param << " " << value;
    }
}

}  // namespace
}  // namespace ostinar::test
