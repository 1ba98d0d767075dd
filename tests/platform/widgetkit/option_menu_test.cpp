// Option menus: a menu with a heading, a separator and a submenu is turned
// into the system pop-up, and the pop-up's answer reaches the listener as
// the chosen entry of the menu that holds it; late answers after the menu
// went are dropped.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/widgetkit/frame.h"
#include "platform/widgetkit/menu_popup.h"
#include "platform/widgetkit/option_menu.h"

namespace ostinar {
namespace {

// Builds the JUCE pop-up from a COptionMenu without showing it, then plays the system's part by
// handing an item number to MenuPopup::deliver. The path under test runs from that number to the
// menu holding the entry, then to a listener, and ends with the frame no longer having an open
// menu. Item numbers are looked up by title in the built pop-up, so the tests do not rely on how
// they are assigned. Several tests destroy the menu or its entries between build and deliver, as
// can happen while a real pop-up is open.
struct Choice {
    COptionMenu* menu;
    int index;
};

struct Recorder : CControlListener {
    std::vector<Choice> choices;
    void valueChanged(CControl* control) override {
        // The cast holds because these tests attach the recorder to option menus alone.
        auto* menu = static_cast<COptionMenu*>(control);
        choices.push_back({menu, static_cast<int>(menu->getValue())});
    }
};

// The item number of the pop-up entry titled `title`, searched through
// submenus; 0 when there is none.
int itemNumberOf(const juce::PopupMenu& popup, const juce::String& title) {
    for (juce::PopupMenu::MenuItemIterator it(popup, true); it.next();) {
        const juce::PopupMenu::Item& item = it.getItem();
        // An entry that opens a submenu is passed over, because it cannot be chosen itself.
        if (item.text == title && item.subMenu == nullptr) return item.itemID;
    }
    return 0;
}

const juce::PopupMenu::Item* itemTitled(const juce::PopupMenu& popup, const juce::String& title) {
    for (juce::PopupMenu::MenuItemIterator it(popup, true); it.next();) {
        // Points into the pop-up that was passed in, so that pop-up must outlive the result; the
        // tests keep it in a local variable.
        if (it.getItem().text == title) return &it.getItem();
    }
    return nullptr;
}

class OptionMenuTest : public ::testing::Test {
protected:
    OptionMenuTest() {
        menu = new COptionMenu(CRect(10, 10, 40, 30), &recorder, 9111);
        frame->addView(menu);
        menu->addEntry("Banks", CMenuItem::kDisabled);  // a heading
        // Headings and separators count as entries: Banks is 0, Factory 1, the separator 2 and
        // User 3. The indices in the tests below rely on this order.
        menu->addEntry("Factory");
        menu->addSeparator();
        // Has no listener of its own, which is what lets a test check that its choices go through
        // the menu above.
        submenu = new COptionMenu(CRect(), nullptr, 9111);
        submenu->addEntry("Preset A");
        submenu->addEntry("Preset B");
        menu->addEntry(submenu, "User");
        submenu->forget();  // the entry keeps it
    }
    // Runs before the members are destroyed, so the menu is released while the recorder it points
    // to still exists.
    ~OptionMenuTest() override { frame->forget(); }

