/*
 * Checks how parameter values glide to their targets one tick at a time. A parameter has to be
 * tracked, through add() or a map given to resetFrom(), before setTarget() has an effect; tick()
 * then moves the active ones by one smoothStep() and sends the results to the handler.
 * RecordingHandler logs what is sent and also supplies the present value from which a first glide
 * starts. The last test drives the smoother through a control map and counts allocations.
 */
#include "controlmap/parameter_smoother.h"

#include <gtest/gtest.h>

#include "controlmap/control_map.h"
#include "controlmap/recording_handler.h"
#include "plugin/params/constants.h"
#include "support/counting_allocator.h"

namespace ostinar {
namespace {

using test::RecordingHandler;

TEST(ParameterSmoother, GlidesFromZeroToOneAndSnapsOnTick939) {
    ParameterSmoother smoother;
    RecordingHandler handler;
    smoother.add(6);
    smoother.setTarget(6, 1.0f);
    int ticks = 0;
    // The limit of 5000 ends the loop if the glide does not settle, so the test fails on the count
    // below instead of hanging.
    while (smoother.state(6)->active && ticks < 5000) {
        smoother.tick(&handler);
        ++ticks;
    }
    ASSERT_EQ(handler.sent.size(), 939u);
    // The distance is 1 on the first tick, so the first value sent is the fast coefficient itself.
    EXPECT_NEAR(handler.sent.front().second, 0.0224206f, 1e-7f);
    EXPECT_EQ(handler.sent.back().second, 1.0f);
    // Index 937 is tick 938, the last one before the snap to the exact target.
    EXPECT_LT(handler.sent[937].second, 1.0f);
    for (std::size_t i = 1; i < handler.sent.size(); ++i)
        EXPECT_GT(handler.sent[i].second, handler.sent[i - 1].second) << i;
    // Idle now: a further tick sends nothing.
    smoother.tick(&handler);
    EXPECT_EQ(handler.sent.size(), 939u);
}

TEST(ParameterSmoother, StepIsFastAboveADistanceOfAOnetwentiethAndSlowAtOrBelowIt) {
    struct Case {
        float target, current, coefficient;
    };
    // The size of the distance decides, not its sign or the target: 0.05 is slow in both
    // directions, and 0.49 to 0.5 is slow because only 0.01 is left.
    for (const Case& c :
         {Case{0.05f, 0.0f, smoothingSlowCoefficient}, Case{0.0f, 0.05f, smoothingSlowCoefficient},
          Case{0.0500001f, 0.0f, smoothingFastCoefficient}, Case{-1.0f, 0.0f, smoothingFastCoefficient},
          Case{0.5f, 0.49f, smoothingSlowCoefficient}}) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(smoothStep(c.target, c.current), c.current + c.coefficient * (c.target - c.current));
    }
}

TEST(ParameterSmoother, ANewParameterGlidesFromItsPresentValue) {
    ParameterSmoother smoother;
    RecordingHandler handler;
    handler.present[0] = 0.8f;
    smoother.add(0);
    smoother.setTarget(0, 1.0f);
    smoother.tick(&handler);
    ASSERT_EQ(handler.sent.size(), 1u);
    EXPECT_EQ(handler.sent[0].second, smoothStep(1.0f, 0.8f));
    // Later glides go on from where the smoother is, whatever the parameter reads.
    handler.present[0] = 0.0f;
    smoother.setTarget(0, 0.9f);
    smoother.tick(&handler);
    EXPECT_EQ(handler.sent[1].second, smoothStep(0.9f, handler.sent[0].second));
}

TEST(ParameterSmoother, UntrackedTargetsAreIgnoredAndTicksGoInIdOrder) {
    ParameterSmoother smoother;
    RecordingHandler handler;
    for (ParameterId id : {30, 4, 17}) smoother.add(id);
    smoother.add(4);  // tracked already: left alone
    EXPECT_EQ(smoother.size(), 3u);
    // No parameter 99 is tracked, so this must neither add it nor lead to a fourth send below.
    smoother.setTarget(99, 1.0f);
    for (ParameterId id : {30, 17, 4}) smoother.setTarget(id, 0.5f);
    smoother.tick(&handler);
    ASSERT_EQ(handler.sent.size(), 3u);
    EXPECT_EQ(handler.sent[0].first, 4);
    EXPECT_EQ(handler.sent[1].first, 17);
    EXPECT_EQ(handler.sent[2].first, 30);
    smoother.remove(17);
    smoother.tick(&handler);
    // Three sends from the first tick and two from this one, for 4 and 30.
    EXPECT_EQ(handler.sent.size(), 5u);
    EXPECT_FALSE(smoother.isTracked(17));
}

TEST(ParameterSmoother, ResetFromAMapTracksItsParametersAndANullMapKeepsEverything) {
    ParameterSmoother smoother;
    RecordingHandler handler;
    smoother.add(1);
    smoother.setTarget(1, 1.0f);
    smoother.tick(&handler);
    // A copy, because state() points at the smoother's own record, which the reset below could
    // change.
    const SmoothedValue before = *smoother.state(1);
    smoother.resetFrom(nullptr);
    ASSERT_TRUE(smoother.isTracked(1));
    EXPECT_EQ(smoother.state(1)->current, before.current);
    EXPECT_TRUE(smoother.state(1)->active);

    ControlMap map(0, "m");
    map.assign(kControllerTypeCc, 7, 6);
    map.assign(kControllerTypeNrpn, 130, 2);
    smoother.resetFrom(&map);
    EXPECT_FALSE(smoother.isTracked(1));
    EXPECT_TRUE(smoother.isTracked(2));
    EXPECT_TRUE(smoother.isTracked(6));
    EXPECT_FALSE(smoother.state(6)->active);
}

TEST(ParameterSmoother, ValuesAndTicksAllocateNothing) {
    ControlMap map(0, "m");
    ParameterSmoother smoother;
    // The ids wrap around 120 controllers, so one controller moves several parameters: controller
    // 0 has 0, 120, 240 and 360.
    for (int id = 0; id < 400; ++id) map.assign(kControllerTypeCc, id % 120, id);
    smoother.resetFrom(&map);
    RecordingHandler handler;
    // Room for all sends, at most 50 ticks * 400 parameters = 20000, so the log does not grow
    // while allocations are counted.
    handler.sent.reserve(100000);
    // Gives each id its table entry now; storing a sent value later then overwrites it and needs
    // no new map node.
    for (int id = 0; id < 400; ++id) handler.present[id] = 0.0f;
    test::ArmedCount count;
    for (int i = 0; i < 50; ++i) {
        map.applyControlValue(&smoother, kControllerTypeCc, i % 120, 0.5f);
        smoother.tick(&handler);
    }
    EXPECT_EQ(test::allocation_count::count, 0);
    EXPECT_FALSE(handler.sent.empty());
}

}  // namespace
}  // namespace ostinar
