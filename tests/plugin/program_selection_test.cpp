// Program re-send and preset selection: the host sees every visible parameter
// once per program load; selections by index, sub-bank, test code, MIDI program
// change (program_change_test.cpp) and bank select reach the right fixture preset and wrap at both ends;
// a load that fails changes nothing; holding the render off silences and
// excludes it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/four_char_code.h"
#include "platform/vst2/host/plugin_loader.h"
#include "headless_editor.h"
#include "preset_fixture.h"

namespace ostinar {
namespace {

// Drives one plugin instance over a small library whose presets differ in a marker parameter, so
// reading that parameter tells which preset was really loaded, apart from what the selectors
// claim.
class ProgramSelection : public test::FixturePresets {
protected:
    // As a member it exists before SetUp creates the plugin and outlives the reset in TearDown, so
    // it covers the plugin's whole life.
    HeadlessEditorScope headless;
    // Bank 0: sub-banks of 3 and 2 presets; bank 1: one sub-bank "Sub0" of 1
    // preset; then the merged bank, whose "Sub0" lists 3 + 1 presets.
    void SetUp() override {
        // The base fixture comes first and the library is written before create(), so the presets
        // are on disk when the plugin starts.
        FixturePresets::SetUp();
        writeFixtureLibrary({{3, 2}, {1}});
        plugin = create();
        ASSERT_TRUE(plugin);
    }
    void TearDown() override {
        // The plugin goes before the base fixture is torn down, the reverse of the order in SetUp.
        plugin.reset();
        FixturePresets::TearDown();
    }
    float loaded() const { return plugin->getParameter(test::kMarkerId); }

    Instance plugin;
};

// Through the library's entry, in a data folder of its own.
class ProgramResend : public test::PrivateDataFolder {};

TEST_F(ProgramResend, SetProgramThroughTheEntrySendsEachVisibleIdOnceInOrderAndOneDisplayUpdate) {
    Vst2HostCallback host;
    Vst2Plugin plugin(OSTINAR_SO, host);
    // Calls the host received while the plugin was being created must not count towards the
    // program change.
    host.clearRecords();
    plugin.dispatch(effSetProgram, 0, 0);
    const auto automations = host.automations();
    // An assertion that stops the test, because the loop below indexes the list up to this count.
    ASSERT_EQ(automations.size(), static_cast<std::size_t>(kHostParameterCount));
    for (int i = 0; i < kHostParameterCount; ++i) {
        EXPECT_EQ(automations[static_cast<std::size_t>(i)].index, i);
        EXPECT_EQ(automations[static_cast<std::size_t>(i)].value, plugin.getParameter(i)) << i;
    }
    EXPECT_EQ(host.updateDisplayRequests(), 1);
}

TEST_F(ProgramSelection, SelectionsLoadTheirPresetAndWrapAtBothEnds) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to plain function pointers, which lets the table hold
        // them.
        int (*select)(COstinar&);
        int bank, subBank, preset;
        float marker;
    };
    const Case cases[] = {
        {"second preset", [](COstinar& p) { return p.selectPreset(0, 0, 1); }, 0, 0, 1, marker(0, 0, 1)},
        {"index past the end", [](COstinar& p) { return p.selectPresetIndex(3); }, 0, 0, 0, marker(0, 0, 0)},
        {"index below 0", [](COstinar& p) { return p.selectPresetIndex(-1); }, 0, 0, 2, marker(0, 0, 2)},
        {"sub-bank with fewer presets", [](COstinar& p) { return p.selectSubBank(1); }, 0, 1, 0,
         marker(0, 1, 0)},
        {"sub-bank below 0", [](COstinar& p) { return p.selectSubBank(-1); }, 0, 1, 0, marker(0, 1, 0)},
        {"bank below 0 is the merged one", [](COstinar& p) { return p.selectPreset(-1, 0, 3); }, 2, 0, 3,
         marker(1, 0, 0)},
        {"bank past the end", [](COstinar& p) { return p.selectPreset(3, 0, 0); }, 0, 0, 0, marker(0, 0, 0)},
    };
    // The cases share one plugin and run in order, each starting where the one before ended. Index
    // 3 wraps to 0 in a sub-bank of three, and -1 wraps to 2. Moving to sub-bank 1, which has two
    // presets, cannot keep index 2 and takes 0. Reordering the table would change the expected
    // positions.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.select(*plugin), 0);
        const PresetSelectionRef s = plugin->presetSelection();
        EXPECT_EQ(s.bankIndex, c.bank);
        EXPECT_EQ(s.subBankIndex, c.subBank);
        EXPECT_EQ(s.presetIndex, c.preset);
        EXPECT_EQ(loaded(), c.marker);
        // The selectors describe the position that was loaded.
        EXPECT_EQ(plugin->getParameter(kBankSelector), static_cast<float>(c.bank) / 3.0f);
        // The selector is the index over the count of the current sub-bank: in the merged bank,
        // preset 3 of 4 gives 0.75.
        EXPECT_EQ(plugin->getParameter(kPresetSelector), static_cast<float>(c.preset) / s.presetCount);
    }
}