    Recorder recorder;
    CFrame* frame = new CFrame(CRect(0, 0, 100, 100), nullptr, nullptr);
    COptionMenu* menu;
    COptionMenu* submenu;
};

TEST_F(OptionMenuTest, PopupShowsHeadingSeparatorAndSubmenu) {
    MenuPopup popup(*menu);
    const juce::PopupMenu built = popup.build();
    const auto* heading = itemTitled(built, "Banks");
    ASSERT_NE(heading, nullptr);
    EXPECT_FALSE(heading->isEnabled);
    const auto* user = itemTitled(built, "User");
    ASSERT_NE(user, nullptr);
    ASSERT_NE(user->subMenu, nullptr);
    EXPECT_EQ(user->subMenu->getNumItems(), 2);
    int separators = 0;
    // False keeps the iterator at the top level, so entries of the submenu are not counted.
    for (juce::PopupMenu::MenuItemIterator it(built, false); it.next();)
        separators += it.getItem().isSeparator;
    EXPECT_EQ(separators, 1);
    EXPECT_EQ(menu->getEntry(2)->isSeparator(), true);
}

TEST_F(OptionMenuTest, ChoiceInASubmenuIsReportedByThatSubmenu) {
    Recorder own;
    submenu->setListener(&own);
    CPoint p(15, 15);
    // The press opens the menu and the frame notes it as open, which gives deliver something to
    // close.
    frame->onMouseDown(p, kLButton);
    ASSERT_EQ(frame->getOpenMenu(), menu);

    MenuPopup popup(*menu);
    const juce::PopupMenu built = popup.build();
    popup.deliver(itemNumberOf(built, "Preset B"));
    ASSERT_EQ(own.choices.size(), 1u);
    EXPECT_EQ(own.choices[0].menu, submenu);
    EXPECT_EQ(own.choices[0].index, 1);
    EXPECT_TRUE(recorder.choices.empty());
    int index = -1;
    // The top menu still remembers where the choice was made, even though the submenu's own
    // listener was told.
    EXPECT_EQ(menu->getLastItemMenu(index), submenu);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(frame->getOpenMenu(), nullptr);
    EXPECT_FALSE(menu->isOpen());
}

TEST_F(OptionMenuTest, SubmenuWithoutListenerReportsThroughTheMenuItHangsFrom) {
    MenuPopup popup(*menu);
    const juce::PopupMenu built = popup.build();
    popup.deliver(itemNumberOf(built, "Preset A"));
    ASSERT_EQ(recorder.choices.size(), 1u);
    // The listener sees the top menu, not the submenu that holds the entry; getLastItemMenu is how
    // it finds the real place.
    EXPECT_EQ(recorder.choices[0].menu, menu);
    int index = -1;
    EXPECT_EQ(menu->getLastItemMenu(index), submenu);
    EXPECT_EQ(index, 0);
    // The submenu keeps its result as well, although the report went out through its parent.
    EXPECT_EQ(submenu->getLastResult(), 0);
}

TEST_F(OptionMenuTest, ChoiceInTheTopMenuIsReportedWithItsIndex) {
    MenuPopup popup(*menu);
    const juce::PopupMenu built = popup.build();
    popup.deliver(itemNumberOf(built, "Factory"));
    ASSERT_EQ(recorder.choices.size(), 1u);
    EXPECT_EQ(recorder.choices[0].menu, menu);
    EXPECT_EQ(recorder.choices[0].index, 1);
    EXPECT_EQ(menu->getLastResult(), 1);
}

TEST_F(OptionMenuTest, DismissedOrDisabledChoicesReportNothing) {
    menu->takeFocus();
    MenuPopup popup(*menu);
    popup.build();
    // JUCE answers 0 when a pop-up is dismissed without a choice: the menu closes and nobody is
    // told.
    popup.deliver(0);
    EXPECT_EQ(frame->getOpenMenu(), nullptr);
    // Called directly, since a real pop-up does not let the user pick these. The index 99 lies
    // past the four entries.
    menu->reportChoice(menu, 0);  // the heading
    menu->reportChoice(menu, 2);  // the separator
    menu->reportChoice(menu, 99);
    EXPECT_TRUE(recorder.choices.empty());
}

TEST_F(OptionMenuTest, AnswerAfterTheMenuWentIsDropped) {
    MenuPopup popup(*menu);
    const juce::PopupMenu built = popup.build();
    const int presetA = itemNumberOf(built, "Preset A");
    frame->removeView(menu);  // the last reference: the menu and its submenu go
    // The pop-up object has outlived the menu it was made from, so both answers must be dropped
    // without touching that menu.
    popup.deliver(presetA);
    popup.deliver(0);
    EXPECT_TRUE(recorder.choices.empty());
}

TEST_F(OptionMenuTest, AnswerForASubmenuRemovedMeanwhileOnlyClosesTheMenu) {
    MenuPopup popup(*menu);
    const juce::PopupMenu built = popup.build();
    const int presetA = itemNumberOf(built, "Preset A");
    menu->takeFocus();
    // The entry held the last reference to the submenu, so the submenu goes while the top menu
    // stays; the number kept in presetA now leads nowhere.
    menu->removeAllEntry();
    popup.deliver(presetA);
    EXPECT_TRUE(recorder.choices.empty());
    EXPECT_EQ(frame->getOpenMenu(), nullptr);
}

TEST_F(OptionMenuTest, CheckStylesMarkTheChosenEntries) {
    auto* single = new COptionMenu(CRect(), &recorder, 1, nullptr, nullptr, kCheckStyle);
    auto* multiple =
        new COptionMenu(CRect(), &recorder, 2, nullptr, nullptr, kMultipleCheckStyle | kNoTextStyle);
    for (auto* m : {single, multiple}) {
        m->addEntry("a");
        m->addEntry("b");
        frame->addView(m);
    }
    // Gives the first entry the check, so that the report below has one to move: a loses it and b
    // gains it.
    single->setCurrent(0);
    single->reportChoice(single, 1);
    EXPECT_FALSE(single->getEntry(0)->isChecked());
    EXPECT_TRUE(single->getEntry(1)->isChecked());
    // Several checks stay as their owner sets them.
    multiple->checkEntry(0, true);
    multiple->checkEntry(1, true);
    // Unlike the single style, reporting here must neither clear the other entry nor toggle the
    // chosen one.
    multiple->reportChoice(multiple, 1);
    EXPECT_TRUE(multiple->getEntry(0)->isChecked());
    EXPECT_TRUE(multiple->getEntry(1)->isChecked());
    // One for each reportChoice; setCurrent and checkEntry told the listener nothing.
    EXPECT_EQ(recorder.choices.size(), 2u);
}

}  // namespace
}  // namespace ostinar
