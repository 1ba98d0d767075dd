// The component tree: who owns what and when it goes, how events find their
// way through panels, focus and hover.
#include <gtest/gtest.h>

#include "tests/gui/toolkit/toolkit_fixture.h"

namespace ostinar {
namespace {

using test::Probe;

// Builds small trees of panels and probes and checks ownership, event routing and invalidation. A
// panel owns its children through unique pointers, while add hands back a raw pointer that the
// tests keep for looking at the child. Events enter at the root in its coordinates and are
// converted at each panel on the way down; probes log what reaches them, so the tests can compare
// both order and positions. Focus decides where drags and releases go, and hover decides who is
// told that the pointer has left.
std::unique_ptr<APanel> panelAt(const CRect& r) {
    auto p = std::make_unique<APanel>(nullptr, nullptr);
    p->setBounds(r.left, r.top, r.width(), r.height());
    return p;
}

TEST(ComponentTree, APanelDestroysItsChildrenAndTheirChildrenOnce) {
    // Declared outside the block so that it outlives the tree, whose probes write their names into
    // it as they are destroyed.
    std::string destroyed;
    {
        auto root = panelAt(CRect(0, 0, 200, 200));
        APanel* inner = root->add(panelAt(CRect(10, 10, 100, 100)));
        inner->add(std::make_unique<Probe>("a", CRect(0, 0, 5, 5)))->destroyed = &destroyed;
        inner->add(std::make_unique<Probe>("b", CRect(5, 0, 10, 5)))->destroyed = &destroyed;
        root->add(std::make_unique<Probe>("c", CRect(150, 0, 160, 5)))->destroyed = &destroyed;
        EXPECT_EQ(destroyed, "");
    }
    // Every component exactly once, the later children of a panel first.
    EXPECT_EQ(destroyed, "c;b;a;");
}

TEST(ComponentTree, RemovedChildGoesBackToTheCallerAndCanMoveToAnotherPanel) {
    std::string destroyed;
    auto left = panelAt(CRect(0, 0, 100, 100));
    auto right = panelAt(CRect(100, 0, 200, 100));
    Probe* probe = left->add(std::make_unique<Probe>("p", CRect(10, 10, 30, 30)));
    probe->destroyed = &destroyed;
    // Marked clean so that the check after the move can show that joining the new panel made it
    // dirty again.
    probe->setClean(true);

    std::unique_ptr<AComponent> taken = left->removeChild(probe);
    ASSERT_EQ(taken.get(), probe);
    EXPECT_EQ(probe->getParent(), nullptr);
    EXPECT_FALSE(left->contains(probe));
    // The old panel remembers the child's rectangle as an area to repaint, since nothing else
    // would cover the place it left.
    EXPECT_EQ(left->pendingArea(), CRect(10, 10, 30, 30));

    right->addChild(std::move(taken));
    EXPECT_EQ(probe->getParent(), right.get());
    EXPECT_TRUE(right->contains(probe));
    EXPECT_FALSE(probe->isClean()) << "joining a panel invalidates";
    left.reset();
    EXPECT_EQ(destroyed, "") << "the old panel no longer owns it";
    right.reset();
    EXPECT_EQ(destroyed, "p;");
}

TEST(ComponentTree, RemovingWhatIsNotAChildChangesNothing) {
    auto root = panelAt(CRect(0, 0, 100, 100));
    // It has the same rectangle as the real child, so a match by position would be caught. It also
    // lives on the stack, so a unique pointer to it coming back would try to delete it.
    Probe outsider("x", CRect(0, 0, 10, 10));
    root->add(std::make_unique<Probe>("a", CRect(0, 0, 10, 10)));
    EXPECT_EQ(root->removeChild(&outsider), nullptr);
    EXPECT_EQ(root->removeChild(nullptr), nullptr);
    EXPECT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->pendingArea(), kNoRect);
}

TEST(ComponentTree, RemovingTheFocusedAndHoveredChildForgetsIt) {
    auto root = panelAt(CRect(0, 0, 100, 100));
    Probe* a = root->add(std::make_unique<Probe>("a", CRect(0, 0, 50, 50)));
    // The press gives the child the focus and the move makes it the hovered one; both are pointers
    // the panel must drop when the child goes.
    root->mouseDown(5, 5, kLButton);
    root->mouseMoved(6, 6);
    ASSERT_EQ(root->getFocusedChild(), a);
    ASSERT_EQ(root->getHoveredChild(), a);
    auto taken = root->removeChild(a);
    EXPECT_EQ(root->getFocusedChild(), nullptr);
    EXPECT_EQ(root->getHoveredChild(), nullptr);
    EXPECT_FALSE(root->mouseUp(5, 5, 0)) << "the release goes nowhere";
}

// The two probes share the square from (40, 40) to (60, 60), where the upper one, added later,
// lies on top. Both write to one log, so the order of events between them is visible.
struct Overlap : ::testing::Test {
    void SetUp() override {
        root = panelAt(CRect(0, 0, 200, 200));
        lower = root->add(std::make_unique<Probe>("lower", CRect(10, 10, 60, 60)));
        upper = root->add(std::make_unique<Probe>("upper", CRect(40, 40, 90, 90)));
        lower->events = upper->events = &events;
    }
    std::unique_ptr<APanel> root;
    Probe* lower = nullptr;
    Probe* upper = nullptr;
    std::vector<std::string> events;
};

TEST_F(Overlap, PressInTheOverlapGoesToTheLaterChildFirst) {
    EXPECT_TRUE(root->mouseDown(45, 50, kLButton));
    // Positions arrive relative to the child: 45 - 40 = 5 and 50 - 40 = 10.
    EXPECT_EQ(events, (std::vector<std::string>{"upper focus", "upper down 5,10"}));
    EXPECT_EQ(root->getFocusedChild(), upper);
}

TEST_F(Overlap, RefusedPressFallsToTheEarlierChildWhichKeepsTheFocus) {
    upper->takesPress = false;
    EXPECT_TRUE(root->mouseDown(45, 50, kLButton));
    // Focus is given before the press is offered, so the upper child gets it first and loses it
    // when the lower one is tried. The lower child sees 45 - 10 = 35 and 50 - 10 = 40.
    EXPECT_EQ(events, (std::vector<std::string>{"upper focus", "upper down 5,10", "lower focus", "upper blur",
                                                "lower down 35,40"}));
    EXPECT_EQ(root->getFocusedChild(), lower);
    events.clear();
    // This point also lies over the upper child, yet the drag and the release go to the focused
    // lower one, at 47 - 10 = 37 and 52 - 10 = 42.
    root->mouseDragged(47, 52, kLButton);
    root->mouseUp(47, 52, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"lower drag 37,42", "lower up 37,42"}));
}

