// Both racks with every module placed, drawn as the whole patch panel's
// picture: arrangements of the slot parameters between them stand each
// module of both racks in some slot. In each, every slot's panel lies at its
// slot's rectangle: the picture shows its background (and header) wherever
// none of its controls lies, and the widget under each of its jacks' centres
// is that jack. Each module's hover frame goes round its title.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "gui/editor/module_panel.h"
#include "gui/editor/rack_1u.h"
#include "gui/editor/rack_2u.h"
#include "gui/editor/zorm_design_panel.h"
#include "gui/toolkit/a_cable.h"
#include "gui/toolkit/a_display.h"
#include "gui/toolkit/bitmap_cache.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"
#include "tests/gui/editor/panel_rig.h"
#include "tests/gui/editor/rack_arrangements.h"
#include "tests/platform/widgetkit/pixels.h"
#include "tools/panel-picture/panel_picture.h"

namespace ostinar::test {
namespace {

class ModuleRacksSnapshotTest : public PanelRig {
protected:
    // No cable crosses the picture.
    void unplugEverything() {
        for (const auto& [id, jack] : interface().getConnectionManager()->signalInputs())
            interface().setParameter(id, -1.0f);
    }

    juce::Image snapshot(const std::string& name) {
        const std::filesystem::path file = PrivateDataFolder::root / (name + ".png");
        EXPECT_TRUE(panel_picture::writePng(panel_picture::draw(root()), file));
        juce::Image read = juce::ImageFileFormat::loadFrom(juce::File(file.string()));
        EXPECT_TRUE(read.isValid()) << file;
        return read;
    }

    // The picture inside the panel standing at (x, y) where no control of
    // it lies: its background, or its header inside the header band.
    // Returns the pixels that differ; `counted` how many were compared.
    int backgroundMismatches(const juce::Image& picture, ModulePanel& panel, int x, int y, int& counted) {
        CBitmap* background = panel.getBackgroundId() > 0 ? getBitmap(panel.getBackgroundId()) : nullptr;
        CBitmap* header = panel.getHeaderId() > 0 ? getBitmap(panel.getHeaderId()) : nullptr;
        const ModuleRect band = panel.getShape().header;
        int wrong = 0;
        counted = 0;
        for (int py = 0; py < panel.getHeight(); ++py) {
            for (int px = 0; px < panel.getWidth(); ++px) {
                if (at(x + px, y + py) != &panel) continue;
                const bool inBand = header && px >= band.x && px < band.x + band.width && py >= band.y &&
                                    py < band.y + band.height && px - band.x < header->image().getWidth() &&
                                    py - band.y < header->image().getHeight();
                if (!inBand && !background) continue;
                const CColor expected = inBand ? pixelAt(header->image(), px - band.x, py - band.y)
                                               : pixelAt(background->image(), px, py);
                ++counted;
                wrong += pixelAt(picture, x + px, y + py) == expected ? 0 : 1;
            }
        }
        return wrong;
    }
};

TEST_F(ModuleRacksSnapshotTest, EveryModuleStandsAtItsSlotWithItsJacksUnderTheirCentres) {
    unplugEverything();
    std::vector<std::string> seen;
    for (int a = 0; a < moduleArrangements(root()); ++a) {
        arrangeModules(root(), interface(), a);
        idle();
        const juce::Image picture = snapshot("racks-" + std::to_string(a));
        ASSERT_EQ(picture.getWidth(), 1016);
        for (const PlacedRack& r : placedRacks(root())) {
            const RackShape& shape = r.rack->getShape();
            for (int s = 0; s < shape.slotCount; ++s) {
                ModulePanel& panel = *r.rack->slotPanel(s);
                const int x = r.x + s * shape.pitch;
                const std::string where = panel.getName() + " in slot " + std::to_string(s);
                if (panel.getName() != ModuleRack::kEmptyText) seen.push_back(panel.getName());
                EXPECT_EQ(panel.getParent(), r.rack) << where;
                EXPECT_EQ(panel.absoluteX(false), x) << where;
                EXPECT_EQ(panel.absoluteY(false), r.y) << where;
                int counted = 0;
                EXPECT_EQ(backgroundMismatches(picture, panel, x, r.y, counted), 0) << where;
                EXPECT_GT(counted, panel.getWidth() * panel.getHeight() / 4) << where;
                for (const auto* list : {&panel.inputs(), &panel.outputs()}) {
                    for (AComponent* jack : *list) {
                        if (!panel.contains(jack)) continue;
                        const int cx = x + jack->getX() + jack->getWidth() / 2;
                        const int cy = r.y + jack->getY() + jack->getHeight() / 2;
                        EXPECT_EQ(at(cx, cy), jack) << where << ": " << static_cast<ACable*>(jack)->getName();
                        EXPECT_TRUE(jack->isShown() && jack->isActive()) << where;
                    }
                }
            }
        }
    }
    // The arrangements together showed every module of both racks.
    for (const PlacedRack& r : placedRacks(root())) {
        for (int m = 0; m < r.rack->moduleCount(); ++m) {
            const std::string name = r.rack->module(m)->getName();
            EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
        }
    }
}

}  // namespace
}  // namespace ostinar::test

namespace ostinar::test {
namespace {

// With the pointer on its header, each module of both racks (and each blank
// plate) shows its hover frame round its title: every pixel the hover
// changes is a frame pixel, and none of them lay on the yellow print.
TEST_F(ModuleRacksSnapshotTest, EachModulesHoverFrameGoesRoundItsTitleNotThroughIt) {
    ZormDesignPanel* design = root().getDesignPanel();
    for (ModuleRack* rack : std::initializer_list<ModuleRack*>{design->getRack1U(), design->getRack2U()}) {
        std::vector<ModulePanel*> panels;
        for (int m = 0; m < rack->moduleCount(); ++m) panels.push_back(rack->module(m));
        panels.push_back(rack->blankPanel(0));
        for (ModulePanel* panel : panels) {
            SCOPED_TRACE(panel->getName());
            auto picture = [panel] {
                COffscreenContext context(nullptr, panel->getWidth(), panel->getHeight());
                panel->draw(&context, 0, 0);
                return context.getImage().createCopy();
            };
            panel->mouseExited();
            const juce::Image plain = picture();
            const AComponent* cadre = panel->getCadre();
            panel->mouseMoved(cadre->getX() + cadre->getWidth() / 2, cadre->getY() + cadre->getHeight() / 2);
            const juce::Image hovered = picture();
            panel->mouseExited();
            int changed = 0;
            int overPrint = 0;
            for (int y = 0; y < plain.getHeight(); ++y) {
                for (int x = 0; x < plain.getWidth(); ++x) {
                    const juce::Colour before = plain.getPixelAt(x, y);
                    if (before == hovered.getPixelAt(x, y)) continue;
                    ++changed;
                    if (before.getRed() > 200 && before.getGreen() > 180 && before.getBlue() < 80)
                        ++overPrint;
                }
            }
            EXPECT_GT(changed, 0) << "no hover frame";
            EXPECT_EQ(overPrint, 0) << "the hover frame covers pixels of the title";
        }
    }
}

}  // namespace
}  // namespace ostinar::test
