// MIDI learn and configurations shared between instances, on plug-in objects
// in process: learn requests are drained here as the editor's idle would.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "controlmap/control_map_state.h"
#include "midi_object_rig.h"

namespace ostinar::test {
namespace {

constexpr ParameterId kLearned = 12;
constexpr int kBlocksToSettle = 1000;

class MidiLearn : public PluginObjectRig {
protected:
    ControlMapState& maps(COstinar& p) { return p.controlMaps().state(); }
    ControlMapState& maps() { return maps(*plugin); }
    void beginLearning(ParameterId param) {
        maps().selectLearnParameter(param);
        maps().setLearnMode(true);
    }
    std::unique_ptr<COstinar, Deleter> another() {
        Vst2HostCallback::CreationScope scope(host);
        std::unique_ptr<COstinar, Deleter> p(
            static_cast<COstinar*>(createEffectInstance(&Vst2HostCallback::callback)));
        p->resume();
        return p;
    }
    static void renderOn(COstinar& p, int blocks) {
        std::vector<float> left(static_cast<std::size_t>(blocks * kBlockSize)), right(left);
        float* outputs[2] = {left.data(), right.data()};
        p.processReplacing(nullptr, outputs, blocks * kBlockSize);
    }
    static void sendTo(COstinar& p, const std::vector<MidiAt>& items) {
        MidiList list(items);
        p.processEvents(list.get());
    }
};

TEST_F(MidiLearn, TheNextOtherControllerIsLearnedAndDrivesTheParameter) {
    restartWithControlMap(R"(<control type="cc" id="7"><entry param="12" min="0.2" max="0.3"/></control>)");
    beginLearning(kLearned);
    sendAndApply({{0, 0xB0, 7, 100}});
    maps().processPendingAssignments();
    EXPECT_EQ(maps().controllerOf(kLearned), 7) << "its own controller queues nothing";
    sendAndApply({{0, 0xB0, 8, 0}, {0, 0xB0, 8, 127}});
    EXPECT_EQ(maps().controllerOf(kLearned), 7) << "tied only at the drain";
    maps().processPendingAssignments();
    EXPECT_EQ(maps().controllerOf(kLearned), 8);
    EXPECT_EQ(maps().typeOf(kLearned), kControllerTypeCc);
    renderBlocks(kBlocksToSettle);
    EXPECT_EQ(plugin->getParameter(kLearned), 0.0f) << "the request's value; CC 7 no longer drives it";
    // The new tie spans 0 to 1.
    for (unsigned char value : {127, 64}) {
        send({{0, 0xB0, 8, value}});
        renderBlocks(kBlocksToSettle);
        EXPECT_FLOAT_EQ(plugin->getParameter(kLearned), value / 127.0f);
    }
    // An NRPN re-ties it, as NRPN id 128 + 2.
    sendAndApply({{0, 0xB0, 99, 0}, {0, 0xB0, 98, 2}, {0, 0xB0, 6, 127}});
    maps().processPendingAssignments();
    EXPECT_EQ(maps().typeOf(kLearned), kControllerTypeNrpn);
    EXPECT_EQ(maps().controllerOf(kLearned), 130);
}

TEST_F(MidiLearn, ALearnedTieIsSavedAndTheChunkFindsItAgain) {
    restartWithControlMap("");
    beginLearning(kLearned);
    sendAndApply({{0, 0xB0, 8, 5}});
    maps().processPendingAssignments();
    maps().setLearnMode(false);
    void* data = nullptr;
    const VstInt32 size = plugin->getChunk(&data, false);
    const std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);
    plugin.reset();  // the last instance writes the configurations

    ControlMap saved(-1, {});
    saved.loadFromFile(juce::File(juce::String((dataFolder() / "control" / "Rig.xml").string())));
    EXPECT_EQ(saved.controllerOf(kLearned), 8);

    create();
    maps().createConfiguration("Elsewhere");
    std::vector<char> restored = chunk;
    plugin->setChunk(restored.data(), static_cast<VstInt32>(restored.size()), false);
    EXPECT_EQ(maps().current()->getName(), "Rig");
    send({{0, 0xB0, 8, 127}});
    renderBlocks(kBlocksToSettle);
    EXPECT_EQ(plugin->getParameter(kLearned), 1.0f);
}

TEST_F(MidiLearn, InstancesShareTheirConfigurationAndARemovalMovesThemAll) {
    const auto control = dataFolder() / "control";
    writeFile(control / "A.xml", R"(<map name="A" id="1"><map name="map"/></map>)");
    writeFile(control / "Rig.xml", R"(<map name="Rig" id="2"><map name="map"/></map>)");
    writeFile(control / "Zed.xml", R"(<map name="Zed" id="3"><map name="map"><control type="cc" id="9">)"
                                   R"(<entry param="12" min="0" max="1"/></control></map></map>)");
    writeFile(
        control / "configurations.props",
        R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES><VALUE name="default" val="Rig"/></PROPERTIES>)");
    plugin.reset();
    create();
    auto second = another();
    ASSERT_EQ(maps().current()->getName(), "Rig");
    ASSERT_EQ(maps(*second).current()->getName(), "Rig");
    // A tie learned in one instance drives the other at once.
    beginLearning(kLearned);
    sendAndApply({{0, 0xB0, 20, 0}});
    maps().processPendingAssignments();
    sendTo(*second, {{0, 0xB0, 20, 127}});
    renderOn(*second, kBlocksToSettle);
    EXPECT_EQ(second->getParameter(kLearned), 1.0f);

    // Removing it moves both to the repository's next current, "Zed" (after
    // "Rig" by name), not to the first by name.
    maps().removeCurrentConfiguration();
    for (COstinar* p : {plugin.get(), second.get()}) {
        ASSERT_NE(maps(*p).current(), nullptr);
        EXPECT_EQ(maps(*p).current()->getName(), "Zed");
    }
    sendTo(*second, {{0, 0xB0, 20, 0}, {0, 0xB0, 9, 0}});
    renderOn(*second, kBlocksToSettle);
    EXPECT_EQ(second->getParameter(kLearned), 0.0f) << "CC 9 of the new configuration drives it";
}

TEST_F(MidiLearn, RemovingWhileAnotherInstancePlaysIsSafe) {
    for (const char* name : {"A", "B", "C", "D"})
        writeFile(dataFolder() / "control" / (std::string(name) + ".xml"),
                  "<map name=\"" + std::string(name) +
                      "\"><map name=\"map\"><control type=\"cc\" id=\"7\">"
                      "<entry param=\"12\" min=\"0\" max=\"1\"/></control></map></map>");
    plugin.reset();
    create();
    auto player = another();
    maps(*player).selectConfiguration("D");
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        MidiList list(
            {{0, 0xB0, 7, 90}, {0, 0xB0, 99, 0}, {0, 0xB0, 98, 1}, {0, 0xB0, 6, 3}, {0, 0xB0, 8, 1}});
        while (!stop.load()) {
            player->processEvents(list.get());
            renderOn(*player, 4);
        }
    });
    beginLearning(kLearned);
    for (const char* name : {"D", "C", "B"}) {
        maps().selectConfiguration(name);
        maps(*player).selectConfiguration(name);
        maps().setLearnMode(true);
        maps().processPendingAssignments();
        maps().removeCurrentConfiguration();
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(maps(*player).current()->getName(), "A");
}

}  // namespace
}  // namespace ostinar::test