TEST_F(Overlap, PressThatNobodyTakesClearsFocusAndTheCleanFlag) {
    root->mouseDown(45, 50, kLButton);
    // The panel is marked clean first, so the dirty flag found at the end can come only from the
    // press that nobody took.
    root->setClean(true);
    events.clear();
    EXPECT_FALSE(root->mouseDown(150, 150, kLButton));
    EXPECT_EQ(events, (std::vector<std::string>{"upper blur"}));
    EXPECT_EQ(root->getFocusedChild(), nullptr);
    EXPECT_FALSE(root->isClean());
}

TEST_F(Overlap, HiddenChildIsSkippedForPressesOnlyAndKeysGoFirstToLast) {
    upper->setShown(false);
    root->mouseDown(45, 50, kLButton);
    EXPECT_EQ(root->getFocusedChild(), lower);
    events.clear();
    root->mouseMoved(45, 50);
    // Hover still reaches the hidden child, although the press at the same point passed it by.
    EXPECT_EQ(events, (std::vector<std::string>{"upper move 5,10"}));
    events.clear();
    lower->takesKey = true;
    EXPECT_TRUE(root->keyDown(VstKeyCode{'a', 0, 0}));
    // The lower child takes the key and the offer stops there, so the upper child logs nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"lower key"}));
}

