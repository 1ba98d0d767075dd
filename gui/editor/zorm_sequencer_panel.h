#pragma once
// The sequencer panel: the top band of the patch panel (1002 x 323 at
// (14, 9)). On the left the eight-step sequencer: three rows of step values,
// per-step wait, repeat, link and next-step controls, step jump and row
// buttons, the clock (rate, tempo sync, on, off, direction), glides, the type
// of the fourth output, trigger inputs, a lamp per step and the clock lamp.
// On the right the effects that follow the two VCA buses: the filter bank,
// the delay and the chorus or phaser, whose two pages share one place and
// follow parameter 424; a click on the section's title switches them.
//
// The panel owns everything it builds: the controls shown as its children,
// the page not shown, and the styles, label arrays and menu-only jacks in
// its kit; all go at the editor's close.
//
// Threads: the GUI thread only. The page follows 424 through the panel's
// receptor, which the GUI interface calls on the GUI thread only (a change
// from another thread waits in the editor's mailbox until its idle), so the
// child list never changes under a drawing or mouse pass.

#include <array>
#include <memory>

#include "gui/editor/effects_section_table.h"
#include "gui/editor/panel_controls.h"
#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/a_parameter_receptor.h"

namespace ostinar {

class AHighlightCadre;
class ALamp;
class CBitmap;
class ZormInterface;

class ZormSequencerPanel : public APanel, public AParameterReceptor {
public:
    using Page = std::array<AComponent*, effects_section::kPageControls>;

    explicit ZormSequencerPanel(ZormInterface* interface);
    ~ZormSequencerPanel() override;

    // The step lamps follow the engine's step, the clock lamp the LFO 2 tick
    // read for this idle.
    void idle() override;
    // The section title switches the page through parameter 424.
    bool mouseDown(int x, int y, long buttons) override;
    // The parent's background, then the current page's picture.
    void drawBackground(CDrawContext* context, const CRect& area, const CPoint& offset,
                        uint8_t alpha) override;
    // 424 above 0.5 shows the phaser page, else the chorus page.
    void parameterChanged(int id, float value) override;
    void learnStateChanged(float /*state*/) override {}

    // -1 before the first change, then 0 chorus or 1 phaser.
    int getEffectPage() const { return effectPage; }
    const Page& chorusPage() const { return chorusControls; }
    const Page& phaserPage() const { return phaserControls; }
    ALamp* stepLamp(int step) const;
    ALamp* getClockLamp() const { return clockLamp; }
    int getLastStep() const { return lastStep; }
    AHighlightCadre* getTitleCadre() const { return effectTitleCadre; }

private:
    using HeldPage = std::array<std::unique_ptr<AComponent>, effects_section::kPageControls>;

    void build();
    void showPage(int page);

    ZormInterface* interface;
    PanelKit kit;
    std::array<CBitmap*, 2> pictures{};
    int effectPage = -1;
    AHighlightCadre* effectTitleCadre = nullptr;
    Page chorusControls{};
    Page phaserControls{};
    // The controls of the page not shown (the other page's are children).
    HeldPage heldChorus;
    HeldPage heldPhaser;
    std::array<ALamp*, 8> stepLamps{};
    int lastStep = 0;
    ALamp* clockLamp = nullptr;
};

}  // namespace ostinar
