// Each factory sound, restored as a host restores it, opens in an editor that
// shows the input jack of every cable it patches: no cable ends on a jack that
// its module's face hides or that sits in no rack slot, where the musician can
// neither see it nor unplug it. (Some outputs are offered only in the cable
// menus: their end has no place on the panel by design.)
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gui/toolkit/a_cable_input.h"
#include "gui/editor/control_ids.h"
#include "gui/editor/zorm_panel.h"
#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/cable_value.h"
#include "plugin/params/parameter_table.h"
#include "tests/gui/editor/editor_fixture.h"
#include "tools/factory-presets/factory_library.h"

namespace ostinar::test {
namespace {

// The control ids of the input jacks the panel shows: in the widget tree,
// shown.
void collectShownInputs(AComponent* c, std::set<int>& inputs) {
    if (!c->isShown()) return;
    if (auto* input = dynamic_cast<ACableInput*>(c)) inputs.insert(input->getId());
    if (auto* panel = dynamic_cast<APanel*>(c)) {
        for (int i = 0; i < panel->childCount(); ++i) collectShownInputs(panel->childAt(i), inputs);
    }
}

class FactoryFacesTest : public EditorRig {};

TEST_F(FactoryFacesTest, EveryFactorySoundsCablesEndOnJacksItsPanelsShow) {
    for (const factory::PresetDesign& design : factory::factoryPresets()) {
        const std::string name(design.name);
        create();
        std::vector<std::uint8_t> chunk = factory::presetChunk(design);
        plugin->dispatcher(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()), chunk.data(), 0.0f);
        open();
        idle();
        std::set<int> shown;
        collectShownInputs(editor().getPanel(), shown);
        ASSERT_FALSE(shown.empty()) << name;
        int cables = 0;
        for (int id = 0; id < kStoredParameterCount; ++id) {
            if (parameterKind(id) != ParameterKind::Cable) continue;
            const int output = cableOutputOf(plugin->getParameter(id));
            if (output < 0) continue;
            ++cables;
            // A driver's jack shows the cable of its first oscillator.
            const int composite = control::compositeShowing(id);
            const int jack = composite >= 0 ? composite : id;
            EXPECT_TRUE(shown.contains(jack)) << name << ": input " << id << " from output " << output;
        }
        EXPECT_GT(cables, 0) << name;
        close();
    }
}

}  // namespace
}  // namespace ostinar::test
