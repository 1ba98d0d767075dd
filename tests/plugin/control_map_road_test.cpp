// The control maps through the exported entry: a configuration file in the
// data folder drives its parameter from MIDI and is there again after exit.

#include <gtest/gtest.h>

#include <string>

#include "audio_host_rig.h"
#include "controlmap/control_map.h"

namespace ostinar::test {
namespace {

constexpr VstInt32 kVca1Level = 6;
constexpr int kBlocksToSettle = 939;  // a full-scale glide, one step per engine block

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
    void renderBlocks(int blocks) {
        std::vector<float> left(kBlockSize), right(kBlockSize);
        float* outputs[2] = {left.data(), right.data()};
        for (int i = 0; i < blocks; ++i) plugin->processReplacing(nullptr, outputs, kBlockSize);
    }

    Vst2HostCallback host;
    std::unique_ptr<Vst2Plugin> plugin;
};

TEST_F(ControlMapRoad, AFileTiesAControllerToAParameterAndIsKeptAtExit) {
    writeFile(controlFile(),
              R"(<map name="Live" id="2"><map name="map"><control type="cc" id="7">)"
              R"(<entry param="6" min="0.5" max="0.60000002384185791016"/></control></map></map>)");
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
    const std::vector<std::uint8_t> chunk = plugin->getChunk();
    int32_t id = -1;
    std::memcpy(&id, chunk.data() + 3388, sizeof id);
    EXPECT_EQ(id, 2);
    plugin->close();
    plugin.reset();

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

}  // namespace
}  // namespace ostinar::test