TEST_F(ProgramSelection, SubBankWithMorePresetsKeepsThePresetIndex) {
    // Index 1 exists in both sub-banks, so it survives the move; its selector goes from 1/2 to 1/3
    // because the count changes.
    ASSERT_EQ(plugin->selectPreset(0, 1, 1), 0);
    ASSERT_EQ(plugin->selectSubBank(0), 0);
    EXPECT_EQ(plugin->presetSelection().presetIndex, 1);
    EXPECT_EQ(plugin->getParameter(kPresetSelector), 1.0f / 3.0f);
    EXPECT_EQ(loaded(), marker(0, 0, 1));
}

TEST_F(ProgramSelection, TestCodesSelectTheirPresetAndCodesOfNoPresetSelectNothing) {
    const auto corx = static_cast<VstInt32>(fourCharCode("CorX"));
    // A code is bank * 1000000 + sub-bank * 1000 + preset, all counted from 1, so 1002002 is
    // marker(0, 1, 1). The last argument picks the action: 13 selects a code, 12 returns the one
    // after it.
    EXPECT_EQ(plugin->vendorSpecific(corx, 1002002, nullptr, 13.0f), 0);
    EXPECT_EQ(loaded(), marker(0, 1, 1));
    EXPECT_EQ(plugin->vendorSpecific(corx, 2001001, nullptr, 13.0f), 0);
    EXPECT_EQ(loaded(), marker(1, 0, 0));
    // Each code misses in its own way: 1001004 asks for a fourth preset of three, 4001001 for a
    // fourth bank of three, 1000001 for sub-bank 0, and the last does not fit in 32 bits.
    for (VstIntPtr code : {VstIntPtr{0}, VstIntPtr{-1001001}, VstIntPtr{1004001}, VstIntPtr{1001004},
                           VstIntPtr{4001001}, VstIntPtr{1000001}, VstIntPtr{1001000}, VstIntPtr{1} << 40}) {
        // The return value is 0 here too, so only the unchanged marker shows that nothing was
        // loaded.
        EXPECT_EQ(plugin->vendorSpecific(corx, code, nullptr, 13.0f), 0) << code;
        EXPECT_EQ(loaded(), marker(1, 0, 0)) << code;
    }
    // Walking the codes visits every preset of the real banks.
    std::vector<int> codes;
    // -1 both starts the walk and ends it.
    for (int code = plugin->vendorSpecific(corx, -1, nullptr, 12.0f); code != -1;
         code = static_cast<int>(plugin->vendorSpecific(corx, code, nullptr, 12.0f)))
        codes.push_back(code);
    EXPECT_EQ(codes, (std::vector<int>{1001001, 1001002, 1001003, 1002001, 1002002, 2001001}));
    // The merged bank is reached by its code.
    EXPECT_EQ(plugin->vendorSpecific(corx, 3001004, nullptr, 13.0f), 0);
    EXPECT_EQ(loaded(), marker(1, 0, 0));
    // The fourth merged preset carries the same marker as the one loaded before, so the bank index
    // is what proves the selection moved.
    EXPECT_EQ(plugin->presetSelection().bankIndex, 2);
}

