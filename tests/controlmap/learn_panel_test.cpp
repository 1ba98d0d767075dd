// The learn panel's arithmetic over an instance's control-map state, and
// where its window opens.
#include "controlmap/learn_panel.h"

#include <gtest/gtest.h>

#include "controlmap/control_map_state.h"

namespace ostinar {
namespace {

constexpr int kParam = 12;

// Creates a configuration first, so that there is a current map to hold the ties. The instrument
// is built on the state and so is declared after it; tests change the state directly and read the
// result through the panel.
class LearnPanelTest : public ::testing::Test {
protected:
    void SetUp() override { state.createConfiguration("Live"); }

    ControlMapState state;
    StateLearnInstrument instrument{state};
};

TEST_F(LearnPanelTest, ShowsAnUntiedParameterAsUnassignedWithThePendingRange) {
    // The selected parameter is the one setLearnMin and setLearnMax act on. While it is untied
    // they set the pending range; once it is tied they set the tie's.
    state.selectLearnParameter(kParam);
    state.setLearnMax(0.75f);
    LearnPanel panel(instrument, kParam);
    EXPECT_EQ(panel.mode(), LearnPanel::Mode::Unassigned);
    EXPECT_EQ(panel.controls().status, "UNASSIGNED");
    EXPECT_FALSE(panel.controls().assignedStyle);
    EXPECT_EQ(panel.controller(), -1);
    // Shown as a CC without a tie: the CC choice alone is enabled, and the
    // sliders show the pending range.
    EXPECT_EQ(panel.type(), kControllerTypeCc);
    EXPECT_TRUE(panel.controls().ccEnabled);
    EXPECT_FALSE(panel.controls().msbEnabled);
    EXPECT_EQ(panel.controls().ccIndex, 0);
    EXPECT_EQ(panel.controls().maxSlider, 0.75f);
    // An NRPN is stored as 128 + MSB * 128 + LSB. This one is 517: less 128 that leaves 389, which
    // is MSB 3 and LSB 5.
    state.assign(kControllerTypeNrpn, 128 + 3 * 128 + 5, kParam);
    state.setLearnMin(0.25f);
    // The tie was made behind the panel's back; idle reads the state again and refreshes the
    // controls.
    panel.idle();
    EXPECT_EQ(panel.controls().status, "ASSIGNED");
    EXPECT_EQ(panel.controls().msbIndex, 3);
    EXPECT_EQ(panel.controls().lsbIndex, 5);
    EXPECT_EQ(panel.controls().nrpnToggle, 1);
    EXPECT_FALSE(panel.controls().ccEnabled);
    EXPECT_TRUE(panel.controls().msbEnabled);
    EXPECT_EQ(panel.controls().minSlider, 0.25f);
    EXPECT_EQ(panel.controls().maxSlider, 1.0f) << "the tie's own range, not the pending one";
}

TEST_F(LearnPanelTest, ChoicesAndTheNrpnToggleRetieTheParameter) {
    struct Step {
        const char* what;
        int choice;  // -1: the NRPN toggle
        int index;
        int type, controller;
    };
    // The steps build on each other, so their order matters. MSB 2 over CC 5 keeps 5 as the LSB:
    // NRPN 2 * 128 + 5 = 261, stored as 261 + 128 = 389. An MSB of 129 is cut to its low seven
    // bits, which gives 1. The toggle changes only the type, so 263 stays as it is even though a
    // CC choice stops at 119.
    const Step steps[] = {
        {"CC 5", 0, 5, kControllerTypeCc, 5},
        {"CC clamps to 119", 0, 125, kControllerTypeCc, 119},
        {"back to CC 5", 0, 5, kControllerTypeCc, 5},
        {"MSB 2 over CC 5 is NRPN 261", 1, 2, kControllerTypeNrpn, 389},
        {"LSB 7 keeps MSB 2", 2, 7, kControllerTypeNrpn, 128 + 256 + 7},
        {"MSB keeps only seven bits", 1, 128 + 1, kControllerTypeNrpn, 128 + 128 + 7},
        {"toggle to CC keeps the number", -1, 0, kControllerTypeCc, 128 + 128 + 7},
        {"toggle back to NRPN", -1, 0, kControllerTypeNrpn, 128 + 128 + 7},
    };
    LearnPanel panel(instrument, kParam);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.choice < 0) {
            panel.nrpnToggleClicked();
        } else {
            panel.choiceChanged(static_cast<LearnPanel::Choice>(s.choice), s.index);
        }
        EXPECT_EQ(state.typeOf(kParam), s.type);
        EXPECT_EQ(state.controllerOf(kParam), s.controller);
        EXPECT_EQ(panel.mode(), LearnPanel::Mode::Assigned);
        EXPECT_EQ(panel.controls().nrpnToggle, s.type == kControllerTypeNrpn ? 1 : 0);
    }
}

