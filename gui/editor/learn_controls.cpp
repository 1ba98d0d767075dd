// The toolbar's MIDI-learn controls: the configuration menu and the learn
// button, both driven by the learn support over the instance's control-map
// state; its name prompt and alerts are the editor's dialogs.
#include "controlmap/control_map_state.h"
#include "gui/editor/learn_dialogs.h"
#include "gui/editor/zorm_bar.h"
#include "gui/editor/zorm_interface.h"
#include "gui/toolkit/bitmap_cache.h"
#include "platform/widgetkit/buttons.h"
#include "platform/widgetkit/font.h"
#include "platform/widgetkit/frame.h"
#include "platform/widgetkit/option_menu.h"

namespace ostinar {

namespace {

constexpr long kLearnMenuStyle = kNoTextStyle | kMultipleCheckStyle;
constexpr CColor kLearnMenuColour{203, 188, 169, 255};

}  // namespace

void ZormBar::buildLearnControls(CFrame* frame) {
    if (!interface) return;
    learnDialogs = makeLearnDialogs(frame != nullptr && frame->isWindowed(),
                                    frame ? frame->getDesktopComponent() : nullptr);
    learnSupport = std::make_unique<LearnMenuSupport>(this, *learnDialogs);
    learnMenu = addControl(new COptionMenu(CRect(861, 0, 873, 24), this, kLearnMenu, getBitmap(99100),
                                           getBitmap(99101), kLearnMenuStyle),
                           "MIDI assignment menu");
    learnMenu->setFont(kNormalFontSmall);
    learnMenu->setFontColor(kLearnMenuColour);
    learnSupport->rebuildMenu(interface->controlMap());
    learnButton = addControl(new COnOffButton(CRect(827, 0, 861, 24), this, kLearnButton, getBitmap(99102)),
                             "Learn MIDI assignment");
    showLearnControls();
}

void ZormBar::learnCommand(CControl* control) {
    if (!learnSupport) return;
    learnSupport->valueChanged(static_cast<int>(control->getTag()), control->getValue(),
                               interface->controlMap());
    showLearnControls();
}

void ZormBar::showLearnControls() {
    if (!learnSupport) return;
    // Learn mode also changes without the button (a configuration chosen
    // from the menu ends it): the button follows.
    const float on = interface->controlMap().learnMode() ? 1.0f : 0.0f;
    if (learnButton->getValue() != on) {
        learnButton->setValue(on);
        learnButton->setDirty(true);
    }
    if (learnSupport->revision() == learnRevisionShown) return;
    learnRevisionShown = learnSupport->revision();
    learnMenu->removeAllEntry();
    learnMenu->setCurrent(-1);
    for (const LearnMenuEntry& entry : learnSupport->entries()) {
        if (entry.separator) {
            learnMenu->addSeparator();
        } else {
            learnMenu->addEntry(entry.text.toStdString(),
                                entry.checked ? CMenuItem::kChecked : CMenuItem::kNoFlags);
        }
    }
    learnMenu->setDirty(true);
}

void ZormBar::learnMenuActivity() {
    if (interface) interface->closeLearnMenu();
}

}  // namespace ostinar
