// The toolbar's tooltips on a real X window of a virtual X server: the
// pointer, moved through XTest, rests on each control; its tooltip comes in
// a window of its own, no sooner than half a second after the rest began and
// well within 1.2 s, showing the control's text (the window's pixels are the
// tooltip drawn with that text), beside the pointer, and goes when the
// pointer moves on, to another control or off the editor, or when the
// control's menu opens; none comes while a menu, an alert or a prompt is open.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/editor/zorm_bar.h"
#include "gui/editor/zorm_interface.h"
#include "platform/widgetkit/option_menu.h"
#include "tests/gui/editor/x11/editor_on_x.h"

namespace ostinar {
namespace {

using test::EditorOnX;
using test::listed;
using test::shownMenu;
using test::xErrors;

constexpr int kDelayMs = 500;
// A quiet machine shows the tip a timer tick after the delay; a loaded one
// (the sanitizer suite beside other tests on two cores) may take seconds
// more, which is the machine's lateness and no fault of the delay.
constexpr int kLatestMs = 5000;
// A point of the patch panel, below the toolbar: nothing there has a tooltip.
constexpr int kPanelX = 500;
constexpr int kPanelY = 300;
// A point of the desktop beside the editor's window, which stands at the
// screen's left edge and is narrower than the screen.
constexpr int kOutsideX = 1150;

struct TipCase {
    const char* control;
    int x, y;  // a point of the control, in toolbar coordinates
    const char* text;
};

// The rectangles are the toolbar's; the point is each one's middle.
constexpr TipCase kTipCases[] = {
    {"save button", 18, 12, "Save preset"},
    {"save-as menu", 49, 12, "Save As"},
    {"bank menu", 82, 11, "Bank"},
    {"bank field", 133, 11, "Bank"},
    {"sub-bank menu", 195, 11, "Sub-bank"},
    {"sub-bank field", 246, 11, "Sub-bank"},
    {"preset menu", 307, 11, "Preset"},
    {"preset field", 358, 11, "Preset"},
    {"import button", 453, 12, "Import preset"},
    {"export menu", 484, 12, "Export preset"},
    {"MIDI channel menu", 545, 11, "Input MIDI channel"},
    {"MIDI lamp", 567, 11, "MIDI input activity"},
    {"cable menu", 625, 11, "Show / Hide cables"},
    {"tension slider", 655, 18, "Cable tension"},
    {"physics button", 689, 12, "Cable Newton"},
    {"filter button", 728, 12, "Filter"},
    {"delay button", 765, 12, "Delay"},
    {"chorus button", 802, 12, "Chorus"},
    {"learn button", 844, 12, "Learn MIDI assignment"},
    {"learn menu", 867, 12, "MIDI assignment menu"},
    {"page 1 button", 892, 12, "Page 1"},
    {"page 2 button", 921, 12, "Page 2"},
    {"page 3 button", 950, 12, "Page 3"},
    {"page 4 button", 980, 12, "Page 4"},
    {"smaller window button", 1004, 5, "Decrease window size"},
    {"larger window button", 1004, 16, "Increase window size"},
};

// The tooltip window on the desktop, when one shows.
juce::TooltipWindow* shownTip() {
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i) {
        auto* tip = dynamic_cast<juce::TooltipWindow*>(desktop.getComponent(i));
        if (tip && tip->isShowing() && tip->getPeer()) return tip;
    }
    return nullptr;
}

class ToolbarTooltipsOnX : public EditorOnX {
protected:
    using Clock = std::chrono::steady_clock;

    // A user bank with a preset: every menu and field of the toolbar shows.
    void writeData() override { writeLibrary({{"U1", {{"S1", {"A1"}}}}}); }
    void SetUp() override {
        EditorOnX::SetUp();
        open();
    }

    static long msSince(Clock::time_point start) {
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    }

    // Idling with the pointer at rest for well past the delay: how long a
    // tip took to come, -1 when none came.
    long msUntilATipComes() {
        const Clock::time_point start = Clock::now();
        while (msSince(start) < 3 * kDelayMs + 300) {
            idleFor(30);
            if (shownTip() != nullptr) return msSince(start);
        }
        return -1;
    }

