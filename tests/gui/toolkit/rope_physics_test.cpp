// Rope physics and the cable view: the hanging shape at rest, iterations by
// wall time, the pointer's push, robustness over long random runs, the view's
// rope list, selection, filter and depth order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "gui/toolkit/cable_set_view.h"
#include "gui/toolkit/rope.h"
#include "platform/widgetkit/draw_context.h"

namespace ostinar {
namespace {

constexpr int kMiddle = 19;

// Steps the rope once per `stepMs` for `count` steps after `start`.
int64_t run(Rope& rope, int64_t start, int64_t stepMs, int count) {
    int64_t t = start;
    for (int i = 0; i < count; ++i) rope.step(t += stepMs);
    return t;
}

bool sameNodes(const Rope& a, const Rope& b) {
    for (int i = 0; i < Rope::kNodes; ++i)
        if (a.node(i).x != b.node(i).x || a.node(i).y != b.node(i).y) return false;
    return true;
}

TEST(RopePhysics, RopeBetweenJacksAtOneHeightRestsInTheParabolaOfItsTension) {
    struct Case {
        double tension;
        double middleSag;
    };
    const Case cases[] = {{10.0, 19.0}, {2.5, 76.0}, {20.0, 9.5}};
    for (const Case& c : cases) {
        for (int distance : {120, 390}) {
            SCOPED_TRACE(testing::Message() << c.tension << " over " << distance);
            CablePhysics physics;
            physics.setTension(c.tension);
            Rope rope(100, 200, 100 + distance, 200, &physics, nullptr);
            rope.step(0);
            // 1000 iterations: ten seconds in steps of one second (100 each).
            run(rope, 0, 1000, 10);
            EXPECT_NEAR(rope.node(kMiddle).y - 200.0, c.middleSag, 0.05);
            const double perNode = physics.gravity * physics.nodeMass / c.tension / 2.0;
            for (int i : {1, 5, 10, 30, 38})
                EXPECT_NEAR(rope.node(i).y - 200.0, perNode * i * (39 - i), 0.05) << i;
            for (int i = 0; i < Rope::kNodes; ++i) {
                EXPECT_LT(std::hypot(rope.node(i).velocityX, rope.node(i).velocityY), 0.01)
                    << "at rest, node " << i;
            }
            EXPECT_EQ(rope.node(0).y, 200.0);
            EXPECT_EQ(rope.node(39).x, 100.0 + distance);
        }
    }
}

TEST(RopePhysics, RopesRestingOnHalfPixelsAskForNoRedraw) {
    CableSetView view;
    COffscreenContext canvas(nullptr, 1016, 1360);
    // At tension 10 node 30 rests 0.05 * 30 * 9 = 13.5 pixels down.
    view.makeCable(100, 200, 490, 200, nullptr)->setColour(1);
    view.makeCable(100, 700, 900, 700, nullptr)->setColour(2);
    int64_t now = run(*view.cable(0), 0, 1000, 20);
    run(*view.cable(1), 0, 1000, 20);
    view.draw(&canvas, 500, 300, 0.001, CableSetView::kFullArea);
    for (int i = 0; i < 300; ++i) {
        view.step(now += 34);
        ASSERT_FALSE(view.needsRedraw()) << "idle " << i;
    }
    EXPECT_EQ(view.dirtyRect(), CRect(-1, -1, -1, -1));
    view.pushAll(1, 0);
    EXPECT_TRUE(view.needsRedraw()) << "a push of a pixel is a move";
}

TEST(RopePhysics, IterationsFollowWallTimeWithAtLeastOneAndAtMostAHundred) {
    CablePhysics physics;
    struct Case {
        int64_t gapMs;
        int iterations;
    };
    const Case cases[] = {{2000, 100}, {1000, 100}, {3, 1}, {0, 1}, {-500, 1}, {10, 1}, {39, 3}, {250, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gapMs);
        Rope once(0, 300, 400, 300, &physics, nullptr);
        Rope byTens(0, 300, 400, 300, &physics, nullptr);
        once.step(5000);
        byTens.step(5000);
        once.step(5000 + c.gapMs);
        run(byTens, 5000, 10, c.iterations);
        EXPECT_TRUE(sameNodes(once, byTens));
        byTens.step(5000 + c.iterations * 10 + 10);
        EXPECT_FALSE(sameNodes(once, byTens)) << "one iteration more moves it";
    }
}

TEST(RopePhysics, ElapsedTimeDoesNotWrapAroundThirtyTwoBits) {
    CablePhysics physics;
    Rope wide(0, 300, 400, 300, &physics, nullptr);
    Rope reference(0, 300, 400, 300, &physics, nullptr);
    const int64_t start = (int64_t{1} << 31) - 1000;
    wide.step(start);
    reference.step(start);
    wide.step(start + 2000);
    run(reference, start, 10, 100);
    EXPECT_TRUE(sameNodes(wide, reference));
}

TEST(RopePhysics, PointerPushesTheRopeAwayOnlyWithNewtonOnAndWhenNotDragged) {
    struct Case {
        bool newton;
        bool dragging;
        bool pushed;
    };
    const Case cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.newton << c.dragging);
        CablePhysics physics;
        physics.setProjection(500, 300, 0.001);
        Rope still(100, 200, 490, 200, &physics, nullptr);
        Rope rope(100, 200, 490, 200, &physics, nullptr);
        still.step(0);
        rope.step(0);
        run(still, 0, 1000, 10);
        physics.setNewtonMode(c.newton);
        rope.setDragging(c.dragging);
        // Just below the middle of the rope as it hangs.
        physics.setMouse(295, 230);
        run(rope, 0, 1000, 10);
        const double lift = still.node(kMiddle).y - rope.node(kMiddle).y;
        if (c.pushed) {
            EXPECT_GT(lift, 3.0) << "pushed up, away from the pointer below";
        } else {
            EXPECT_NEAR(lift, 0.0, 1e-9);
        }
    }
}

