#pragma once
// The 2U panel of one of the three filters. Its face follows the filter's
// type (parameter 453, 457 or 461): multimode, low-pass, high-pass or
// coupler, each with its own background and its own knobs and modulation
// jacks, all created once and moved on and off the panel. A click on the
// title band steps to the next type through the parameter, whose change
// brings the new face back.
//
// Two modulation inputs share one place: "Freq. modulation 1" shows in the
// low- and high-pass faces, "Res. modulation" in the other two; the other
// one is hidden, out of the cable menus, its cable not drawn. The user's
// click into a face removes the cable of the input that face hides; a type
// arriving from a preset, the host or automation only changes the face, so
// the patch sounds and saves the same whether the editor is open or not.
//
// Threads: the GUI thread only. The receptor is called on the GUI thread
// (a change from another thread waits in the editor's mailbox until its
// idle), so the child list never changes under a drawing or mouse pass.

#include <array>
#include <string>

#include "gui/editor/module_panel.h"
#include "gui/editor/modules/filter_panel_table.h"
#include "gui/toolkit/a_parameter_receptor.h"

namespace ostinar {

class ZormFilterPanel : public Panel2U, public AParameterReceptor {
public:
    // Filter `filter` from 0, constructed like the rack's other numbered modules.
    ZormFilterPanel(ZormInterface* interface, std::string name, ModifiableRack* rack, int filter);
    ~ZormFilterPanel() override;

    // Shows face 0..3; any other value shows none of the face controls.
    // Removes no cable.
    void setLayout(int layout);
    // The jacks of the panel; of the two sharing one place, only the one
    // the face shows.
    void setJacksVisible(bool visible) override;
    void parameterChanged(int id, float value) override;
    void learnStateChanged(float /*state*/) override {}

    // The title band steps to the next type; the label row above it opens
    // the module menu.
    bool mouseDown(int x, int y, long buttons) override;
    bool mouseMoved(int x, int y) override;
    bool mouseExited() override;
    // The whole panel whatever the clip, with the hover frames on top.
    void drawRect(CDrawContext* context, int x, int y, const CRect& area) override;
    void draw(CDrawContext* context, int x, int y) override;

    int getFilterIndex() const { return filterIndex; }
    int getLayout() const { return layout; }
    AComponent* control(filter_panel::Part part) const { return parts[part]; }
    bool isHoverLabel() const { return hoverLabel; }
    bool isHoverTitle() const { return hoverTitle; }

private:
    // A modulation input the face does not show is hidden and inactive: it
    // takes no click, is left out of the cable menus and its cable, which
    // still sounds, is not drawn.
    void showFaceInputs();

    int filterIndex;
    bool jacksVisible = true;
    int selectId;
    int layout = -1;
    bool hoverLabel = false;
    bool hoverTitle = false;
    std::array<AComponent*, filter_panel::kPartCount> parts{};
};

}  // namespace ostinar
