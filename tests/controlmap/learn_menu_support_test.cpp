// The learn menu's contents and commands, and the learn button, with the
// dialogs answered by the test: at once, or later (after the menu went).
#include "controlmap/learn_menu_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "controlmap/control_map_state.h"

namespace ostinar {
namespace {

// Plays both the dialogs and the menu's listener and writes both into one log, so a test can check
// the order of notices and questions as well as their text.
class ScriptedDialogs : public LearnMenuDialogs, public LearnMenuSupportListener {
public:
    // Answers from within the call, using up one scripted name each time; with no names left it
    // acts as a cancelled dialog. With hold set, the callback is only stored, and a second
    // question of the same kind replaces the first.
    void askConfigurationName(NameAnswer answer) override {
        log.push_back("ask");
        if (hold) {
            heldName = std::move(answer);
            return;
        }
        if (names.empty()) {
            answer(false, {});  // cancelled
            return;
        }
        const juce::String name = names.front();
        names.pop_front();
        answer(true, name);
    }
    void showMessage(const juce::String& title, const juce::String& text) override {
        log.push_back("message " + title.toStdString() + ": " + text.toStdString());
    }
    void confirm(const juce::String& title, const juce::String& text, ConfirmAnswer reply) override {
        log.push_back("confirm " + title.toStdString() + ": " + text.toStdString());
        if (hold) {
            heldConfirm = std::move(reply);
            return;
        }
        reply(answer);
    }
    void learnMenuActivity() override { log.push_back("activity"); }

    std::deque<juce::String> names;
    bool answer = true;
    // Keep the answers for the test to give later.
    bool hold = false;
    NameAnswer heldName;
    ConfirmAnswer heldConfirm;
    std::vector<std::string> log;
};

// The menu is declared after the state and the dialogs it works with, so it is destroyed before
// them.
class LearnMenu : public ::testing::Test {
protected:
    // Turns each entry into one string, with "---" for the separator and " *" after a checked
    // entry, so that a whole menu can be compared at once.
    std::vector<std::string> texts() const {
        std::vector<std::string> all;
        for (const LearnMenuEntry& e : menu.entries())
            all.push_back(e.separator ? "---" : e.text.toStdString() + (e.checked ? " *" : ""));
        return all;
    }
    // Goes in through valueChanged, where an entry's index arrives as a float, rather than calling
    // the command directly.
    void pick(int index) { menu.valueChanged(LearnMenuSupport::kMenuTag, static_cast<float>(index), state); }
    std::string currentName() const {
        return state.current() ? state.current()->getName().toStdString() : "-";
    }

