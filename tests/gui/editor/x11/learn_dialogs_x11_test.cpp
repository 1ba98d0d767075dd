// The learn menu's name prompt and question as real JUCE windows on a
// virtual X server: they open without blocking, answer when closed, and an
// answer that comes after the dialogs went is never given.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/editor/learn_dialogs.h"
#include "platform/widgetkit/gui_thread.h"
#include "platform/widgetkit/juce_display.h"

namespace ostinar {
namespace {

// JUCE ignores the X errors of a bare X server without a window manager in
// a standalone application only.
const bool standalone = [] {
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    return true;
}();

class LearnDialogsOnADesktop : public ::testing::Test {
protected:
    // Long enough for an answer already posted to arrive.
    static constexpr int kQuietRounds = 30;

    void SetUp() override {
        acquireJuceGui();
        // As an editor window's open does.
        adoptGuiThread();
        ASSERT_TRUE(openJuceDisplay()) << "no X server (run under xvfb-run)";
    }
    void TearDown() override {
        dialogs.reset();
        pumpGuiMessages();
        releaseJuceGui();
    }
    // Runs JUCE's queue until `done` or `rounds` times 10 ms passed. The
    // default is a loaded machine's limit: a wait for an event ends with it.
    template <typename Done>
    static bool pumpUntil(Done done, int rounds = 3000) {
        for (int k = 0; k < rounds && !done(); ++k) {
            pumpGuiMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    static juce::AlertWindow* shownAlert() {
        return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    }

    std::unique_ptr<LearnMenuDialogs> dialogs = makeLearnDialogs(true);
};

TEST_F(LearnDialogsOnADesktop, TheNamePromptAnswersWithTheTypedNameOrCancels) {
    struct Case {
        int result;  // the button: 1 "Save", 0 "Cancel"
        bool saved;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        std::optional<std::pair<bool, juce::String>> answer;
        dialogs->askConfigurationName([&answer](bool saved, const juce::String& name) {
            answer = {saved, name};
        });
        EXPECT_FALSE(answer) << "the prompt does not block";
        juce::AlertWindow* prompt = shownAlert();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->getName(), "New configuration name");
        EXPECT_EQ(prompt->getNumButtons(), 2);
        EXPECT_EQ(prompt->getTextEditorContents("configName"), "New Config");
        prompt->getTextEditor("configName")->setText("Stage");
        prompt->exitModalState(c.result);
        ASSERT_TRUE(pumpUntil([&answer] { return answer.has_value(); }));
        EXPECT_EQ(answer->first, c.saved);
        EXPECT_EQ(answer->second, "Stage");
        EXPECT_TRUE(pumpUntil([] { return shownAlert() == nullptr; })) << "the prompt goes once answered";
    }
}

TEST_F(LearnDialogsOnADesktop, TheQuestionAnswersYesOrNo) {
    for (const int button : {1, 0}) {
        std::optional<bool> yes;
        dialogs->confirm("Remove A?", "Are you sure you want to remove A?", [&yes](bool y) { yes = y; });
        juce::AlertWindow* question = shownAlert();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->getName(), "Remove A?");
        question->exitModalState(button);
        ASSERT_TRUE(pumpUntil([&yes] { return yes.has_value(); }));
        EXPECT_EQ(*yes, button == 1);
        pumpUntil([] { return shownAlert() == nullptr; });
    }
}

TEST_F(LearnDialogsOnADesktop, AnswersAfterTheDialogsWentAreDropped) {
    bool named = false;
    bool confirmed = false;
    dialogs->askConfigurationName([&named](bool, const juce::String&) { named = true; });
    ASSERT_NE(shownAlert(), nullptr);
    dialogs.reset();  // the prompt goes with the editor
    pumpUntil([] { return false; }, kQuietRounds);
    EXPECT_FALSE(named);
    EXPECT_EQ(shownAlert(), nullptr);

    dialogs = makeLearnDialogs(true);
    dialogs->confirm("Remove A?", "Are you sure you want to remove A?",
                     [&confirmed](bool) { confirmed = true; });
    juce::AlertWindow* question = shownAlert();
    ASSERT_NE(question, nullptr);
    dialogs.reset();
    question->exitModalState(1);
    pumpUntil([] { return false; }, kQuietRounds);
    EXPECT_FALSE(confirmed) << "the box outlives the dialogs, its answer does not";
}

TEST_F(LearnDialogsOnADesktop, NothingShowsWithoutADesktop) {
    auto offscreen = makeLearnDialogs(false);
    bool answered = false;
    offscreen->askConfigurationName([&answered](bool, const juce::String&) { answered = true; });
    offscreen->confirm("t", "x", [&answered](bool) { answered = true; });
    offscreen->showMessage("t", "x");
    EXPECT_EQ(shownAlert(), nullptr);
    pumpUntil([] { return false; }, kQuietRounds);
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace ostinar
