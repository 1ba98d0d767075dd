// An instance's control-map state: configurations, learning, and instances
// that share a configuration. The repository lives in memory (no folder).
#include "controlmap/control_map_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "controlmap/control_map_errors.h"
#include "recording_handler.h"

namespace ostinar {
namespace {

// Number of ticks that settled() runs. A glide has to end within it, because the tests compare the
// settled value with exact float equality.
constexpr int kSettleTicks = 1000;

// Ticks a fixed number of times instead of waiting for the value to stand still, then reads what
// the handler last holds for the parameter. Only the state passed in is ticked, so other instances
// do not advance.
float settled(ControlMapState& state, test::RecordingHandler& handler, int param) {
    for (int i = 0; i < kSettleTicks; ++i) state.tick(&handler);
    return handler.present[param];
}

// The states are built without arguments and still see each other's configurations, so "Live" made
// by the first can be selected by the second.
TEST(ControlMapState, CreatingAStoredNameThrowsAndEmptiesNothing) {
    ControlMapState first, second;
    first.createConfiguration("Live");
    first.assign(kControllerTypeCc, 7, 12);
    second.selectConfiguration("Live");
    const int id = first.current()->getId();
    EXPECT_THROW(second.createConfiguration("Live"), ControlMapAlreadyExists);
    EXPECT_EQ(first.controllerOf(12), 7) << "the other instance's ties stay";
    EXPECT_EQ(second.controllerOf(12), 7);
    EXPECT_EQ(second.current()->getId(), id);
    // The refused name kept no id: the next configuration takes the next free one.
    second.createConfiguration("Other");
    // Ids are handed out in sequence: if "Live" has n, "Other" must get n + 1. A refused creation
    // that used up an id would give n + 2 here.
    EXPECT_EQ(second.current()->getId(), id + 1);
    // A created configuration is selected at once and starts without ties; -1 means that no
    // controller is tied to the parameter.
    EXPECT_EQ(second.controllerOf(12), -1);
}

TEST(ControlMapState, SaveCurrentAsCopiesAndSelectsTheCopy) {
    ControlMapState state;
    state.createConfiguration("A");
    // An NRPN number above 127 lies outside the CC range, so the copy has to carry the
    // controller's type along with its number.
    state.assign(kControllerTypeNrpn, 130, 4);
    const int idOfA = state.current()->getId();
    state.saveCurrentAs("B");
    ASSERT_NE(state.current(), nullptr);
    EXPECT_EQ(state.current()->getName(), "B");
    EXPECT_NE(state.current()->getId(), idOfA);
    EXPECT_EQ(state.typeOf(4), kControllerTypeNrpn);
    // Unties in "B", which is current by now. If the copy shared its ties with "A", the lookup in
    // "A" below would lose 130 as well.
    state.unassign(4);
    EXPECT_EQ(state.configurationByName("A")->controllerOf(4), 130) << "the copy is its own";
    EXPECT_THROW(state.saveCurrentAs("A"), ControlMapAlreadyExists);
    EXPECT_EQ(state.current()->getName(), "B");
    EXPECT_EQ(state.configurationNames(), (std::vector<juce::String>{"A", "B"}));
}

// Learning takes two steps: learn() only queues a tie, and processPendingAssignments() makes it.
// Each check of controllerOf() depends on which side of the drain it stands.
TEST(ControlMapState, LearningTiesTheNextOtherControllerAfterTheDrain) {
    ControlMapState state;
    state.createConfiguration("Live");
    state.assign(kControllerTypeCc, 7, 12);
    state.selectLearnParameter(12);
    state.setLearnMode(true);
    test::RecordingHandler handler;
    state.learn(kControllerTypeCc, 7, 0.5f);
    state.processPendingAssignments();
    EXPECT_EQ(state.controllerOf(12), 7) << "its own controller queues nothing";
    // The first value, 0.25, queues controller 8 and the two after it change nothing. The drain
    // then ties the controller and also drives parameter 12 to that queued value.
    for (float value : {0.25f, 0.5f, 0.75f}) state.learn(kControllerTypeCc, 8, value);
    EXPECT_EQ(state.controllerOf(12), 7) << "nothing is tied before the drain";
    state.processPendingAssignments();
    EXPECT_EQ(state.controllerOf(12), 8);
    EXPECT_EQ(settled(state, handler, 12), 0.25f) << "only the first value was queued";
    state.handleControlValue(kControllerTypeCc, 8, 1.0f);
    EXPECT_EQ(settled(state, handler, 12), 1.0f);
    // An NRPN re-ties it; with learn mode off nothing is queued.
    state.learn(kControllerTypeNrpn, 300, 0.0f);
    // Switching learn mode off keeps what is already queued. NRPN 300 came before the switch and
    // is tied by the drain; CC 9 comes after it and is dropped.
    state.setLearnMode(false);
    state.learn(kControllerTypeCc, 9, 0.0f);
    state.processPendingAssignments();
    EXPECT_EQ(state.controllerOf(12), 300);
    EXPECT_EQ(state.typeOf(12), kControllerTypeNrpn);
}

TEST(ControlMapState, TiesMadeThroughOneInstanceDriveEveryInstanceThatFollowsTheConfiguration) {
    ControlMapState editor, follower, elsewhere;
    editor.createConfiguration("Shared");
    elsewhere.createConfiguration("Other");
    follower.selectConfiguration("Shared");
    test::RecordingHandler handler, otherHandler;
    // Gives the glide a known starting point: one tick must lift parameter 5 above 0.5, while
    // parameter 6 climbs from 0.
    handler.present[5] = 0.5f;
    editor.assign(kControllerTypeCc, 7, 5);
    editor.assign(kControllerTypeCc, 7, 6);
    follower.handleControlValue(kControllerTypeCc, 7, 1.0f);
    follower.tick(&handler);
    EXPECT_GT(handler.present[5], 0.5f) << "the follower glides";
    // Taken in mid-glide, before the tie is removed. Parameter 6 must stay at exactly this value
    // while parameter 5 runs on to 1.0.
    const float sixAfterOneStep = handler.present[6];
    EXPECT_GT(sixAfterOneStep, 0.0f);
    editor.unassign(6);
    EXPECT_EQ(settled(follower, handler, 5), 1.0f);
    EXPECT_EQ(handler.present[6], sixAfterOneStep) << "an untied parameter is no longer driven";
    editor.selectLearnParameter(6);
    editor.setLearnMode(true);
    follower.setLearnMode(true);
    follower.selectLearnParameter(6);
    follower.learn(kControllerTypeCc, 9, 0.0f);  // queued in the shared configuration
    editor.processPendingAssignments();
    follower.handleControlValue(kControllerTypeCc, 9, 1.0f);
    EXPECT_EQ(settled(follower, handler, 6), 1.0f);
    elsewhere.handleControlValue(kControllerTypeCc, 9, 1.0f);
    EXPECT_EQ(settled(elsewhere, otherHandler, 6), 0.0f) << "another configuration is not touched";
    editor.clearCurrentConfiguration();
    follower.handleControlValue(kControllerTypeCc, 7, 0.0f);
    EXPECT_EQ(settled(follower, handler, 5), 1.0f);
}

TEST(ControlMapState, LearnRangeGoesToTheTieOrIsPending) {
    ControlMapState state;
    state.createConfiguration("Live");
    state.selectLearnParameter(3);
    state.setLearnMin(0.25f);
    state.setLearnMax(0.5f);
    EXPECT_EQ(state.rangeMin(kControllerTypeNone, -1, 3), 0.25f);
    EXPECT_EQ(state.rangeMax(kControllerTypeNone, -1, 3), 0.5f);
    state.assign(kControllerTypeCc, 20, 3);
    EXPECT_EQ(state.rangeMin(kControllerTypeCc, 20, 3), 0.0f) << "a pending range never reaches a tie";
    // Parameter 3 has a tie by now, so the same setters write to the tie's range instead of the
    // pending one.
    state.setLearnMin(1.0f);
    state.setLearnMax(0.0f);
    EXPECT_EQ(state.rangeMin(kControllerTypeCc, 20, 3), 1.0f);
    EXPECT_EQ(state.rangeMax(kControllerTypeCc, 20, 3), 0.0f);
    test::RecordingHandler handler;
    state.handleControlValue(kControllerTypeCc, 20, 1.0f);
    EXPECT_EQ(settled(state, handler, 3), 0.0f) << "min above max inverts";
}

// With no configuration selected, the calls must do nothing and must not throw. Even the chosen
// learn parameter is not kept: it reads back as -1.
TEST(ControlMapState, WithoutAConfigurationNothingHappens) {
    ControlMapState state;
    ASSERT_EQ(state.current(), nullptr);
    state.assign(kControllerTypeCc, 1, 1);
    state.selectLearnParameter(1);
    state.setLearnMode(true);
    state.learn(kControllerTypeCc, 2, 1.0f);
    state.processPendingAssignments();
    test::RecordingHandler handler;
    state.handleControlValue(kControllerTypeCc, 1, 1.0f);
    state.tick(&handler);
    EXPECT_TRUE(handler.sent.empty());
    EXPECT_EQ(state.controllerOf(1), -1);
    EXPECT_EQ(state.typeOf(1), kControllerTypeNone);
    EXPECT_EQ(state.learnParameter(), -1);
    int id = 0;
    EXPECT_FALSE(state.currentId(id));
    // Returns quietly when nothing is selected, unlike the removal of the unnamed configuration,
    // which throws ControlMapNotFound.
    state.removeCurrentConfiguration();
}

TEST(ControlMapState, AnUnknownIdSelectsTheUnnamedConfiguration) {
    ControlMapState state;
    state.createConfiguration("Live");
    state.selectConfigurationById(77);
    int id = 0;
    ASSERT_TRUE(state.currentId(id));
    EXPECT_EQ(id, -1);
    // The map built here matches although it is named "x": the id decides, not the name.
    EXPECT_TRUE(state.isCurrent(ControlMap(-1, "x")));
    EXPECT_FALSE(state.isCurrent(*state.configurationByName("Live")));
    EXPECT_THROW(state.removeCurrentConfiguration(), ControlMapNotFound);
    EXPECT_EQ(state.configurationCount(), 1);
}

TEST(ControlMapState, RemovingASharedConfigurationMovesEveryInstanceThatFollowsIt) {
    struct Case {
        const char* name;
        std::vector<const char*> stored;
        const char* removed;
        const char* bystander;  // follows another configuration throughout
        const char* movesTo;    // null: none
    };
    const Case cases[] = {
        // Made here, not found by a folder scan: the repository has no
        // current configuration, so the first by name is taken.
        {"to the first by name", {"A", "B", "C"}, "B", "C", "A"},
        {"the first goes: the next", {"A", "B"}, "A", nullptr, "B"},
        {"the only one leaves none", {"A"}, "A", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case. The stored names repeat, and creating "A" again would throw if
        // the repository outlived the states of the case before.
        ControlMapState first, second, third;
        for (const char* name : c.stored) first.createConfiguration(name);
        // Creating a configuration selects it, so the first instance stands on the last stored
        // name and has to be moved to the one to be removed.
        first.selectConfiguration(c.removed);
        second.selectConfiguration(c.removed);
        second.assign(kControllerTypeCc, 7, 12);
        if (c.bystander) third.selectConfiguration(c.bystander);
        first.removeCurrentConfiguration();
        EXPECT_FALSE(first.repository().contains(c.removed));
        for (ControlMapState* moved : {&first, &second}) {
            if (c.movesTo == nullptr) {
                EXPECT_EQ(moved->current(), nullptr);
            } else {
                // ASSERT leaves the test here, before the next line would dereference a null
                // configuration.
                ASSERT_NE(moved->current(), nullptr);
                EXPECT_EQ(moved->current()->getName(), c.movesTo);
            }
        }
        if (c.bystander) {
            EXPECT_EQ(third.current()->getName(), c.bystander);
        }
        // The moved instance is driven by its new configuration at once.
        test::RecordingHandler handler;
        second.handleControlValue(kControllerTypeCc, 7, 1.0f);
        // The tie of CC 7 to parameter 12 went with the removed configuration, so the value must
        // not reach the handler.
        EXPECT_EQ(settled(second, handler, 12), 0.0f);
    }
}

TEST(ControlMapState, RemovalWhileOtherInstancesPlayIsSafe) {
    ControlMapState editor;
    for (const char* name : {"A", "B", "C", "D"}) editor.createConfiguration(name);
    std::atomic<bool> stop{false};
    std::vector<std::thread> players;
    for (int i = 0; i < 2; ++i) {
        // An exception leaving this function would end the whole process, so none of these calls
        // may throw, even when a removal runs at the same time or "D" is already gone before the
        // thread selects it.
        players.emplace_back([&] {
            ControlMapState player;
            player.selectConfiguration("D");
            test::RecordingHandler handler;
            while (!stop.load()) {
                player.learn(kControllerTypeCc, 5, 0.5f);
                player.handleControlValue(kControllerTypeCc, 7, 0.5f);
                player.tick(&handler);
                if (player.current() == nullptr) player.selectConfiguration("D");
            }
        });
    }
    // "A" is never removed, so a configuration remains for the instances to move to throughout the
    // loop.
    for (const char* name : {"D", "C", "B"}) {
        editor.selectConfiguration(name);
        editor.assign(kControllerTypeCc, 7, 1);
        editor.removeCurrentConfiguration();
    }
    // The players loop until this is set, so it must come before the joins. Leaving the test
    // before they are joined would terminate the process, as a std::thread may not be destroyed
    // while joinable.
    stop.store(true);
    for (std::thread& t : players) t.join();
    EXPECT_EQ(editor.configurationNames(), (std::vector<juce::String>{"A"}));
}

}  // namespace
}  // namespace ostinar
