// Both racks with every module placed, drawn as the whole patch panel's
// picture: arrangements of the slot parameters between them stand each
// module of both racks in some slot. In each, every slot's panel lies at its
// slot's rectangle: the picture shows its background (and header) wherever
// none of its controls lies, and the widget under each of its jacks' centres
// is that jack.
#include <filesystem>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "gui/editor/module_panel.h"
#include "gui/editor/rack_1u.h"
#include "gui/editor/rack_2u.h"
#include "gui/editor/zorm_design_panel.h"
#include "gui/toolkit/a_cable.h"
#include "gui/toolkit/bitmap_cache.h"
#include "platform/widgetkit/bitmap.h"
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
