// The editor on a real X window of a virtual X server, used as a musician
// uses it: the pointer crosses the module titles (each shows its hover
// frame), a slot's module menu is opened, run over and used, the pointer
// crosses the titles again and the panel scrolls under it. What the window
// then shows of the patch panel must be what a freshly opened editor draws
// for the same modules, scroll and pointer: no hover frame left behind, none
// missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/editor/module_panel.h"
#include "gui/editor/module_rack.h"
#include "gui/editor/rack_1u.h"
#include "gui/editor/rack_2u.h"
#include "gui/editor/zorm_design_panel.h"
#include "gui/editor/zorm_panel.h"
#include "gui/toolkit/a_display.h"
#include "tests/gui/editor/x11/editor_on_x.h"

namespace ostinar {
namespace {

using test::EditorOnX;
using test::kToolbarHeight;
using test::listed;
using test::shownMenu;
using test::xErrors;

class EditorRedrawOnX : public EditorOnX {
protected:
    std::vector<ModuleRack*> racks() {
        ZormDesignPanel* design = editor().getPanel()->getDesignPanel();
        return {design->getRack2U(), design->getRack1U()};
    }

    // The panels standing in the slots now, both racks.
    std::vector<ModulePanel*> standing() {
        std::vector<ModulePanel*> out;
        for (ModuleRack* rack : racks())
            for (int slot = 0; slot < rack->slotCount(); ++slot) out.push_back(rack->slotPanel(slot));
        return out;
    }

    // The window point on a panel's hover cadre (its header band): a click
    // there opens the slot's module menu.
    CPoint onTitle(ModulePanel* panel) {
        const AComponent* cadre = panel->getCadre();
        return windowPoint(panel->absoluteX(false) + cadre->getX() + cadre->getWidth() / 2,
                           panel->absoluteY(false) + cadre->getY() + cadre->getHeight() / 2);
    }

    // The pointer runs over every title in turn, resting a moment on each.
    void crossTitles() {
        for (ModulePanel* panel : standing()) {
            const CPoint at = onTitle(panel);
            moveTo(at.x, at.y);
            idleFor(90);
        }
    }

    void moveToScreen(int x, int y) {
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
        XFlush(display);
    }

    void wheel(unsigned buttonNumber) {
        button(buttonNumber, true);
        button(buttonNumber, false);
    }

    // The patch panel's part of the window once nothing moves any more: two
    // grabs a while apart agree.
    juce::Image settledPanel() {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        auto take = [&] {
            return grab(0, kToolbarHeight, attributes.width, attributes.height - kToolbarHeight);
        };
        juce::Image last = take();
        for (int round = 0; round < 40; ++round) {
            idleFor(250);
            juce::Image now = take();
            if (differingPixels(last, now).count == 0) return now;
            last = now;
        }
        ADD_FAILURE() << "the window never came to rest";
        return last;
    }

    struct Difference {
        long count = 0;
        juce::Rectangle<int> bounds;
    };
    static Difference differingPixels(const juce::Image& a, const juce::Image& b) {
        Difference d;
        if (a.getBounds() != b.getBounds()) {
            d.count = -1;
            return d;
        }
        for (int y = 0; y < a.getHeight(); ++y) {
            for (int x = 0; x < a.getWidth(); ++x) {
                if (a.getPixelAt(x, y).getARGB() == b.getPixelAt(x, y).getARGB()) continue;
                const juce::Rectangle<int> one(x, y, 1, 1);
                d.bounds = d.count++ == 0 ? one : d.bounds.getUnion(one);
            }
        }
        return d;
    }

    static std::string savedForALook(const juce::Image& picture, const std::string& name) {
        const juce::File file =
            juce::File(juce::String(::testing::TempDir())).getChildFile(juce::String(name) + ".png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(picture, out);
        return file.getFullPathName().toStdString();
    }
};

TEST_F(EditorRedrawOnX, AfterASlotMenuHoversAndScrollsThePanelIsWhatAFreshEditorDraws) {
    open();
    idleFor(300);
    crossTitles();

    // The first 1U slot's menu, opened on its title; the pointer runs down
    // its rows, which lie over the racks, and chooses the last, "Empty".
    ModuleRack* rack1U = racks()[1];
    ModulePanel* leaving = rack1U->slotPanel(0);
    ASSERT_NE(leaving, rack1U->blankPanel(0)) << "the first 1U slot holds a module";
    const CPoint title = onTitle(leaving);
    moveTo(title.x, title.y);
    idleFor(90);
    click(title.x, title.y);
    ASSERT_TRUE(idleUntil([] { return shownMenu() != nullptr; })) << "the slot's menu did not open";
    std::vector<juce::Rectangle<int>> rows;
    for (juce::Component* row : shownMenu()->getChildren())
        if (row->isVisible()) rows.push_back(row->getScreenBounds());
    ASSERT_FALSE(rows.empty());
    for (const juce::Rectangle<int>& row : rows) {
        moveToScreen(row.getCentreX(), row.getCentreY());
        idleFor(40);
    }
    const juce::Point<int> empty = rows.back().getCentre();
    moveToScreen(empty.x, empty.y);
    idleFor(60);
    button(1, true);
    idleFor(60);
    button(1, false);
    ASSERT_TRUE(idleUntil([&] { return rack1U->slotPanel(0) == rack1U->blankPanel(0); }))
        << "choosing \"Empty\" left the module in its slot";
    ASSERT_TRUE(idleUntil([] { return shownMenu() == nullptr; }));

    // The titles again, then a notch of the wheel while the pointer rests
    // on a title: what lies under it changes without a move.
    crossTitles();
    const CPoint rest = onTitle(racks()[0]->slotPanel(1));
    moveTo(rest.x, rest.y);
    idleFor(120);
    wheel(5);
    ASSERT_TRUE(idleUntil([&] { return frame().getScrollOffset() == ZormEditor::kInitialScroll + 30; }));
    const juce::Image used = settledPanel();

    // The same modules, scroll and pointer in an editor opened afresh.
    close();
    open();
    moveTo(rest.x, rest.y);
    idleFor(120);
    wheel(5);
    ASSERT_TRUE(idleUntil([&] { return frame().getScrollOffset() == ZormEditor::kInitialScroll + 30; }));
    const juce::Image fresh = settledPanel();

    const Difference d = differingPixels(used, fresh);
    EXPECT_EQ(d.count, 0) << "the used editor's panel differs from a fresh one's in " << d.count
                          << " pixels within " << d.bounds.toString() << " (panel coordinates at scroll "
                          << frame().getScrollOffset() << "); pictures: " << savedForALook(used, "used")
                          << ", " << savedForALook(fresh, "fresh");
    EXPECT_TRUE(xErrors.empty()) << xErrors.size() << " X errors:\n" << listed(xErrors);
}

}  // namespace
}  // namespace ostinar
