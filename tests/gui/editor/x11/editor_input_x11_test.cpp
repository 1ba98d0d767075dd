// The instrument's editor on a real X window of a virtual X server, driven
// in process through XTest as a user would: a wheel notch scrolls the patch
// panel by 30 pixels, a jack menu opens with every row on the screen, the
// editor's requests cause no X error over openings with clicks, and a
// host's change reaches the window at the next idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/editor/zorm_connection_manager.h"
#include "gui/editor/zorm_panel.h"
#include "gui/toolkit/a_cable_input.h"
#include "tests/gui/editor/x11/editor_on_x.h"

namespace ostinar {
namespace {

using test::EditorOnX;
using test::listed;
using test::shownMenu;
using test::xErrors;

constexpr int kVca1Input = 660;

TEST_F(EditorOnX, AWheelNotchScrollsThirtyPixels) {
    open();
    ASSERT_EQ(frame().getScrollOffset(), ZormEditor::kInitialScroll);
    moveTo(500, 300);
    idleFor(60);
    struct Step {
        unsigned button;  // 4 up, 5 down
        int notches;
        int scroll;
    };
    const Step steps[] = {{5, 1, 352}, {5, 3, 442}, {4, 1, 412}, {4, 2, 352}};
    for (const Step& step : steps) {
        for (int n = 0; n < step.notches; ++n) {
            button(step.button, true);
            button(step.button, false);
        }
        EXPECT_TRUE(idleUntil([&] { return frame().getScrollOffset() == step.scroll; }))
            << step.notches << " notches of button " << step.button << " scrolled to "
            << frame().getScrollOffset() << ", not " << step.scroll;
    }
}

TEST_F(EditorOnX, AJackMenuOpensInAWindowOfItsOwnWithEveryRowOnTheScreen) {
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    // The host window at the top of a screen taller than twice the jack's
    // place: the menu opens below the pointer, past the editor's bottom edge
    // in its window of its own; and low enough that there is no room below:
    // it opens above.
    ASSERT_GT(screenHeight, 2 * 646) << "run on a taller screen";
    struct Case {
        int hostY;
        bool below;
    };
    for (const Case c : {Case{0, true}, Case{screenHeight - 620, false}}) {
        const int hostY = c.hostY;
        SCOPED_TRACE("host window at y " + std::to_string(hostY));
        open();
        XMoveWindow(display, window, 0, hostY);
        XSync(display, False);
        idleFor(100);
        ACableInput* jack = editor().getConnectionManager()->signalInputs().at(kVca1Input);
        const CPoint at = windowPoint(jack->absoluteX(false) + jack->getWidth() / 2,
                                      jack->absoluteY(false) + jack->getHeight() / 2);
        click(at.x, at.y, 3);
        ASSERT_TRUE(idleUntil([] { return shownMenu() != nullptr; })) << "no menu opened";
        juce::Component* menu = shownMenu();
        const juce::Rectangle<int> screen(0, 0, screenWidth, screenHeight);
        const juce::Rectangle<int> shown = menu->getScreenBounds();
        EXPECT_TRUE(screen.contains(shown)) << shown.toString() << " leaves the screen";
        // "Connect", "Remove connection" and the status line, and the two
        // separators between them: all laid out inside the window.
        int rows = 0;
        for (juce::Component* row : menu->getChildren()) {
            if (!row->isVisible()) continue;
            ++rows;
            EXPECT_TRUE(menu->getLocalBounds().contains(row->getBounds()))
                << "a row at " << row->getBounds().toString() << " lies outside the menu's window";
        }
        EXPECT_EQ(rows, 5);
        // The window is the server's, at that place, above the editor.
        const auto native = reinterpret_cast<Window>(menu->getPeer()->getNativeHandle());
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(display, native, &attributes));
        EXPECT_EQ(attributes.map_state, IsViewable);
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display, native, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        EXPECT_TRUE(screen.contains(juce::Rectangle<int>(x, y, attributes.width, attributes.height)));
        Window rootWindow = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        ASSERT_TRUE(XQueryTree(display, DefaultRootWindow(display), &rootWindow, &parent, &children, &count));
        ASSERT_GT(count, 0u);
        EXPECT_EQ(children[count - 1], native) << "the menu is not the topmost window";
        XFree(children);
        const int pointerY = hostY + at.y;
        if (c.below) {
            EXPECT_GE(y, pointerY) << "room below: the menu opens below the pointer";
            EXPECT_GT(y + attributes.height, hostY + 646) << "the menu reaches past the editor's bottom edge";
        } else {
            EXPECT_LE(y + attributes.height, pointerY + jack->getHeight())
                << "no room below: the menu opens above";
        }
        juce::PopupMenu::dismissAllActiveMenus();
        idleUntil([] { return shownMenu() == nullptr; });
        close();
    }
}

TEST_F(EditorOnX, OpeningsClickedMenusAndTheWheelCauseNoXError) {
    for (int cycle = 0; cycle < 5; ++cycle) {
        open();
        ACableInput* jack = editor().getConnectionManager()->signalInputs().at(kVca1Input);
        const CPoint at = windowPoint(jack->absoluteX(false) + jack->getWidth() / 2,
                                      jack->absoluteY(false) + jack->getHeight() / 2);
        click(at.x, at.y, 3);
        idleUntil([] { return shownMenu() != nullptr; });
        click(300, 100);  // away from the menu: it closes
        click(500, 300);  // the panel
        moveTo(500, 300);
        button(5, true);
        button(5, false);
        idleFor(100);
        close();
    }
    EXPECT_TRUE(xErrors.empty()) << xErrors.size() << " X errors:\n" << listed(xErrors);
}

// The sum of a window square's pixels: a knob's frame changes it.
unsigned long long squareSum(Display* display, Window window, int x, int y, int side) {
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(side), static_cast<unsigned>(side),
                              AllPlanes, ZPixmap);
    if (!image) return 0;
    unsigned long long sum = 0;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) sum += (XGetPixel(image, i, j) & 0xffffff) * (1 + i + side * j);
    XDestroyImage(image);
    return sum;
}