TEST(RopePhysics, TensionsThatAreNotFiniteOrPositiveNeverReachThePhysics) {
    CablePhysics physics;
    for (double t : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        physics.setTension(t);
        EXPECT_EQ(physics.getTension(), CablePhysics::kDefaultTension) << t;
    }
    physics.setTension(2.5);
    EXPECT_EQ(physics.getTension(), 2.5);
    physics.setTension(1.0e9);
    EXPECT_LE(physics.getTension(), CablePhysics::kMaxTension);
}

TEST(RopePhysics, RandomPushesPointerMovesStallsAndTensionsKeepEveryNodeFiniteAndBounded) {
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<int> pixel(-200, 1300);
    // The cable panel's pushes: up to four pixels right or down, and left or
    // up as far as a jump over the whole patch panel gives.
    std::uniform_int_distribution<int> push(-260, 4);
    const double tensions[] = {2.5,    10.0, 20.0, 1.0e6,
                               1.0e-9, 0.0,  -1.0, std::numeric_limits<double>::quiet_NaN()};
    CableSetView view;
    view.getPhysics().setProjection(500, 300, 0.001);
    for (int i = 0; i < 6; ++i)
        view.makeCable(50 + 150 * i, 100 + 40 * i, 900 - 120 * i, 700 - 60 * i, nullptr);
    int64_t now = 0;
    for (int stepIndex = 0; stepIndex < 100000; ++stepIndex) {
        switch (pick(random)) {
            case 0:
                view.pushAll(push(random), push(random));
                break;
            case 1:
                view.setMouse(pixel(random), pixel(random));
                break;
            case 2:
                now += 5000;  // a stall: the next step catches up
                break;
            case 3:
                view.setTension(tensions[static_cast<std::size_t>(stepIndex) % std::size(tensions)]);
                break;
            case 4:
                view.setNewtonMode(stepIndex % 2 == 0);
                break;
            default:
                break;
        }
        now += 1 + stepIndex % 40;
        view.step(now);
    }
    for (int r = 0; r < view.cableCount(); ++r) {
        for (int i = 0; i < Rope::kNodes; ++i) {
            const RopeNode& n = view.cable(r)->node(i);
            ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y)) << r << " " << i;
            EXPECT_LT(std::fabs(n.x), 3000.0);
            EXPECT_LT(std::fabs(n.y), 3000.0);
        }
    }
}

TEST(CableSetView, MakeCableReusesARopeEitherWayRoundAndRefusesPastItsLimit) {
    CableSetView view;
    Rope* first = view.makeCable(10, 20, 300, 40, nullptr);
    EXPECT_EQ(view.makeCable(300, 40, 10, 20, nullptr), first);
    EXPECT_EQ(view.makeCable(10, 20, 300, 40, nullptr), first);
    EXPECT_NE(view.makeCable(10, 20, 300, 41, nullptr), first);
    while (view.cableCount() < CableSetView::kMaxCables)
        view.makeCable(view.cableCount(), 0, 500, 500, nullptr);
    EXPECT_EQ(view.makeCable(999, 999, 0, 0, nullptr), nullptr);
    EXPECT_EQ(view.cableCount(), CableSetView::kMaxCables);
    EXPECT_EQ(view.makeCable(300, 40, 10, 20, nullptr), first) << "an existing rope is still found";
}

