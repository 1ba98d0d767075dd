#include "gui/editor/zorm_sequencer_panel.h"

#include "gui/editor/sequencer_panel_table.h"
#include "gui/editor/zorm_gui_interface.h"
#include "gui/editor/zorm_interface.h"
#include "gui/toolkit/a_display.h"
#include "gui/toolkit/a_lamp.h"
#include "platform/widgetkit/bitmap.h"

namespace ostinar {

namespace {

namespace fx = effects_section;
namespace seq = sequencer_panel;

}  // namespace

ZormSequencerPanel::ZormSequencerPanel(ZormInterface* i) : APanel(nullptr, nullptr), interface(i), kit(i) {
    ZormGuiInterface* gui = interface ? interface->getZormGui() : nullptr;
    for (std::size_t page = 0; page < pictures.size(); ++page)
        pictures[page] = gui ? gui->getBitmap(fx::kPictureBitmaps[page]) : nullptr;
    build();
    effectTitleCadre = add(std::make_unique<AHighlightCadre>());
    parameterChanged(fx::kPageParameter, interface ? interface->getParameter(fx::kPageParameter) : 0.0f);
    if (gui) gui->addReceptor(fx::kPageParameter, this);
}

ZormSequencerPanel::~ZormSequencerPanel() {
    if (ZormGuiInterface* gui = interface ? interface->getZormGui() : nullptr)
        gui->removeReceptor(fx::kPageParameter, this);
    // The controls use the kit's styles and labels: they go first.
    destroyChildren();
    for (HeldPage* held : {&heldChorus, &heldPhaser})
        for (auto& control : *held) control.reset();
}

void ZormSequencerPanel::build() {
    kit.addStyles(seq::styles());
    kit.addLabels(seq::kOutput4Labels, seq::output4Labels());
    kit.addLabels(seq::kWaitLabels, seq::waitLabels());
    kit.addLabels(seq::kNextStepLabels, seq::nextStepLabels());
    kit.build(*this, seq::leadingControls());
    kit.build(*this, fx::filterBankAndDelay());

    // Both pages are made and placed; neither is shown until the page is chosen.
    const std::span<const ControlRow> chorusRows = fx::chorusSection();
    const std::vector<AComponent*> chorus = kit.build(*this, chorusRows);
    std::size_t slot = 0;
    for (std::size_t i = 0; i < chorusRows.size(); ++i) {
        if (fx::onBothPages(chorusRows[i].id)) continue;
        chorusControls[slot] = chorus[i];
        heldChorus[slot] = removeChild(chorus[i]);
        ++slot;
    }
    const std::vector<AComponent*> phaser = kit.build(*this, fx::phaserPage());
    for (std::size_t i = 0; i < phaser.size(); ++i) {
        phaserControls[i] = phaser[i];
        heldPhaser[i] = removeChild(phaser[i]);
    }

    const std::span<const ControlRow> rows = seq::trailingControls();
    const std::vector<AComponent*> built = kit.build(*this, rows);
    std::size_t step = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].widget != Widget::kLamp) continue;
        auto* lamp = static_cast<ALamp*>(built[i]);
        if (step < stepLamps.size()) {
            stepLamps[step++] = lamp;
        } else {
            clockLamp = lamp;
        }
    }
    // Lamp 1 until the first idle reads the engine's step.
    lastStep = 0;
    if (stepLamps[0]) stepLamps[0]->setLit(1);
    if (clockLamp) clockLamp->setLit(0);
}

ALamp* ZormSequencerPanel::stepLamp(int step) const {
    return step >= 0 && step < seq::kSteps ? stepLamps[static_cast<std::size_t>(step)] : nullptr;
}

void ZormSequencerPanel::idle() {
    if (interface) {
        const int step = interface->sequencerStep();
        if (step != lastStep && stepLamp(step)) {
            if (ALamp* previous = stepLamp(lastStep)) previous->setLit(0);
            stepLamp(step)->setLit(1);
            lastStep = step;
        }
        if (clockLamp) clockLamp->setLit(interface->lfo2TickedThisIdle() ? 1 : 0);
    }
    APanel::idle();
}

bool ZormSequencerPanel::mouseDown(int px, int py, long buttons) {
    if (px >= fx::kTitleLeft && px <= fx::kTitleRight && py >= fx::kTitleTop && py <= fx::kTitleBottom) {
        if (interface) {
            const float value = interface->getParameter(fx::kPageParameter);
            interface->setParameter(fx::kPageParameter,
                                    static_cast<float>(static_cast<int>(value + 1.0f) % 2));
        }
        return true;
    }
    return APanel::mouseDown(px, py, buttons);
}

void ZormSequencerPanel::parameterChanged(int /*id*/, float value) {
    showPage(value > 0.5f ? fx::kPhaserPage : fx::kChorusPage);
    invalidate();
}

void ZormSequencerPanel::showPage(int page) {
    if (page == effectPage) return;
    const bool phaser = page == fx::kPhaserPage;
    const Page& leaving = phaser ? chorusControls : phaserControls;
    HeldPage& leavingHeld = phaser ? heldChorus : heldPhaser;
    HeldPage& arriving = phaser ? heldPhaser : heldChorus;
    for (std::size_t i = 0; i < leaving.size(); ++i) {
        if (!leaving[i] || !contains(leaving[i])) continue;
        // A drag on a control that goes ends here, so its edit is closed.
        leaving[i]->endGestures();
        leavingHeld[i] = removeChild(leaving[i]);
    }
    for (auto& control : arriving)
        if (control) addChild(std::move(control));
    effectPage = page;
    const fx::Bounds& cadre = fx::kTitleCadres[static_cast<std::size_t>(page)];
    if (effectTitleCadre) effectTitleCadre->setBounds(cadre.x, cadre.y, cadre.width, cadre.height);
}

void ZormSequencerPanel::drawBackground(CDrawContext* context, const CRect& area, const CPoint& offset,
                                        uint8_t alpha) {
    APanel::drawBackground(context, area, offset, alpha);
    if (effectPage < 0) return;
    CBitmap* picture = pictures[static_cast<std::size_t>(effectPage)];
    if (!picture) return;
    // The redrawn area in panel coordinates, and its overlap with the picture.
    CRect overlap(offset.x, offset.y, offset.x + area.width(), offset.y + area.height());
    overlap.bound(CRect(fx::kPictureX, fx::kPictureY, fx::kPictureX + fx::kPictureWidth,
                        fx::kPictureY + fx::kPictureHeight));
    if (overlap.isEmpty()) return;
    CRect dest(overlap);
    dest.offset(area.left - offset.x, area.top - offset.y);
    picture->draw(context, dest, CPoint(overlap.left - fx::kPictureX, overlap.top - fx::kPictureY));
}

}  // namespace ostinar