// An untied parameter shows as a CC, so the toggle leads to NRPN. Its controller of -1 becomes 0,
// which is below the offset of 128, and both indexes must still show 0 rather than go negative.
TEST_F(LearnPanelTest, TheToggleOnAnUntiedParameterTiesNrpnZero) {
    LearnPanel panel(instrument, kParam);
    panel.nrpnToggleClicked();
    EXPECT_EQ(state.typeOf(kParam), kControllerTypeNrpn);
    EXPECT_EQ(state.controllerOf(kParam), 0);
    EXPECT_EQ(panel.controls().msbIndex, 0);
    EXPECT_EQ(panel.controls().lsbIndex, 0);
}

TEST_F(LearnPanelTest, TheLearnButtonUntiesAndStopLearningLetsTheParameterGo) {
    state.assign(kControllerTypeCc, 7, kParam);
    // Selects the parameter and also turns learn mode on, which stopLearning needs in order to
    // act.
    instrument.beginLearn(kParam);
    LearnPanel panel(instrument, kParam);
    EXPECT_EQ(panel.controls().ccIndex, 7);
    // The press already removes the tie; the release only puts the button's own value back to 0.
    panel.learnButtonPressed();
    EXPECT_EQ(state.controllerOf(kParam), -1);
    EXPECT_EQ(panel.controls().status, "UNASSIGNED");
    EXPECT_EQ(panel.controls().learnButton, 1);
    panel.learnButtonReleased();
    EXPECT_EQ(panel.controls().learnButton, 0);
    panel.stopLearning();
    // The parameter is let go in both the panel and the state, each of which then reads -1.
    EXPECT_EQ(panel.parameter(), -1);
    EXPECT_EQ(state.learnParameter(), -1);
    EXPECT_TRUE(state.learnMode()) << "learn mode stays on";
    state.setLearnMode(false);
    LearnPanel idle(instrument, 4);
    idle.stopLearning();
    EXPECT_EQ(idle.parameter(), 4) << "not learning: nothing to stop";
}

// The side is chosen for each axis on its own. The absolute position only decides which side; the
// resulting place is in the same coordinates as the widget's first two numbers.
TEST(LearnWindowPlace, OpensBesideTheWidgetAwayFromTheFarEdges) {
    struct Case {
        LearnWidgetBounds widget;
        LearnWindowPlace place;
    };
    const int w = LearnPanel::kWidth + 8, h = LearnPanel::kHeight + 20;
    // The normal place is the widget's lower right corner: 10 + 30 = 40 and 20 + 40 = 60. An
    // absolute x of 500 still opens to the right and 501 to the left, at 10 - w; an absolute y of
    // 160 still opens below and 161 above, at 20 - h. The last case flips both.
    const Case cases[] = {
        {{10, 20, 30, 40, 100, 100}, {40, 60}},         {{10, 20, 30, 40, 500, 160}, {40, 60}},
        {{10, 20, 30, 40, 600, 100}, {10 - w, 60}},     {{10, 20, 30, 40, 100, 161}, {40, 20 - h}},
        {{10, 20, 30, 40, 501, 400}, {10 - w, 20 - h}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(learnWindowPlaceNear(c.widget, w, h), c.place) << c.widget.absoluteX;
}

}  // namespace
}  // namespace ostinar