    ControlMapState state;
    ScriptedDialogs dialogs;
    LearnMenuSupport menu{&dialogs, dialogs};
};

TEST_F(LearnMenu, ListsCommandsSeparatorAndConfigurationsWithTheCurrentChecked) {
    state.createConfiguration("A");
    state.createConfiguration("B");
    // The configurations were created on the state directly, so the menu is rebuilt by hand.
    // Creating one also selects it, hence the mark on B.
    menu.rebuildMenu(state);
    EXPECT_EQ(texts(), (std::vector<std::string>{"New Config", "Save Config As", "Delete Current Config",
                                                 "---", "A", "B *"}));
    pick(LearnMenuSupport::kSeparator);
    EXPECT_EQ(currentName(), "B") << "the separator selects nothing";
    state.setLearnMode(true);
    pick(LearnMenuSupport::kFirstConfiguration);
    EXPECT_EQ(currentName(), "A");
    EXPECT_FALSE(state.learnMode()) << "choosing a configuration ends learning";
    // Without its mark, B shows that the pick itself rebuilt the menu.
    EXPECT_EQ(texts().back(), "B");
    // None of these is the index of an entry. 1e30 and NaN do not fit an int at all, and
    // converting them is undefined in C++, so the float has to be checked before it becomes an
    // index.
    for (float beyond : {99.0f, -1.0f, 1e30f, std::nanf("")}) {
        menu.valueChanged(LearnMenuSupport::kMenuTag, beyond, state);
        EXPECT_EQ(currentName(), "A") << beyond;
    }
}

TEST_F(LearnMenu, NewAndSaveAsAskForANameAndShowAnExistingOne) {
    state.createConfiguration("A");
    state.assign(kControllerTypeCc, 7, 6);
    // One name for each of the first four picks: "Copy" is new, "A" is taken, "Fresh" is new and
    // then taken. The fifth pick finds the list empty and counts as cancelled.
    dialogs.names = {"Copy", "A", "Fresh", "Fresh"};
    pick(LearnMenuSupport::kSaveConfigAs);
    EXPECT_EQ(currentName(), "Copy");
    // Save As carries the ties over to the copy, whereas New, further down, starts without any.
    EXPECT_EQ(state.controllerOf(6), 7);
    pick(LearnMenuSupport::kSaveConfigAs);
    EXPECT_EQ(currentName(), "Copy");
    pick(LearnMenuSupport::kNewConfig);
    EXPECT_EQ(currentName(), "Fresh");
    EXPECT_EQ(state.controllerOf(6), -1);
    // A tie put into "Fresh", so that it would show if the second request for that name emptied
    // it.
    state.assign(kControllerTypeCc, 9, 6);
    pick(LearnMenuSupport::kNewConfig);
    EXPECT_EQ(state.controllerOf(6), 9) << "an existing name is neither selected nor emptied";
    pick(LearnMenuSupport::kNewConfig);  // cancelled
    EXPECT_EQ(dialogs.log,
              (std::vector<std::string>{
                  "activity", "ask", "activity", "ask",
                  "message Error: could not add configuration, already exists", "activity", "ask", "activity",
                  "ask", "message Error: could not add configuration, already exists", "activity", "ask"}));
    // Four fixed rows, three commands and the separator, plus A, Copy and Fresh.
    EXPECT_EQ(texts().size(), 4u + 3u);
}

TEST_F(LearnMenu, EmptyAndBlankNamesAreRefusedAsATakenOneIs) {
    state.createConfiguration("A");
    state.assign(kControllerTypeCc, 7, 6);
    // Both commands must refuse alike and leave the selection, its tie and the list of names as
    // they were. The log is cleared each round because it is compared whole.
    for (const int command : {LearnMenuSupport::kNewConfig, LearnMenuSupport::kSaveConfigAs}) {
        for (const char* name : {"", " ", "  \t ", "A"}) {
            SCOPED_TRACE(std::to_string(command) + " '" + name + "'");
            dialogs.log.clear();
            dialogs.names = {juce::String(name)};
            pick(command);
            const std::string refusal = std::string(name) == "A" ? "already exists" : "invalid name";
            EXPECT_EQ(dialogs.log,
                      (std::vector<std::string>{"activity", "ask",
                                                "message Error: could not add configuration, " + refusal}));
            EXPECT_EQ(currentName(), "A");
            EXPECT_EQ(state.controllerOf(6), 7);
            EXPECT_EQ(state.configurationNames(), std::vector<juce::String>{"A"});
        }
    }
}

TEST_F(LearnMenu, DeleteAsksAndIsRefusedForTheLastConfiguration) {
    // With no configuration at all the command does not even ask.
    pick(LearnMenuSupport::kDeleteCurrentConfig);
    EXPECT_TRUE(dialogs.log.empty()) << "nothing to delete";
    state.createConfiguration("A");
    state.createConfiguration("B");
    // The first answer is no and leaves both; the second is yes and removes B, after which A is
    // selected.
    dialogs.answer = false;
    pick(LearnMenuSupport::kDeleteCurrentConfig);
    EXPECT_EQ(state.configurationCount(), 2);
    dialogs.answer = true;
    pick(LearnMenuSupport::kDeleteCurrentConfig);
    EXPECT_EQ(state.configurationNames(), (std::vector<juce::String>{"A"}));
    EXPECT_EQ(currentName(), "A");
    // For the only configuration left, a message takes the place of the question, which is why the
    // log holds just two confirms.
    pick(LearnMenuSupport::kDeleteCurrentConfig);
    EXPECT_EQ(state.configurationCount(), 1);
    EXPECT_EQ(dialogs.log,
              (std::vector<std::string>{
                  "confirm Remove B?: Are you sure you want to remove B?",
                  "confirm Remove B?: Are you sure you want to remove B?",
                  "message Cannot remove the last configuration: There must be one configuration at least"}));
}

TEST_F(LearnMenu, DeletingTheUnnamedConfigurationIsReportedNotThrown) {
    state.createConfiguration("A");
    state.createConfiguration("B");
    // An id that belongs to neither A nor B makes the unnamed configuration current. Its removal
    // fails after the user has agreed, and the failure must end as a message, not as an exception
    // out of the callback.
    state.selectConfigurationById(-5);
    pick(LearnMenuSupport::kDeleteCurrentConfig);
    EXPECT_EQ(state.configurationCount(), 2);
    ASSERT_EQ(dialogs.log.size(), 2u);
    // rfind with position 0 matches only at the start, so the rest of the error's text is left
    // open.
    EXPECT_EQ(dialogs.log[1].rfind("message Error: ", 0), 0u) << dialogs.log[1];
}

TEST_F(LearnMenu, AnswersThatComeLaterActThenAndAreDroppedOnceTheMenuWent) {
    state.createConfiguration("A");
    state.createConfiguration("B");
    dialogs.hold = true;
    // Both questions are now open at once, the second one about B. Answering the first selects
    // "Later", which makes the second out of date.
    pick(LearnMenuSupport::kNewConfig);
    pick(LearnMenuSupport::kDeleteCurrentConfig);
    ASSERT_TRUE(dialogs.heldName && dialogs.heldConfirm);
    EXPECT_EQ(currentName(), "B") << "nothing happens before the answer";
    const int before = menu.revision();
    dialogs.heldName(true, "Later");
    EXPECT_EQ(currentName(), "Later");
    EXPECT_GT(menu.revision(), before) << "the menu is rebuilt when the answer comes";
    EXPECT_EQ(texts().back(), "Later *");
    // The question was about B, which is no longer selected: nothing is removed.
    dialogs.heldConfirm(true);
    EXPECT_EQ(state.configurationCount(), 3);

    // A second menu on the same state and dialogs is destroyed with both its questions open. Its
    // callbacks outlive it and can still be called, so they must notice that it is gone. "Later"
    // is still selected when the removal is confirmed, so a changed selection is not what saves
    // it.
    auto gone = std::make_unique<LearnMenuSupport>(&dialogs, dialogs);
    gone->handleMenuCommand(LearnMenuSupport::kSaveConfigAs, state);
    gone->handleMenuCommand(LearnMenuSupport::kDeleteCurrentConfig, state);
    gone.reset();
    dialogs.heldName(true, "Orphan");
    dialogs.heldConfirm(true);
    EXPECT_EQ(state.configurationCount(), 3);
    EXPECT_EQ(currentName(), "Later");
}

TEST_F(LearnMenu, TheLearnButtonTogglesLearnModeAndClosesTheWindowWhenSwitchedOff) {
    state.createConfiguration("A");
    menu.valueChanged(LearnMenuSupport::kLearnButtonTag, 1.0f, state);
    EXPECT_TRUE(state.learnMode());
    EXPECT_EQ(menu.learnButtonValue(), 1.0f);
    EXPECT_TRUE(dialogs.log.empty());
    // The button sends 1 on each press, so the value does not say on or off: every press flips the
    // mode. Only switching off notifies the listener.
    menu.valueChanged(LearnMenuSupport::kLearnButtonTag, 1.0f, state);
    EXPECT_FALSE(state.learnMode());
    EXPECT_EQ(menu.learnButtonValue(), 0.0f);
    EXPECT_EQ(dialogs.log, (std::vector<std::string>{"activity"}));
    // The four fixed rows and A. This test never calls rebuildMenu, so the button's handling has
    // rebuilt the menu.
    EXPECT_EQ(texts().size(), 5u);
}

}  // namespace
}  // namespace ostinar