TEST_F(Overlap, HoverMovesBetweenChildrenWithAnExitForTheOneLeft) {
    root->mouseMoved(15, 15);
    root->mouseMoved(80, 80);
    root->mouseMoved(150, 150);
    // The newly hovered child gets its move before the old one gets its exit. The last move hits
    // no child and leaves just an exit.
    EXPECT_EQ(events,
              (std::vector<std::string>{"lower move 5,5", "upper move 40,40", "lower exit", "upper exit"}));
    EXPECT_EQ(root->getHoveredChild(), nullptr);
}

TEST_F(Overlap, WheelGoesToTheChildUnderThePointerWithTheFocus) {
    EXPECT_TRUE(root->mouseWheel(20, 20, 1.0f));
    EXPECT_EQ(events, (std::vector<std::string>{"lower focus", "lower wheel 10,10"}));
    events.clear();
    EXPECT_TRUE(root->mouseWheel(150, 150, 1.0f)) << "a wheel outside every child is still taken";
    // Taking the wheel outside the children also clears the focus, as a press there does.
    EXPECT_EQ(events, (std::vector<std::string>{"lower blur"}));
}

TEST(ComponentTree, NestedPanelsConvertPositionsOnTheWayDown) {
    auto root = panelAt(CRect(0, 0, 300, 300));
    APanel* inner = root->add(panelAt(CRect(100, 50, 200, 150)));
    Probe* p = inner->add(std::make_unique<Probe>("p", CRect(20, 30, 30, 40)));
    std::vector<std::string> events;
    p->events = &events;
    ASSERT_TRUE(root->mouseDown(125, 85, kLButton));
    // Both offsets come off on the way down: 125 - 100 - 20 = 5 and 85 - 50 - 30 = 5. The absolute
    // positions below add them up instead, giving 120 and 80.
    EXPECT_EQ(events.back(), "p down 5,5");
    EXPECT_EQ(root->componentAt(125, 85), p);
    // Where no child lies, the panel itself is the answer, not null.
    EXPECT_EQ(root->componentAt(250, 250), root.get());
    EXPECT_EQ(p->absoluteX(false), 120);
    EXPECT_EQ(p->absoluteY(false), 80);
}

TEST(ComponentTree, ChildChangingTheListDuringIdleEndsThatIdlePass) {
    auto root = panelAt(CRect(0, 0, 100, 100));
    Probe* first = root->add(std::make_unique<Probe>("a", CRect(0, 0, 10, 10)));
    Probe* second = root->add(std::make_unique<Probe>("b", CRect(10, 0, 20, 10)));
    // Adding a child during the loop may move the panel's list in memory, so the pass has to stop
    // after this callback instead of going on to the second child.
    first->onIdle = [&] { root->add(std::make_unique<Probe>("new", CRect(20, 0, 30, 10))); };
    root->idle();
    EXPECT_EQ(first->idles, 1);
    EXPECT_EQ(second->idles, 0);
    // Left in place, the callback would change the list in the next pass too, and the second child
    // would again miss its turn.
    first->onIdle = nullptr;
    root->idle();
    EXPECT_EQ(second->idles, 1);
}

TEST(ComponentTree, ActiveAndShownInvalidateOnlyWhenTheyChange) {
    Probe p("p", CRect(0, 0, 10, 10));
    p.setClean(true);
    // A new component is already active and shown, so these two calls change nothing and must
    // leave it clean.
    p.setActive(true);
    p.setShown(true);
    EXPECT_TRUE(p.isClean());
    p.setActive(false);
    EXPECT_FALSE(p.isClean());
    p.setClean(true);
    p.setShown(false);
    EXPECT_FALSE(p.isClean());
}

}  // namespace
}  // namespace ostinar