TEST(CableSetView, RebuildDropsUnusedRopesAndTheSelectionWithThem) {
    CableSetView view;
    Rope* a = view.makeCable(10, 20, 300, 40, nullptr);
    Rope* b = view.makeCable(50, 20, 300, 400, nullptr);
    Rope* c = view.makeCable(90, 20, 600, 400, nullptr);
    view.select(b);
    view.draw(nullptr, 500, 300, 0.001, CRect());
    view.beginRebuild();
    EXPECT_EQ(view.makeCable(10, 20, 300, 40, nullptr), a);
    EXPECT_EQ(view.makeCable(90, 20, 600, 400, nullptr), c);
    view.endRebuild();
    ASSERT_EQ(view.cableCount(), 2);
    EXPECT_EQ(view.cable(0), a);
    EXPECT_EQ(view.cable(1), c);
    EXPECT_EQ(view.getFilter().getSelected(), nullptr);
    EXPECT_TRUE(view.needsRedraw());
    EXPECT_EQ(view.dirtyRect(), CableSetView::kFullArea);
}

TEST(CableSetView, FilterHidesByColourSoloAndShowAll) {
    CableSetView view;
    Rope* red = view.makeCable(0, 0, 100, 0, nullptr);
    Rope* white = view.makeCable(0, 50, 100, 50, nullptr);
    Rope* unset = view.makeCable(0, 90, 100, 90, nullptr);
    red->setColour(1);
    white->setColour(5);
    CableFilter& filter = view.getFilter();
    EXPECT_FALSE(filter.isHidden(red));
    EXPECT_TRUE(filter.isHidden(unset)) << "colour 0 is hidden unless show-all";
    filter.hideColours(CableFilter::colourBit(1));
    EXPECT_TRUE(filter.isHidden(red));
    EXPECT_FALSE(filter.isHidden(white));
    filter.setShowAll(true);
    EXPECT_FALSE(filter.isHidden(red));
    EXPECT_FALSE(filter.isHidden(unset));
    EXPECT_EQ(filter.getHiddenMask(), 1u);
    filter.setSoloSelected(true);
    EXPECT_TRUE(filter.isHidden(white)) << "solo with no selection hides all, show-all included";
    view.select(white);
    EXPECT_FALSE(filter.isHidden(white));
    EXPECT_TRUE(filter.isHidden(red));
    EXPECT_EQ(view.dirtyRect(), CableSetView::kFullArea);
}

TEST(CableSetView, RopesCrossingWithTheirMiddlesEachDrawAboveTheOther) {
    CableSetView view;
    view.getFilter().setShowAll(true);
    // Only the segments from node 16 to node 24 of each rope meet.
    Rope* a = view.makeCable(100, 300, 490, 300, nullptr);
    Rope* b = view.makeCable(295, 100, 295, 490, nullptr);
    view.draw(nullptr, 500, 300, 0.001, CRect());
    // Not drawn on a canvas: the points come from markDrawn through a hidden filter.
    view.getFilter().setShowAll(false);
    view.getFilter().setSoloSelected(true);
    view.draw(nullptr, 500, 300, 0.001, CRect());
    EXPECT_TRUE(a->drawsAbove(*b));
    EXPECT_TRUE(b->drawsAbove(*a));
    // Apart, the one with the longer span per segment lies above.
    Rope* shortRope = view.makeCable(800, 1000, 850, 1000, nullptr);
    Rope* longRope = view.makeCable(0, 1300, 300, 1300, nullptr);
    view.draw(nullptr, 500, 300, 0.001, CRect());
    EXPECT_TRUE(longRope->drawsAbove(*shortRope));
    EXPECT_FALSE(shortRope->drawsAbove(*longRope));
}

TEST(CableSetView, PushMovesInnerNodesByThreeQuartersToAllOfIt) {
    CablePhysics physics;
    Rope rope(0, 0, 390, 0, &physics, nullptr);
    rope.push(4, -4);
    EXPECT_EQ(rope.node(0).x, 0.0);
    EXPECT_EQ(rope.node(39).x, 390.0);
    for (int i = 1; i < Rope::kNodes - 1; ++i) {
        const double moved = rope.node(i).x - i * 10.0;
        EXPECT_GE(moved, 4 * 0.76) << i;
        EXPECT_LE(moved, 4.0) << i;
        EXPECT_NEAR(rope.node(i).y, -moved, 1e-12);
    }
}

}  // namespace
}  // namespace ostinar