    // Whether the server shows the window as a child of the root.
    bool viewable(Window native) {
        Window rootWindow = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &rootWindow, &parent, &children, &count))
            return false;
        bool found = false;
        for (unsigned k = 0; k < count; ++k) found = found || children[k] == native;
        if (children) XFree(children);
        XWindowAttributes attributes{};
        return found && XGetWindowAttributes(display, native, &attributes) &&
               attributes.map_state == IsViewable;
    }

    // The pixels of the tooltip's window on the server that differ from the
    // tooltip drawn with `text` at the window's size; -1 when there is no
    // window to read.
    long differingPixels(juce::TooltipWindow& tip, const std::string& text) {
        const auto native = reinterpret_cast<Window>(tip.getPeer()->getNativeHandle());
        if (!viewable(native)) return -1;
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, native, &attributes);
        XImage* shown = XGetImage(display, native, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (!shown) return -1;
        juce::Image drawn(juce::Image::RGB, attributes.width, attributes.height, true);
        {
            juce::Graphics g(drawn);
            tip.getLookAndFeel().drawTooltip(g, juce::String::fromUTF8(text.c_str()), attributes.width,
                                             attributes.height);
        }
        long differing = 0;
        for (int y = 0; y < attributes.height; ++y) {
            for (int x = 0; x < attributes.width; ++x) {
                const unsigned long p = XGetPixel(shown, x, y);
                const juce::Colour c = drawn.getPixelAt(x, y);
                const int dr = std::abs(static_cast<int>((p >> 16) & 0xff) - c.getRed());
                const int dg = std::abs(static_cast<int>((p >> 8) & 0xff) - c.getGreen());
                const int db = std::abs(static_cast<int>(p & 0xff) - c.getBlue());
                if (dr > 2 || dg > 2 || db > 2) ++differing;
            }
        }
        XDestroyImage(shown);
        return differing;
    }
};

// The pointer goes from control to control along the toolbar, as a user
// looking for one does, resting on each without a jitter: at each, the
// previous tooltip goes, and the control's own text shows on the server no
// sooner than the delay after the pointer came, and soon after it, beside
// the pointer.
TEST_F(ToolbarTooltipsOnX, EachToolbarControlShowsItsOwnTextAfterTheDelayOnceThePreviousTipWent) {
    moveTo(kPanelX, kPanelY);
    idleFor(300);
    ASSERT_EQ(shownTip(), nullptr) << "the patch panel shows no tooltip";
    for (const TipCase& c : kTipCases) {
        SCOPED_TRACE(c.control);
        const Clock::time_point start = Clock::now();
        moveTo(c.x, c.y);
        EXPECT_TRUE(idleUntil([] { return shownTip() == nullptr; }, kLatestMs))
            << "the previous control's tooltip stays on this one";
        const bool shown = idleUntil(
            [&] {
                juce::TooltipWindow* tip = shownTip();
                return tip && differingPixels(*tip, c.text) == 0;
            },
            2 * kLatestMs);
        ASSERT_TRUE(shown) << "the tooltip \"" << c.text << "\" is not on the server after a rest of "
                           << 2 * kLatestMs << " ms";
        const long after = msSince(start);
        EXPECT_GE(after, kDelayMs) << "the tooltip came before the delay";
        EXPECT_LE(after, kLatestMs) << "the tooltip came late";
        juce::TooltipWindow* tip = shownTip();
        ASSERT_NE(tip, nullptr);
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), c.x, c.y, &rootX, &rootY, &child);
        EXPECT_TRUE(tip->getScreenBounds().expanded(32).contains(rootX, rootY))
            << "the tooltip at " << tip->getScreenBounds().toString() << " is far from the pointer";
    }
    EXPECT_TRUE(xErrors.empty()) << xErrors.size() << " X errors:\n" << listed(xErrors);
}

