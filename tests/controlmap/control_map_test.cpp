/*
 * Checks how a control map ties parameters to CC or NRPN controllers, each tie with a range of its
 * own that scales the controller's value. Ties come either from a direct assign or from a queue of
 * requests that processPendingAssignments drains later. Values reach a ParameterSmoother, which
 * has to track a parameter before a target can be read back for it. Applying a value takes the
 * lock that all maps share only if it is free, which the last test shows with a second thread.
 */
#include "controlmap/control_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "controlmap/parameter_smoother.h"
#include "plugin/params/constants.h"

namespace ostinar {
namespace {

constexpr int kCc = kControllerTypeCc;
constexpr int kNrpn = kControllerTypeNrpn;

// The target the last value set for a tracked parameter.
float targetOf(const ParameterSmoother& smoother, ParameterId param) { return smoother.state(param)->target; }

// A parameter has one controller at a time, so assigning parameter 12 to CC 10 ends its tie to CC
// 7. Repeating the same assignment must not reset a range the user has set, while a move to
// another controller starts again at 0 to 1.
TEST(ControlMap, ReassigningMovesTheTieWithAFreshRangeAndTheSameKeyKeepsIt) {
    ControlMap map(0, "m");
    map.assign(kCc, 7, 12);
    map.setEntryMin(kCc, 7, 12, 0.2f);
    map.setEntryMax(kCc, 7, 12, 0.8f);
    map.assign(kCc, 7, 12);
    EXPECT_EQ(map.entryMin(kCc, 7, 12), 0.2f);
    EXPECT_EQ(map.entryMax(kCc, 7, 12), 0.8f);

    map.assign(kCc, 10, 12);
    EXPECT_EQ(map.controllerOf(12), 10);
    EXPECT_EQ(map.typeOf(12), kCc);
    EXPECT_TRUE(map.isAssigned(kCc, 10, 12));
    EXPECT_FALSE(map.isAssigned(kCc, 7, 12));
    // A parameter of -1 asks for whichever entry the controller has, so null here means that CC 7
    // drives nothing any more.
    EXPECT_EQ(map.findEntry(kCc, 7, -1), nullptr);
    EXPECT_EQ(map.entryMin(kCc, 10, 12), 0.0f);
    EXPECT_EQ(map.entryMax(kCc, 10, 12), 1.0f);
    // No entry: the defaults, and setting a range changes nothing.
    map.setEntryMin(kCc, 7, 12, 0.5f);
    EXPECT_EQ(map.entryMin(kCc, 7, 12), 0.0f);
    EXPECT_EQ(map.entryMax(kCc, 7, 12), 1.0f);
}

TEST(ControlMap, OneControllerDrivesEachOfItsParametersThroughItsOwnRange) {
    ControlMap map(0, "m");
    ParameterSmoother smoother;
    map.assign(kCc, 7, 6);
    map.assign(kCc, 7, 3);
    map.assign(kNrpn, 7, 9);  // same number, other type
    map.setEntryMin(kCc, 7, 3, 1.0f);
    map.setEntryMax(kCc, 7, 3, 0.0f);
    map.setEntryMin(kCc, 7, 6, 0.5f);
    map.setEntryMax(kCc, 7, 6, 0.6f);
    // Done after the ties are made, so that the smoother tracks the tied parameters: targetOf and
    // the checks on active dereference state() without a null check.
    smoother.resetFrom(&map);
    map.applyControlValue(&smoother, kCc, 7, 0.25f);
    // The value is interpolated from min to max: 0.5 + 0.25 * (0.6 - 0.5) = 0.525. Parameter 3 has
    // min above max, which inverts it: 1 + 0.25 * (0 - 1) = 0.75.
    EXPECT_FLOAT_EQ(targetOf(smoother, 6), 0.525f);
    EXPECT_EQ(targetOf(smoother, 3), 0.75f);
    EXPECT_FALSE(smoother.state(9)->active);
    ASSERT_EQ(map.ties().size(), 3u);
    // Ties keep the order they were made in, not the order of parameter numbers, and a search with
    // -1 returns the first of them.
    EXPECT_EQ(map.ties()[0].entry.param, 6);
    EXPECT_EQ(map.ties()[1].entry.param, 3);
    EXPECT_EQ(map.findEntry(kCc, 7, -1)->param, 6);
}

TEST(ControlMap, RemovingOneTieOrAllTiesOfAController) {
    ControlMap map(0, "m");
    for (int param : {1, 2, 3}) map.assign(kCc, 20, param);
    map.assign(kCc, 21, 4);
    map.removeAssignment(kCc, 20, 2);
    EXPECT_EQ(map.controllerOf(2), -1);
    EXPECT_EQ(map.controllerOf(1), 20);
    // With -1 as the parameter, every tie that CC 20 still has goes, here 1 and 3, while parameter
    // 4 on CC 21 stays.
    map.removeAssignment(kCc, 20, -1);
    EXPECT_EQ(map.parameters(), std::vector<int>{4});
    map.unassign(4);
    // Unassigning a parameter that has no tie is allowed and changes nothing.
    map.unassign(4);
    EXPECT_TRUE(map.parameters().empty());
    EXPECT_EQ(map.typeOf(4), kControllerTypeNone);
}

TEST(ControlMap, SixteenRequestsWaitAndTheSeventeenthIsDropped) {
    ControlMap map(0, "m");
    // Request i ties CC i to parameter 100 + i. The first sixteen, up to parameter 115, fill the
    // queue; the newest, for 116, is lost and no older one is overwritten. Processing accepts a
    // null smoother and then only makes the ties.
    for (int i = 0; i < 17; ++i) map.pushAssignmentRequest(kCc, i, 100 + i, 0.0f);
    map.processPendingAssignments(nullptr);
    EXPECT_EQ(map.parameters().size(), 16u);
    EXPECT_EQ(map.controllerOf(115), 15);
    EXPECT_EQ(map.controllerOf(116), -1);
    // Drained: room again.
    map.pushAssignmentRequest(kCc, 16, 116, 0.0f);
    map.processPendingAssignments(nullptr);
    EXPECT_EQ(map.controllerOf(116), 16);
}

TEST(ControlMap, ALearnedTieIsTrackedBeforeTheRequestsValueIsApplied) {
    ControlMap map(0, "m");
    ParameterSmoother smoother;
    map.assign(kCc, 8, 5);
    smoother.resetFrom(&map);
    // Parameter 12 was not tied when the smoother was reset, so processing has to make it tracked
    // before applying 0.75, or that value would be lost. The value goes to the whole controller,
    // so parameter 5, already on CC 8, moves too.
    map.pushAssignmentRequest(kCc, 8, 12, 0.75f);
    map.processPendingAssignments(&smoother);
    EXPECT_EQ(map.controllerOf(12), 8);
    EXPECT_EQ(targetOf(smoother, 12), 0.75f);
    EXPECT_EQ(targetOf(smoother, 5), 0.75f);
}

TEST(ControlMap, ClearedMapsForgetTiesAndLearnTheSameControllerAgain) {
    ControlMap map(4, "m");
    map.assign(kCc, 7, 12);
    map.pushAssignmentRequest(kCc, 9, 13, 0.0f);
    map.clear();
    EXPECT_EQ(map.controllerOf(12), -1);
    EXPECT_EQ(map.getId(), 4);
    EXPECT_EQ(map.getName(), "m");
    map.pushAssignmentRequest(kCc, 7, 12, 0.0f);
    map.processPendingAssignments(nullptr);
    EXPECT_EQ(map.controllerOf(13), 9);  // the request queued before the clear stayed
    EXPECT_EQ(map.controllerOf(12), 7);
}

TEST(ControlMap, CopiesTakeTiesIdNameAndPendingRequests) {
    ControlMap map(3, "a");
    map.assign(kCc, 1, 2);
    map.setEntryMax(kCc, 1, 2, 0.5f);
    map.pushAssignmentRequest(kCc, 4, 5, 0.0f);
    ControlMap copy(map);
    ControlMap assigned(9, "b");
    assigned = map;
    // Self-assignment must leave the ties, the name and the queue intact; the loop below checks
    // that.
    assigned = assigned;
    for (ControlMap* m : {&copy, &assigned}) {
        EXPECT_EQ(m->getId(), 3);
        EXPECT_EQ(m->getName(), "a");
        EXPECT_EQ(m->entryMax(kCc, 1, 2), 0.5f);
        m->processPendingAssignments(nullptr);
        EXPECT_EQ(m->controllerOf(5), 4);
    }
    // The original's request is still its own.
    EXPECT_EQ(map.controllerOf(5), -1);
    map.processPendingAssignments(nullptr);
    EXPECT_EQ(map.controllerOf(5), 4);
}

TEST(ControlMap, AValueIsSkippedWhileAnotherThreadHoldsTheMapLock) {
    ControlMap map(0, "m");
    ParameterSmoother smoother;
    map.assign(kCc, 7, 6);
    smoother.resetFrom(&map);
    std::atomic<bool> held{false}, done{false};
    // The lock is recursive, so this thread could take it again even while holding it. Only a
    // second thread can make it look busy.
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> guard(controlMapLock());
        held = true;
        while (!done) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    // This has to return without waiting: the holder lets go only once done is set below, so a
    // blocking call would hang the test.
    map.applyControlValue(&smoother, kCc, 7, 1.0f);
    EXPECT_FALSE(smoother.state(6)->active);
    done = true;
    // The join guarantees that the lock is free before the same value is sent again, so this time
    // it must arrive.
    holder.join();
    map.applyControlValue(&smoother, kCc, 7, 1.0f);
    EXPECT_TRUE(smoother.state(6)->active);
}

}  // namespace
}  // namespace ostinar
