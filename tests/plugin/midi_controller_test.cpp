// Controllers, NRPNs, pitch-bend range, aftertouch and program changes on the
// plug-in object, and the tempo the host reports.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>

#include "midi_object_rig.h"
#include "plugin/params/parameter_ids.h"

namespace ostinar::test {
namespace {

// Sends controllers, NRPNs, pitch bend, program changes and host tempo to a plug-in object and
// reads its parameters and editor notifications back. Control maps are given as text at a restart,
// and a mapped parameter glides while blocks are rendered, so those tests render enough blocks
// before they read it. The program change tests work on a small library written before the plug-in
// is created. Loading goes on outside the test's own thread, so they wait for it between sending
// and checking.
class MidiController : public PluginObjectRig {};

// A mapped parameter glides one step per engine block: from 0 to 1 in 939
// steps, and from any start in well under a thousand.
constexpr int kBlocksFromZeroToOne = 939;
constexpr int kBlocksToSettle = 1000;

// Builds one map entry. Equal min and max pin the parameter to that value whatever the controller
// sends, which several tests below use.
std::string tie(const char* type, int controller, int param, float min = 0.0f, float max = 1.0f) {
    return "<control type=\"" + std::string(type) + "\" id=\"" + std::to_string(controller) +
           "\"><entry param=\"" + std::to_string(param) + "\" min=\"" + std::to_string(min) + "\" max=\"" +
           std::to_string(max) + "\"/></control>";
}

// Value 127 stands for the top of the tie's range, so parameter 6 ends at 0.6, while parameter 244
// takes the wheel at full scale without a glide.
TEST_F(MidiController, ModulationWheelSetsItsParameterAndDrivesItsTie) {
    restartWithControlMap(tie("cc", 1, 6, 0.5f, 0.6f));
    sendAndApply({{0, 0xB0, 1, 127}});
    EXPECT_EQ(plugin->getParameter(244), 1.0f);
    renderBlocks(kBlocksToSettle);
    EXPECT_FLOAT_EQ(plugin->getParameter(6), 0.6f);
}

TEST_F(MidiController, ControllersAndNrpnsDriveTheirTies) {
    struct Case {
        int controller, value;
        ParameterId param;
    };
    // Ids from 128 up are NRPNs, offset by 128: 127 + 1 is NRPN 0, and 16511 is 128 + 16383, the
    // highest 14-bit number.
    const Case cases[] = {{7, 127, 1}, {74, 0, 2}, {127 + 1, 64, 4}, {16511, 1, 5}};
    std::string controls;
    for (const Case& c : cases) controls += tie(c.controller < 128 ? "cc" : "nrpn", c.controller, c.param);
    // NRPN 1 arrives as controller id 129.
    controls += tie("nrpn", 129, 8);
    restartWithControlMap(controls);
    for (const Case& c : cases) plugin->handleController(c.controller, c.value);
    // Goes in by NRPN number rather than by id, so the offset to 129 is the plug-in's own work
    // here.
    plugin->nrpnReceived(1, 127);
    renderBlocks(kBlocksToSettle);
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(plugin->getParameter(c.param), static_cast<float>(c.value) / 127.0f) << c.controller;
    EXPECT_FLOAT_EQ(plugin->getParameter(8), 1.0f);
}

TEST_F(MidiController, BankSelectSustainAndAllNotesOffDoNotReachTheMaps) {
    restartWithControlMap(tie("cc", 0, 1, 0.25f, 0.25f) + tie("cc", 32, 2, 0.25f, 0.25f) +
                          tie("cc", 64, 4, 0.25f, 0.25f) + tie("cc", 123, 5, 0.25f, 0.25f) +
                          tie("cc", 7, 8, 0.25f, 0.25f));
    std::vector<float> before;
    for (ParameterId id : {1, 2, 4, 5}) before.push_back(plugin->getParameter(id));
    // Controller 7 comes last: its parameter reaching 0.25 shows that the list was handled to its
    // end and that glides ran, so the unchanged ones were really left out of the maps.
    send({{0, 0xB0, 0, 1},
          {0, 0xB0, 32, 1},
          {0, 0xB0, 64, 127},
          {0, 0xB0, 64, 0},
          {0, 0xB0, 123, 0},
          {0, 0xB0, 7, 9}});
    renderBlocks(kBlocksToSettle);
    std::vector<float> after;
    for (ParameterId id : {1, 2, 4, 5}) after.push_back(plugin->getParameter(id));
    EXPECT_EQ(after, before);
    EXPECT_EQ(plugin->getParameter(8), 0.25f) << "a mapped controller in the same list moved its parameter";
}

TEST_F(MidiController, ControlMapsStepOncePerEngineBlock) {
    restartWithControlMap(tie("cc", 7, 6, 1.0f, 1.0f));
    plugin->setParameter(6, 0.0f);
    send({{0, 0xB0, 7, 64}});
    // After 938 blocks the glide must be just short of 1, and the next block must land on it
    // exactly. A map stepped twice in a block would arrive far too early.
    renderBlocks(kBlocksFromZeroToOne - 1);
    EXPECT_LT(plugin->getParameter(6), 1.0f);
    EXPECT_GT(plugin->getParameter(6), 0.99f);
    renderBlocks(1);
    EXPECT_EQ(plugin->getParameter(6), 1.0f);
}

TEST_F(MidiController, PitchBendAndItsRange) {
    struct Bend {
        unsigned char lsb, msb;
        float value;
    };
    // The value is (msb * 128 + lsb) / 16384: 0x40 and 0x00 give 8192 / 16384 = 0.5, and the
    // highest bend stays one step below 1. Dividing by a power of two is exact, so EXPECT_EQ can
    // be used.
    for (const Bend& b : {Bend{0x00, 0x40, 0.5f}, Bend{0x7F, 0x7F, 16383.0f / 16384.0f}, Bend{0, 0, 0.0f}}) {
        sendAndApply({{0, 0xE0, b.lsb, b.msb}});
        EXPECT_EQ(plugin->getParameter(243), b.value);
    }
    struct Range {
        int semitones;
        float value;
    };
    // The range is semitones / 48, held within 0 to 1: 12 gives 0.25, 96 ends at 1 and -5 at 0.
    for (const Range& r :
         {Range{96, 1.0f}, Range{48, 1.0f}, Range{12, 0.25f}, Range{0, 0.0f}, Range{-5, 0.0f}}) {
        plugin->pitchBendRangeReceived(r.semitones);
        EXPECT_EQ(plugin->getParameter(344), r.value) << r.semitones;
    }
}

TEST_F(MidiController, TempoChangesReapplyTheTempoLinkedParametersOnce) {
    const ParameterId linked[] = {384, 385, 386, 388};
    const auto counts = [&] {
        std::vector<int64_t> c;
        for (ParameterId id : linked) c.push_back(editor().notificationsOf(id));
        return c;
    };
    // Any notification caused by the host's starting tempo falls before the first count.
    render(64);
    struct Case {
        double hostTempo, expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{140.0, 140.0}, Case{400.0, 350.0}, Case{350.0, 350.0}, Case{0.5, 1.0},
                          Case{-3.0, 1.0}, Case{nan, 1.0}, Case{120.0, 120.0}}) {
        SCOPED_TRACE(c.hostTempo);
        // Compares the tempo after limiting to 1 to 350, not the host's raw figure: 350 after 400
        // is no change, nor are -3 and NaN after 0.5. It has to be read before the renders below
        // bring hostTempo() up to date.
        const bool changes = c.expected != plugin->hostTempo();
        host.setTempo(c.hostTempo);
        std::vector<int64_t> before = counts();
        // Several blocks at one tempo, so a reapply on every block would count 5 instead of 1.
        for (int i = 0; i < 5; ++i) render(64);
        EXPECT_EQ(plugin->hostTempo(), c.expected);
        const std::vector<int64_t> after = counts();
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i] - before[i], changes ? 1 : 0) << linked[i];
    }
}

