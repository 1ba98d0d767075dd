// Incremental drawing: what a dirty pass repaints, what it reports, and
// that a sibling lying over a repainted one comes back on top.
#include <gtest/gtest.h>

#include "tests/gui/toolkit/toolkit_fixture.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar {
namespace {

using test::ColourPanel;
using test::pixelAt;
using test::Probe;

// Runs dirty passes over a small panel tree and checks three things: which probes were drawn,
// which areas were reported and which colours ended up on the canvas. The canvas is kept between
// passes, so a pixel shows whatever the last drawing there left behind. Draw counts start at one
// because the fixture's set-up already ran the first pass.
constexpr CColor kGrey{90, 90, 90, 255};
constexpr CColor kRed{200, 0, 0, 255};
constexpr CColor kBlue{0, 0, 200, 255};

// The lower and upper probes overlap from (40, 40) to (60, 60), and the one called aside touches
// neither. The three together cover the cases of a changed probe, a sibling above it and one that
// must be left alone.
struct DirtyPass : ::testing::Test {
    void SetUp() override {
        root = std::make_unique<ColourPanel>(nullptr, nullptr, CRect(0, 0, 120, 100), kGrey);
        lower = root->add(std::make_unique<Probe>("lower", CRect(10, 10, 60, 60), kRed));
        upper = root->add(std::make_unique<Probe>("upper", CRect(40, 40, 90, 90), kBlue));
        aside = root->add(std::make_unique<Probe>("aside", CRect(100, 0, 120, 10), kRed));
        pass();  // the first pass paints everything
    }
    DirtyRegion passAreas() {
        DirtyRegion dirty;
        root->drawDirty(&canvas, 0, 0, dirty);
        // Clears the clip so that none left from this pass can cut off the drawing of the next
        // one.
        canvas.resetClipRect();
        return dirty;
    }
    // Everything the pass drew, as one rectangle.
    CRect pass() {
        const DirtyRegion dirty = passAreas();
        return dirty.isEmpty() ? kNoRect : dirty.bounds();
    }
    COffscreenContext canvas{nullptr, 120, 100};
    std::unique_ptr<ColourPanel> root;
    Probe* lower = nullptr;
    Probe* upper = nullptr;
    Probe* aside = nullptr;
};

TEST_F(DirtyPass, FirstPassPaintsTheWholePanel) {
    EXPECT_EQ(lower->draws, 1);
    EXPECT_EQ(upper->draws, 1);
    EXPECT_EQ(pixelAt(canvas.getImage(), 5, 5), kGrey);
    EXPECT_EQ(pixelAt(canvas.getImage(), 45, 45), kBlue);
    EXPECT_TRUE(root->isClean());
}

TEST_F(DirtyPass, CleanTreeDrawsNothingAndReportsNoRectangle) {
    EXPECT_EQ(pass(), kNoRect);
    // The three draws are the ones from the set-up, one for each probe.
    EXPECT_EQ(lower->draws + upper->draws + aside->draws, 3);
}

TEST_F(DirtyPass, OverlappingLaterSiblingIsRedrawnOnTopOfTheChangedOne) {
    lower->invalidate();
    const CRect dirty = pass();
    EXPECT_EQ(lower->draws, 2);
    EXPECT_EQ(upper->draws, 2) << "clean, but lying over what was repainted";
    EXPECT_EQ(aside->draws, 1) << "far away: left alone";
    // The area joins the changed rectangle with the sibling redrawn over it: (10, 10, 60, 60) and
    // (40, 40, 90, 90) give (10, 10, 90, 90).
    EXPECT_EQ(dirty, CRect(10, 10, 90, 90));
    EXPECT_EQ(pixelAt(canvas.getImage(), 45, 45), kBlue);
    EXPECT_EQ(root->backgroundPaints, 1) << "no background repaint for a widget change";
}

TEST_F(DirtyPass, ChangesFarApartAreReportedAsSeparateAreas) {
    lower->invalidate();
    aside->invalidate();
    const DirtyRegion areas = passAreas();
    // Merged into one, the areas would span (10, 0) to (120, 90) and take in much that did not
    // change.
    ASSERT_EQ(areas.size(), 2);
    EXPECT_EQ(*areas.begin(), CRect(10, 10, 90, 90)) << "the change and the sibling it brought back";
    EXPECT_EQ(*(areas.begin() + 1), CRect(100, 0, 120, 10));
    EXPECT_EQ(upper->draws, 2);
}

TEST_F(DirtyPass, EdgesThatOnlyTouchCountAsOverlap) {
    // It shares nothing with the upper probe but the corner point (90, 90).
    auto* touching = root->add(std::make_unique<Probe>("touch", CRect(90, 90, 100, 100), kRed));
    pass();
    upper->invalidate();
    pass();
    EXPECT_EQ(touching->draws, 2);
}

TEST_F(DirtyPass, RemovedChildAreaIsRepaintedAtTheNextPassOnly) {
    // Holding the removed probe keeps it alive through the passes, so the repaint follows from the
    // removal and not from its destruction.
    auto gone = root->removeChild(upper);
    EXPECT_TRUE(root->isClean()) << "removal alone does not dirty the panel";
    const CRect dirty = pass();
    EXPECT_EQ(dirty, CRect(40, 40, 90, 90));
    EXPECT_EQ(pixelAt(canvas.getImage(), 80, 80), kGrey);
    EXPECT_EQ(pixelAt(canvas.getImage(), 45, 45), kRed) << "what lay beneath shows again";
    // The pending area is used up by one pass; kept any longer, it would be repainted again and
    // again.
    EXPECT_EQ(pass(), kNoRect);
}

TEST_F(DirtyPass, TwoRemovalsBeforeAPassAreBothRepainted) {
    auto a = root->removeChild(upper);
    // The second removal must add to the pending area, not replace it, or the first probe's pixels
    // would stay on the canvas.
    auto b = root->removeChild(aside);
    pass();
    EXPECT_EQ(pixelAt(canvas.getImage(), 80, 80), kGrey);
    EXPECT_EQ(pixelAt(canvas.getImage(), 110, 5), kGrey);
}

TEST_F(DirtyPass, RepaintedAreaOfANestedPanelBringsBackSiblingsAboveIt) {
    auto* inner = root->add(std::make_unique<ColourPanel>(nullptr, nullptr, CRect(0, 0, 50, 50), kGrey));
    auto* covering = root->add(std::make_unique<Probe>("cover", CRect(20, 20, 30, 30), kBlue));
    auto* child = inner->add(std::make_unique<Probe>("inner", CRect(0, 0, 40, 40), kRed));
    pass();
    // The change happens one level down. The area repainted by the inner panel runs under the
    // covering probe, so the root has to learn of it and draw that probe again, or (25, 25) would
    // lose its blue.
    auto gone = inner->removeChild(child);
    pass();
    EXPECT_EQ(pixelAt(canvas.getImage(), 25, 25), kBlue);
    EXPECT_EQ(covering->draws, 2);
}

TEST_F(DirtyPass, UnhandledPressRedrawsTheWholePanel) {
    // This point is outside all three probes, so nobody takes the press and the panel itself
    // becomes dirty, background included.
    root->mouseDown(5, 95, kLButton);
    EXPECT_EQ(pass(), CRect(0, 0, 120, 100));
    EXPECT_EQ(root->backgroundPaints, 2);
}

}  // namespace
}  // namespace ostinar