TEST_F(ProgramSelection, BankSelectMovesTheSelectorsWithoutLoading) {
    // The cast is unchecked and relies on the headless scope having supplied the editor.
    auto* editor = static_cast<HeadlessEditor*>(plugin->pluginEditor());
    const int told = editor->presetChanges();
    // Controller 0 chooses the bank and counts from 1, so value 2 is bank index 1.
    plugin->midiBankSelect(0, 2);
    EXPECT_EQ(plugin->getParameter(kBankSelector), 1.0f / 3.0f);
    EXPECT_EQ(plugin->presetSelection().bankIndex, 1);
    EXPECT_EQ(editor->presetChanges(), told + 1);
    plugin->midiBankSelect(0, 2);  // the same again: nothing
    EXPECT_EQ(editor->presetChanges(), told + 1);
    // Values that are too high stop at the last bank, unlike selectPreset, which wraps round to
    // the first.
    plugin->midiBankSelect(0, 100);  // past the end: the merged bank
    EXPECT_EQ(plugin->getParameter(kBankSelector), 2.0f / 3.0f);
    // Controller 32 chooses the sub-bank within the bank now selected, here the merged one with
    // two sub-banks.
    plugin->midiBankSelect(32, 2);
    EXPECT_EQ(plugin->getParameter(kSubBankSelector), 1.0f / 2.0f);
    EXPECT_EQ(plugin->presetSelection().subBankIndex, 1);
    EXPECT_EQ(loaded(), marker(0, 0, 0));
}

TEST_F(ProgramSelection, ALoadThatCannotOpenItsFileChangesNeitherTheSoundNorTheRecord) {
    // Starting from preset 1 instead of the initial 0 tells a kept position apart from a fall back
    // to the start.
    ASSERT_EQ(plugin->selectPreset(0, 0, 1), 0);
    std::filesystem::remove(dataFolder() / "save" / "P0" / "B0" / "I2" / "Parametres");
    // The copy and the notification count are taken after the successful load, so what differs
    // later comes from the failed one.
    const ProgramRecord before = plugin->programRecord();
    const auto* editor = static_cast<HeadlessEditor*>(plugin->pluginEditor());
    const int64_t notified = editor->parameterNotifications();
    host.clearRecords();

    // 1 reports the failure; the successful selections above return 0.
    EXPECT_EQ(plugin->selectPresetIndex(2), 1);
    // Comparing the full bytes covers the selectors as well as the sound parameters.
    EXPECT_EQ(std::memcmp(&before, &plugin->programRecord(), sizeof before), 0);
    EXPECT_EQ(plugin->presetSelection().presetIndex, 1);
    EXPECT_EQ(editor->parameterNotifications(), notified);
    EXPECT_TRUE(host.automations().empty());
    EXPECT_EQ(host.updateDisplayRequests(), 0);
}

TEST_F(ProgramSelection, NestedLockGuardsCountAndSilenceTheOutputUntilTheLastGoes) {
    float left[64], right[64];
    float* outputs[2] = {left, right};
    const auto renderedSilence = [&] {
        // The buffers start at 1.0, so silence has to be written: a render that returned without
        // touching them would fail.
        std::fill(std::begin(left), std::end(left), 1.0f);
        std::fill(std::begin(right), std::end(right), 1.0f);
        plugin->processReplacing(nullptr, outputs, 64);
        for (int i = 0; i < 64; ++i)
            if (left[i] != 0.0f || right[i] != 0.0f) return false;
        return true;
    };
    std::vector<int> counts{plugin->renderGate().holders()};
    {
        RenderHold outer(plugin->renderGate());
        counts.push_back(plugin->renderGate().holders());
        {
            RenderHold inner(plugin->renderGate());
            counts.push_back(plugin->renderGate().holders());
            EXPECT_TRUE(renderedSilence());
        }
        // One holder is left after the inner guard goes, and that is enough to keep the output
        // silent.
        counts.push_back(plugin->renderGate().holders());
        EXPECT_TRUE(renderedSilence());
    }
    counts.push_back(plugin->renderGate().holders());
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 1, 0}));
}

}  // namespace
}  // namespace ostinar
