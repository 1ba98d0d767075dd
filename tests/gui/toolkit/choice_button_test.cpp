// Choices (the menu filled from the style, a choice sent as the entry's
// value, parameter values shown, a late menu result) and buttons (pressed
// state, strip frames, name popups on hover and their place).
#include <gtest/gtest.h>

#include "gui/toolkit/a_button.h"
#include "gui/toolkit/a_choice.h"
#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/a_window.h"
#include "gui/toolkit/choice_style.h"
#include "gui/toolkit/styles.h"
#include "platform/widgetkit/events.h"
#include "platform/widgetkit/frame.h"
#include "platform/widgetkit/option_menu.h"
#include "tests/gui/toolkit/widget_fixture.h"

namespace ostinar {
namespace {

// Drives AChoice and AButton with direct calls and checks what they send, show and leave behind.
// In the choice tests a press puts the choice's menu on the frame, and a result reported by that
// menu comes back as an index, which reaches the fake instrument as the entry's value or a
// listener as the index itself. The button tests call the mouse methods, then read the listener's
// log, the frame offset or the name popup held by the root. Popup timing runs on a clock that the
// tests step by hand.
constexpr int kId = 60;

// Two layers stand on each other here: the platform frame holds the toolkit frame, which holds the
// root panel. The entry values 10, 20 and 30 differ from the indices 0, 1 and 2, so a test can
// tell a value sent from an index sent.
struct ChoiceFixture : test::WidgetFixture {
    ChoiceFixture() {
        style.addItem("Ten", 10);
        // The leading "-G" makes this entry a heading; the menu shows the title without it.
        style.addItem("-GHeading", 20);
        style.addItem("Thirty", 30);
        cframe = new CFrame(CRect(0, 0, 400, 300), nullptr, nullptr);
        frame = new AFrame(CRect(0, 0, 400, 300), nullptr, 0, CPoint(), cframe, &instrument, &gui);
        auto panel = std::make_unique<APanel>(&instrument, &gui);
        panel->setBounds(0, 0, 400, 300);
        // The raw pointer is taken before the move below, because the panel belongs to the toolkit
        // frame from then on.
        framed = panel.get();
        frame->setRootPanel(std::move(panel));
        cframe->addView(frame);
    }
    ~ChoiceFixture() override { cframe->forget(); }