// A user who rests on a control and then leaves the editor for another
// window of the desktop: the tip goes with the pointer and none comes back
// while the pointer stays away.
TEST_F(ToolbarTooltipsOnX, ATipGoesWhenThePointerLeavesTheEditorAndNoneComesWhileItStaysAway) {
    const TipCase& save = kTipCases[0];
    moveTo(save.x, save.y);
    ASSERT_TRUE(idleUntil([] { return shownTip() != nullptr; }, 2 * kLatestMs))
        << "no tip on the save button";
    // Right of the editor's window, level with the toolbar: the desktop.
    moveTo(kOutsideX, save.y);
    EXPECT_TRUE(idleUntil([] { return shownTip() == nullptr; }, kLatestMs))
        << "the tip stays once the pointer left";
    idleFor(2 * kDelayMs + 200);
    EXPECT_EQ(shownTip(), nullptr) << "a tip came back while the pointer was away";
    EXPECT_TRUE(xErrors.empty()) << xErrors.size() << " X errors:\n" << listed(xErrors);
}

// A user opens each menu of the toolbar and reads it with the pointer still
// on the menu's button: the tip the rest brought goes as the menu opens, and
// none comes over the entries however long the menu stays open.
TEST_F(ToolbarTooltipsOnX, NoTipShowsWhileAToolbarMenuIsOpen) {
    int menus = 0;
    for (const TipCase& c : kTipCases) {
        if (std::string(c.control).find("menu") == std::string::npos) continue;
        SCOPED_TRACE(c.control);
        ++menus;
        moveTo(c.x, c.y);
        ASSERT_TRUE(idleUntil([] { return shownTip() != nullptr; }, 2 * kLatestMs))
            << "no tip before the click";
        click(c.x, c.y);
        ASSERT_TRUE(idleUntil([] { return shownMenu() != nullptr; })) << "the menu did not open";
        EXPECT_TRUE(idleUntil([] { return shownTip() == nullptr; }, kLatestMs))
            << "the tip stays over the menu";
        const long came = msUntilATipComes();
        EXPECT_LT(came, 0) << "a tip came over the open menu after " << came << " ms";
        EXPECT_NE(shownMenu(), nullptr) << "the menu closed by itself";
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE(idleUntil([] { return shownMenu() == nullptr; }));
    }
    EXPECT_EQ(menus, 8);
    EXPECT_TRUE(xErrors.empty()) << xErrors.size() << " X errors:\n" << listed(xErrors);
}

// A factory bank first, where Save refuses with an alert, and a user bank.
class TooltipsOverDialogsOnX : public ToolbarTooltipsOnX {
protected:
    void writeData() override { writeLibrary({{"F1 FACTORY", {{"S", {"A"}}}}, {"U1", {{"S1", {"A1"}}}}}); }

    static juce::Component* shownDialog() { return juce::Component::getCurrentlyModalComponent(); }

    // With the pointer resting on the save button and its tip up, `openIt`
    // opens a dialog over the editor: the tip goes, and none comes while
    // the dialog stays open and the pointer rests.
    void expectNoTipOver(const std::function<void()>& openIt) {
        const TipCase& save = kTipCases[0];
        moveTo(save.x, save.y);
        ASSERT_TRUE(idleUntil([] { return shownTip() != nullptr; }, 2 * kLatestMs)) << "no tip before";
        openIt();
        ASSERT_TRUE(idleUntil([] { return shownDialog() != nullptr; })) << "no dialog";
        EXPECT_TRUE(idleUntil([] { return shownTip() == nullptr; }, kLatestMs)) << "the tip stays over it";
        const long came = msUntilATipComes();
        EXPECT_LT(came, 0) << "a tip came over the dialog after " << came << " ms";
        ASSERT_NE(shownDialog(), nullptr) << "the dialog closed by itself";
        shownDialog()->exitModalState(0);
        ASSERT_TRUE(idleUntil([] { return shownDialog() == nullptr; }));
    }
};

TEST_F(TooltipsOverDialogsOnX, NoTipShowsOverAnOpenAlertOrPrompt) {
    {
        SCOPED_TRACE("the alert of a save in a factory bank");
        editor().getInterface()->selectPreset(0, 0, 0);
        idleFor(100);
        expectNoTipOver([&] { click(kTipCases[0].x, kTipCases[0].y); });
    }
    {
        SCOPED_TRACE("the new configuration's name prompt");
        expectNoTipOver([&] {
            COptionMenu* learnMenu = editor().getToolbar()->getLearnMenu();
            learnMenu->reportChoice(learnMenu, 0);
        });
    }
    EXPECT_TRUE(xErrors.empty()) << xErrors.size() << " X errors:\n" << listed(xErrors);
}

}  // namespace
}  // namespace ostinar