// The same for the square of the picture the editor keeps of its window.
unsigned long long squareSum(const juce::Image& picture, int x, int y, int side) {
    unsigned long long sum = 0;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            sum += (picture.getPixelAt(x + i, y + j).getARGB() & 0xffffff) * (1ull + i + side * j);
    return sum;
}

TEST_F(EditorOnX, AHostChangeBeforeAnIdleIsPaintedByThatIdle) {
    open();
    idleFor(200);
    // The VCA section's first knob, in the band the default scroll shows.
    constexpr int kKnobParameter = 0;
    AComponent* knob = nullptr;
    for (int dy = 0; dy < 40 && !knob; dy += 4) knob = editor().getPanel()->componentAt(884, 626 + dy);
    ASSERT_NE(knob, nullptr);
    const CPoint corner = windowPoint(knob->absoluteX(false), knob->absoluteY(false));
    const int side = std::min(knob->getWidth(), knob->getHeight());
    const juce::Image& painted = frame().getCFrame()->getBackBuffer();
    // Changes at every phase of the 34 ms tick: idles come every 30 ms.
    for (int round = 0; round < 8; ++round) {
        const float value = round % 2 ? 0.05f : 0.95f;
        const auto beforePainted = squareSum(painted, corner.x, corner.y, side);
        const auto beforeShown = squareSum(display, window, corner.x, corner.y, side);
        // The host's automation thread.
        std::thread([&] { plugin->setParameter(kKnobParameter, value); }).join();
        idle();
        EXPECT_NE(squareSum(painted, corner.x, corner.y, side), beforePainted)
            << "round " << round << ": the idle after the change did not paint it";
        // The window shows it as soon as the server took JUCE's picture
        // before it: at once on a quiet machine, soon on a loaded one.
        EXPECT_TRUE(idleUntil([&] {
            return squareSum(display, window, corner.x, corner.y, side) != beforeShown;
        })) << "round "
            << round << ": the change is not on the window";
        std::this_thread::sleep_for(std::chrono::milliseconds(7 * round));
    }
}

}  // namespace
}  // namespace ostinar