    struct Listener : AChoiceListener {
        void choiceChanged(AChoice*, int index) override { chosen.push_back(index); }
        std::vector<int> chosen;
    } listener;
    ChoiceStyle style{nullptr, 11, kNormalFace, kBlackCColor, kWhiteCColor};
    CFrame* cframe;
    AFrame* frame;
    APanel* framed;
};

TEST_F(ChoiceFixture, MenuListsEveryEntryWithHeadingsDisabledAndUnmarked) {
    AChoice choice(&style, &listener);
    COptionMenu* menu = choice.getMenu();
    ASSERT_EQ(menu->getNbEntries(), 3);
    EXPECT_EQ(menu->getEntry(1)->getTitle(), "Heading");
    EXPECT_FALSE(menu->getEntry(1)->isEnabled());
    EXPECT_TRUE(menu->getEntry(0)->isEnabled());
    EXPECT_EQ(menu->getNbItemsPerColumn(), 24);
}

TEST_F(ChoiceFixture, ChoosingAnEntrySendsItsValueAndTellsTheListener) {
    AChoice* choice = framed->add(std::make_unique<AChoice>(&style, &instrument, kId));
    choice->setBounds(40, 50, 80, 16);
    choice->mouseDown(3, 3, kLButton);
    ASSERT_EQ(frame->getOptionMenu(), choice->getMenu());
    // The rectangle has the choice's top left corner twice, (40, 50), so its width and height are
    // both zero.
    EXPECT_EQ(choice->getMenu()->getViewSize(), CRect(40, 50, 40, 50)) << "at the choice, no size";
    // Reporting a choice directly stands in for the user picking an entry, so no real popup has to
    // open. Index 2 is "Thirty", whose value 30 must arrive at the instrument.
    choice->getMenu()->reportChoice(choice->getMenu(), 2);
    EXPECT_EQ(instrument.values[kId], 30.0f);
    EXPECT_EQ(choice->getIndex(), 2);
    EXPECT_EQ(frame->getOptionMenu(), nullptr) << "the menu closes";
    choice->getMenu()->reportChoice(choice->getMenu(), 1);
    EXPECT_EQ(instrument.values[kId], 30.0f) << "a heading cannot be chosen";
}

// The choice reads its result from the menu's value. Of the three results here, 2 is a valid
// index, 7 lies past the three entries and a null control carries none, so the listener hears just
// once.
TEST_F(ChoiceFixture, ListenerOnlyChoiceAndResultsOutsideTheEntries) {
    AChoice choice(&style, &listener);
    choice.getMenu()->setValue(2.0f);
    choice.valueChanged(choice.getMenu());
    choice.getMenu()->setValue(7.0f);
    choice.valueChanged(choice.getMenu());
    choice.valueChanged(nullptr);
    EXPECT_EQ(listener.chosen, std::vector<int>{2});
    EXPECT_TRUE(instrument.log.empty());
}

TEST_F(ChoiceFixture, ParameterValuesShowTheirEntryAndUnknownValuesTheFirst) {
    // The value is set before the choice is built, so the checks below show that a new choice
    // takes up the current parameter value without being told of a change.
    instrument.values[kId] = 30.0f;
    AChoice* choice = framed->add(std::make_unique<AChoice>(&style, &instrument, kId));
    EXPECT_EQ(choice->getIndex(), 2);
    EXPECT_EQ(choice->selectedText(), "Thirty");
    // The fraction is dropped before the match, so 30.9 finds 30 at index 2. 25 matches no entry
    // and 1.0e30 is far beyond an int, so both fall back to index 0. 20 shows the heading at index
    // 1: a parameter value may show a heading although the user cannot pick it.
    const struct {
        float value;
        int index;
    } cases[] = {{10.0f, 0}, {30.9f, 2}, {25.0f, 0}, {1.0e30f, 0}, {20.0f, 1}};
    for (const auto& c : cases) {
        gui.parameterChanged(kId, c.value);
        EXPECT_EQ(choice->getIndex(), c.index) << c.value;
    }
}

TEST_F(ChoiceFixture, InactiveChoiceSwallowsClicksWithoutAMenu) {
    AChoice* choice = framed->add(std::make_unique<AChoice>(&style, &instrument, kId));
    choice->setActive(false);
    EXPECT_TRUE(choice->mouseDown(1, 1, kLButton));
    EXPECT_EQ(frame->getOptionMenu(), nullptr);
}

TEST_F(ChoiceFixture, AMenuResultAfterTheChoiceIsGoneIsDropped) {
    AChoice* choice = framed->add(std::make_unique<AChoice>(&style, &instrument, kId));
    choice->mouseDown(1, 1, kLButton);
    COptionMenu* menu = choice->getMenu();
    menu->remember();  // as a late popup's hold on it would
    // Resetting the returned pointer destroys the choice at once, while the extra reference keeps
    // its menu alive for the late report below.
    framed->removeChild(choice).reset();
    EXPECT_EQ(frame->getOptionMenu(), nullptr);
    menu->reportChoice(menu, 2);
    EXPECT_TRUE(instrument.log.empty());
    menu->forget();
}

struct ButtonFixture : test::WidgetFixture {
    using Button = test::Timed<AButton>;
    // Strip frames are 30 wide and 20 high; the offsets and popup positions in the tests below
    // follow from these two numbers.
    ButtonStyle style{nullptr, 30, 20};
};

TEST_F(ButtonFixture, FrameFromStateAndSubState) {
    AButton* b = place<AButton>(0, 0, &style, &instrument);
    // A sub-state of -1 means none, and the frame is then the state itself. Otherwise the frame is
    // state * 2 + subState: state 1 with sub-state 1 gives 3, an offset of 60.
    const struct {
        int state;
        int subState;
        int frame;
    } cases[] = {{0, -1, 0}, {1, -1, 1}, {1, 1, 3}, {0, 1, 1}, {1, 0, 2}};
    for (const auto& c : cases) {
        b->setState(c.state);
        b->setSubState(c.subState);
        EXPECT_EQ(b->shownFrameOffset(), c.frame * 20) << c.state << "/" << c.subState;
    }
}

TEST_F(ButtonFixture, PressShowsStateOneOnlyWhenAskedAndTellsTheListener) {
    struct Listener : AButtonListener {
        void buttonClicked(AButton*, long buttons) override {
            events.push_back("click " + std::to_string(buttons));
        }
        void buttonReleased(AButton*) override { events.push_back("release"); }
        std::vector<std::string> events;
    } listener;
    AButton* b = place<AButton>(0, 0, &style, &instrument);
    b->setListener(&listener);
    // Without setShowsPress the press still reaches the listener, but the state stays 0.
    b->mouseDown(1, 1, kLButton);
    EXPECT_EQ(b->getState(), 0);
    b->mouseUp(1, 1, 0);
    b->setShowsPress(true);
    b->mouseDown(1, 1, kRButton);
    EXPECT_EQ(b->getState(), 1);
    b->mouseUp(1, 1, 0);
    EXPECT_EQ(b->getState(), 0);
    // The listener gets 1 for the left button and 8 for the right one, and one release for each
    // press.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"click 1", "release", "click 8", "release"}));
    b->setActive(false);
    // An inactive button refuses the press, unlike an inactive choice, which takes it.
    EXPECT_FALSE(b->mouseDown(1, 1, kLButton));
}

TEST_F(ButtonFixture, NameShowsAfterASecondAndAtOnceOnTheNextButtonWithin50Ms) {
    Button* first = place<Button>(100, 100, &style, &instrument);
    Button* next = place<Button>(750, 100, &style, &instrument);
    Button* unlabelled = place<Button>(100, 500, &style, &instrument);
    first->setLabel("Save");
    next->setLabel("Load");
    first->mouseMoved(1, 1);
    // Exactly 1000 ms of hovering is still too short; the popup comes at 1001.
    first->clock += 1000;
    first->idle();
    EXPECT_EQ(root->getPopup(), nullptr) << "not yet";
    first->clock += 1;
    first->idle();
    ASSERT_NE(first->getNamePopup(), nullptr);
    EXPECT_EQ(root->getPopup(), first->getNamePopup());
    // The popup starts at the button's far corner: 100 + 30 across and 100 + 20 down.
    EXPECT_EQ(first->getNamePopup()->getX(), 130) << "right of a button left of x 701";
    EXPECT_EQ(first->getNamePopup()->getY(), 120) << "below a button above y 401";

    first->mouseExited();
    EXPECT_EQ(first->getNamePopup(), nullptr) << "deleted when hidden";
    // Timed buttons have separate clocks, so this one is set from the first, 49 ms after the
    // pointer left it. That is inside the 50 ms window, and the name shows on the first move
    // without an idle call.
    next->clock = first->clock + 49;
    next->mouseMoved(1, 1);
    ASSERT_NE(next->getNamePopup(), nullptr);
    EXPECT_EQ(next->getNamePopup()->getX(), 750 - ANamePopup::kWidth) << "left of a button at x 750";
    EXPECT_EQ(next->getNamePopup()->getName(), "Load");

    unlabelled->showPopup();
    EXPECT_EQ(unlabelled->getNamePopup(), nullptr) << "no label, no popup";
}

// The root holds the shown popup apart from its children, so removing the button does not by
// itself clear it; the button's destruction has to.
TEST_F(ButtonFixture, AButtonDestroyedWithItsNameShownLeavesNoPopupBehind) {
    Button* b = place<Button>(100, 100, &style, &instrument);
    b->setLabel("Save");
    b->showPopup();
    ASSERT_NE(root->getPopup(), nullptr);
    root->removeChild(b).reset();
    EXPECT_EQ(root->getPopup(), nullptr);
}

}  // namespace
}  // namespace ostinar