TEST_F(MidiController, HugeOrNanSongPositionsAreHarmless) {
    host.setPlaying(true);
    // 1e300 fits no integer type, and NaN has no integer value, so a plain cast of the position
    // would be undefined.
    for (double samples : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), 0.0}) {
        host.setSamplePosition(samples);
        render(64);
    }
    EXPECT_EQ(plugin->transportRunning, 1);
}

class MidiProgramChange : public PluginObjectRig {
protected:
    void SetUp() override {
        PrivateDataFolder::SetUp();
        writeLibrary({{"Factory FACTORY", {{"Basses", {"One", "Two", "Three"}}, {"Empty", {}}}}});
        create();
    }
    // Polls for 2000 rounds of at least 1 ms each. A timeout is a fatal failure, but ASSERT
    // returns only from this helper, so the calling test carries on.
    void waitForLoad() {
        for (int i = 0; i < 2000 && plugin->isProgramChangeLoading(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(plugin->isProgramChangeLoading());
    }
    std::string presetName() {
        char name[kVstMaxProgNameLen + 1] = {};
        plugin->getProgramName(name);
        return name;
    }
};

TEST_F(MidiProgramChange, SelectsAndLoadsTheProgramOffTheAudioThread) {
    struct Case {
        unsigned char program;
        float selector;
    };
    // The selector is index / 3 for the three presets. Program 5 is past the end and takes the
    // last index, 2. In this order each program names another preset than the one before, so each
    // causes a load.
    for (const Case& c : {Case{1, 1.0f / 3.0f}, Case{5, 2.0f / 3.0f}, Case{0, 0.0f}}) {
        SCOPED_TRACE(int(c.program));
        const int changes = editor().presetChanges();
        send({{0, 0xC0, c.program, 0}});
        waitForLoad();
        EXPECT_FLOAT_EQ(plugin->getParameter(kPresetSelector), c.selector);
        EXPECT_EQ(editor().presetChanges(), changes + 1);
    }
}

TEST_F(MidiProgramChange, TheProgramAlreadySelectedLoadsNothingAndLeavesNoRequestBehind) {
    send({{0, 0xC0, 2, 0}});
    waitForLoad();
    const int changes = editor().presetChanges();
    send({{0, 0xC0, 2, 0}});
    waitForLoad();
    EXPECT_EQ(editor().presetChanges(), changes);
    // A request left pending here could be served by the bank select that follows, and would then
    // show as one more preset change.
    EXPECT_EQ(plugin->programChangePending.load(), 0);
    // A later bank select moves selectors only.
    send({{0, 0xB0, 32, 1}});
    waitForLoad();
    EXPECT_EQ(editor().presetChanges(), changes);
    EXPECT_EQ(plugin->presetSelection().presetIndex, 2);
}

TEST_F(MidiProgramChange, ProgramPastTheEndReloadsTheLastPresetWhileItIsSelected) {
    constexpr VstInt32 kVca1Attack = 0;
    send({{0, 0xC0, 2, 0}});
    waitForLoad();
    const float loaded = plugin->getParameter(kVca1Attack);
    // All three end at index 2, which is already selected. Unlike program 2 itself, they load it
    // again, so the edit to 0.625 is replaced by the stored value.
    for (unsigned char program : {3, 9, 127}) {
        SCOPED_TRACE(int(program));
        plugin->setParameter(kVca1Attack, 0.625f);
        const int changes = editor().presetChanges();
        send({{0, 0xC0, program, 0}});
        waitForLoad();
        EXPECT_EQ(editor().presetChanges(), changes + 1);
        EXPECT_EQ(plugin->presetSelection().presetIndex, 2);
        EXPECT_EQ(plugin->getParameter(kVca1Attack), loaded) << "the preset's own value is back";
    }
}

TEST_F(MidiProgramChange, BankSelectThenProgramChangeAreServedInOrder) {
    // Sub-bank 2 (value 2, counted from 1) is the empty one: the program change
    // that follows it finds nothing to load there.
    const int changes = editor().presetChanges();
    send({{0, 0xB0, 32, 2}, {0, 0xC0, 1, 0}});
    waitForLoad();
    EXPECT_EQ(plugin->presetSelection().subBankIndex, 1);
    // Index 1 of two sub-banks gives 1 / 2.
    EXPECT_FLOAT_EQ(plugin->getParameter(kSubBankSelector), 0.5f);
    EXPECT_EQ(editor().presetChanges(), changes + 1);
}

TEST_F(MidiProgramChange, AnEmptySubBankSelectsNothing) {
    // SetUp has already created an instance on the other library. It is released before its folder
    // is removed, and the new one is created only once the new library is written.
    plugin.reset();
    std::filesystem::remove_all(dataFolder() / "save");
    writeLibrary({{"Bank", {{"Empty", {}}}}});
    create();
    ASSERT_EQ(plugin->presetSelection().presetCount, 0);
    const int changes = editor().presetChanges();
    send({{0, 0xC0, 3, 0}});
    waitForLoad();
    EXPECT_EQ(editor().presetChanges(), changes);
}

}  // namespace
}  // namespace ostinar::test
