// The editor's instrument interface against a real plug-in instance: control
// ids to parameters (composites, effect buttons, the polyphony guard), what
// the host hears of edits, the preset operations' guards and the late
// answer of a file chooser after the editor closed.
#include <optional>

#include "gui/editor/control_ids.h"
#include "gui/editor/preset_file_chooser.h"
#include "plugin/params/parameter_names.h"
#include "tests/gui/editor/editor_fixture.h"

namespace ostinar {
namespace {

using test::EditorRig;

// Each test starts with an editor already open and an empty host record. The records are cleared
// last, so edits noted while the instance was created or opened don't count as automation made by
// the test.
class ZormInterfaceTest : public EditorRig {
protected:
    void SetUp() override {
        EditorRig::SetUp();
        create();
        open();
        host.clearRecords();
    }
    // Keeps the order of the host's records and any repeats, so comparing it with a list checks
    // which parameters were automated, in what order and how often.
    std::vector<VstInt32> automated() const {
        std::vector<VstInt32> ids;
        for (const auto& a : host.automations()) ids.push_back(a.index);
        return ids;
    }
};

TEST_F(ZormInterfaceTest, CompositeControlsSetTheirThreeOscillatorsAndReadTheFirst) {
    struct Case {
        int control;
        std::vector<VstInt32> members;
    };
    // In these rows the three members lie 11 ids apart, for example 63, 74 and 85 for control 932.
    // The order matters too, because the automation record is compared as a list.
    const Case cases[] = {{932, {63, 74, 85}},
                          {974, {96, 107, 118}},
                          {1016, {129, 140, 151}},
                          {934, {61, 72, 83}},
                          {1028, {137, 148, 159}}};
    for (const Case& c : cases) {
        host.clearRecords();
        interface().setParameter(c.control, 0.7f);
        EXPECT_EQ(automated(), c.members) << c.control;
        for (VstInt32 id : c.members) EXPECT_FLOAT_EQ(plugin->getParameter(id), 0.7f) << id;
        // Only the second member moves, so a composite that averaged its members would now read
        // about 0.53 instead of 0.7.
        plugin->setParameter(c.members[1], 0.2f);
        EXPECT_FLOAT_EQ(interface().getParameter(c.control), 0.7f) << "the first oscillator answers";
    }
    // Cable composites pass the output jack numbers unchanged to all three.
    interface().setParameter(937, 12.0f);
    // The value 12 lies outside 0 to 1 and is compared exactly, so any scaling or clamping on the
    // way would fail here.
    for (ParameterId id : {588, 596, 604}) EXPECT_EQ(plugin->getParameter(id), 12.0f);
}

TEST_F(ZormInterfaceTest, EffectButtonsClearBothBusesWhenOnAndReadLitOnlyWhenBothRun) {
    // Writing and reading run in opposite senses: writing 1 sets both bus parameters to 0 and the
    // button then reads 0, while writing 0 sets both to 1 and it reads 1.
    interface().setParameter(control::kFilterBankButton, 1.0f);
    EXPECT_EQ(plugin->getParameter(param::RES_VCA1), 0.0f);
    EXPECT_EQ(plugin->getParameter(param::RES_VCA2), 0.0f);
    EXPECT_EQ(interface().getParameter(control::kFilterBankButton), 0.0f);
    interface().setParameter(control::kFilterBankButton, 0.0f);
    EXPECT_EQ(plugin->getParameter(param::RES_VCA1), 1.0f);
    EXPECT_EQ(plugin->getParameter(param::RES_VCA2), 1.0f);
    EXPECT_EQ(interface().getParameter(control::kFilterBankButton), 1.0f);
    // One bus at 0 is enough to make the button read 0, although the other is still at 1.
    plugin->setParameter(param::RES_VCA2, 0.0f);
    EXPECT_EQ(interface().getParameter(control::kFilterBankButton), 0.0f);
    // Bus parameters lie beyond the host's parameters: nothing is automated.
    EXPECT_TRUE(automated().empty());
}

TEST_F(ZormInterfaceTest, PolyphonyGuardKeepsReleaseNotesWithinTheVoiceLimit) {
    interface().setParameter(param::CHOIX_NBR_POLYPHONIE, 0.2f);  // 16 voices
    interface().setParameter(param::NBR_NOTES_RELEASE, 0.5f);     // asks for 33
    // A release value v stands for 1 + 63v notes, so 0.5 gives 32.5, taken as 33. With 16 voices
    // the guard stores 15/63, which is 16 notes.
    EXPECT_FLOAT_EQ(plugin->getParameter(param::NBR_NOTES_RELEASE), 15.0f / 63.0f);
    interface().setParameter(param::CHOIX_NBR_POLYPHONIE, 0.9f);  // 64 voices
    // Raising the voice limit doesn't bring back the 33 notes asked for earlier; the lowered value
    // stays until it is set again.
    EXPECT_FLOAT_EQ(plugin->getParameter(param::NBR_NOTES_RELEASE), 15.0f / 63.0f);
    interface().setParameter(param::NBR_NOTES_RELEASE, 1.0f);     // 64 fits
    interface().setParameter(param::CHOIX_NBR_POLYPHONIE, 0.5f);  // 32 voices: lowered first
    // Going from 64 to 32 voices cuts the stored release value from 1.0 to 31/63, which is 32
    // notes, without any new write to that parameter.
    EXPECT_FLOAT_EQ(plugin->getParameter(param::NBR_NOTES_RELEASE), 31.0f / 63.0f);
    EXPECT_FLOAT_EQ(plugin->getParameter(param::CHOIX_NBR_POLYPHONIE), 0.5f);
    // Neither reaches the host.
    EXPECT_TRUE(automated().empty());
}

TEST_F(ZormInterfaceTest, SequencerStepsReadAsTheCentreOfTheirTenth) {
    // The read value is the whole tenths of the stored one plus 0.05: 0.42 has four tenths and
    // reads 0.45. A stored 1.0 counts as ten tenths and reads 1.05, so callers must accept a value
    // above 1.
    const std::pair<float, float> cases[] = {{0.0f, 0.05f}, {0.95f, 0.95f}, {1.0f, 1.05f}, {0.42f, 0.45f}};
    for (auto [stored, read] : cases) {
        plugin->setParameter(param::SUIVANT_PAS1_SEQUENCEUR + 3, stored);
        EXPECT_NEAR(interface().getParameter(param::SUIVANT_PAS1_SEQUENCEUR + 3), read, 1e-6f) << stored;
    }
}

TEST_F(ZormInterfaceTest, TheHostHearsOfEditsOnlyForTheParametersItKnows) {
    struct Case {
        int control;
        std::vector<VstInt32> bracketed;
    };
    // Controls 343 and 344 show both sides of the limit: the first is bracketed, the second is
    // not. A composite is bracketed through its three members and never under its own id.
    const Case cases[] = {
        {100, {100}},
        {343, {343}},
        {932, {63, 74, 85}},
        {934, {61, 72, 83}},
        {344, {}},
        {411, {}},
        {412, {}},
        {990, {}},
        {523, {}},
        {798, {}},
        {control::kCableTension, {}},
        {930, {}},  // driver choices are not automatable
    };
    for (const Case& c : cases) {
        host.clearRecords();
        interface().beginEdit(c.control);
        interface().endEdit(c.control);
        // Begins and ends are both compared with the same list, so every parameter opened for the
        // host is closed again, in the same order.
        EXPECT_EQ(host.beginEdits(), c.bracketed) << c.control;
        EXPECT_EQ(host.endEdits(), c.bracketed) << c.control;
    }
}

TEST_F(ZormInterfaceTest, LearnTargetsOfCompositesAddTheirThreeOscillatorsWhereAllLearn) {
    interface().clearLearnTargets();
    interface().addLearnTarget(932);
    interface().addLearnTarget(930);  // a driver choice: added as it is
    interface().addLearnTarget(1028);
    std::vector<int> targets;
    for (int k = 0; k < plugin->learnTargetCount(); ++k) targets.push_back(plugin->learnTarget(k));
    // Targets keep the order in which they were added, with each composite replaced in place by
    // its members. Control 930 is accepted here although the host gets no edit bracket for it.
    EXPECT_EQ(targets, (std::vector<int>{63, 74, 85, 930, 137, 148, 159}));
}

TEST_F(ZormInterfaceTest, MidiChannelAndTheLearnRangeGoThroughTheirOwnRoads) {
    interface().setMidiChannel(9);
    EXPECT_EQ(plugin->getMidiInputChannel(), 9);
    EXPECT_EQ(interface().midiChannel(), 9);
    // The learn range never becomes a parameter of the plug-in.
    interface().beginLearn(40);
    interface().setParameter(control::kLearnMinimum, 0.25f);
    // The plug-in still answers 0 for this id after 0.25 was written through the interface, so the
    // write went elsewhere.
    EXPECT_EQ(plugin->getParameter(control::kLearnMinimum), 0.0f);
}

// A chooser that keeps its answer for the test to give.
struct HeldChooser : PresetFileChooser {
    void chooseExportFile(const std::string&, const std::string&, Answer a) override {
        held() = std::move(a);
    }
    void chooseImportFile(const std::string&, Answer a) override { held() = std::move(a); }
    // The answer is static so that the test can reach it without holding the chooser, which
    // belongs to the editor side. It also outlives the test and is shared by all choosers, so a
    // newer request replaces the older answer.
    static Answer& held() {
        static Answer answer;
        return answer;
    }
};

TEST_F(ZormInterfaceTest, AChooserAnsweringAfterTheEditorClosedChangesNothing) {
    writeLibrary({{"U1", {{"S", {"A"}}}}});
    // The fixture has already opened one instance. The library and the factory are set before the
    // second create, so that the new instance is made with both in place.
    setPresetFileChooserFactory([](juce::Component*) -> std::unique_ptr<PresetFileChooser> {
        return std::make_unique<HeldChooser>();
    });
    create();
    open();
    const int banks = interface().bankCount();
    interface().exportBank();
    // Stops the test if the export never asked for a file, since the lines below call the stored
    // answer.
    ASSERT_TRUE(HeldChooser::held());
    close();
    const auto target = root / "late.kvb";
    HeldChooser::held()(target);
    EXPECT_FALSE(std::filesystem::exists(target));
    // While open, the answer does the work.
    open();
    interface().exportBank();
    HeldChooser::held()(target);
    EXPECT_TRUE(std::filesystem::exists(target));
    // The file just exported serves as the import, so the bank count must grow by exactly one.
    interface().importBank();
    HeldChooser::held()(target);
    EXPECT_EQ(interface().bankCount(), banks + 1);
    // The stored answer and the factory both outlast this test, so they are dropped here to keep
    // later tests from meeting them.
    HeldChooser::held() = nullptr;
    setPresetFileChooserFactory(nullptr);
}

}  // namespace
}  // namespace ostinar
