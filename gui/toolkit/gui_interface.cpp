/*
 * Passes parameter values and learn states to the receptors registered under an id, and hands out
 * widget styles. Both kinds of change enter through notify, which delivers at once on the GUI
 * thread and otherwise posts to the mailbox; deliverPendingChanges later sends the posted ones
 * down the same path. parameterChangedInt skips the mailbox and calls the receptors on the
 * caller's own thread.
 */
#include "gui/toolkit/gui_interface.h"

#include "gui/toolkit/a_parameter_receptor.h"

namespace ostinar {

// The constructing thread becomes the GUI thread for good. ownMailbox must stay declared before
// mailbox, because the reference may be bound to what it owns.
GuiInterface::GuiInterface(ParameterMailbox* lent)
    : guiThread(std::this_thread::get_id()),
      ownMailbox(lent ? nullptr : std::make_unique<ParameterMailbox>()),
      mailbox(lent ? *lent : *ownMailbox) {}

GuiInterface::~GuiInterface() = default;

void GuiInterface::setInstrument(InstrumentInterface* i) { instrument = i; }
InstrumentInterface* GuiInterface::getInstrument() { return instrument; }

void GuiInterface::parameterChanged(int id, float value) { notify(ParameterMailbox::Kind::Value, id, value); }

void GuiInterface::parameterChangedInt(int id, unsigned value) {
    const auto range = receptors.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) it->second->parameterChangedInt(id, value);
}

void GuiInterface::learnStateChanged(int id, float state) {
    notify(ParameterMailbox::Kind::LearnState, id, state);
}

void GuiInterface::notify(ParameterMailbox::Kind kind, int id, float value) {
    if (!isGuiThread()) {
        mailbox.post(kind, id, value);
        return;
    }
    // An older change from another thread must not follow this one.
    mailbox.discard(kind, id);
    deliver(kind, id, value);
}

void GuiInterface::deliver(ParameterMailbox::Kind kind, int id, float value) {
    // Only values pass through the virtual show, so an override of it sees no learn states.
    if (kind == ParameterMailbox::Kind::Value) {
        show(id, value);
    } else {
        tell(kind, id, value);
    }
}

void GuiInterface::show(int id, float value) { tell(ParameterMailbox::Kind::Value, id, value); }

void GuiInterface::tell(ParameterMailbox::Kind kind, int id, float value) {
    const auto range = receptors.equal_range(id);
    // The iterator has to survive each call, so a receptor must not remove its own registration
    // from within it; adding one does not invalidate the iterator.
    for (auto it = range.first; it != range.second; ++it) {
        if (kind == ParameterMailbox::Kind::Value) {
            it->second->parameterChanged(id, value);
        } else {
            it->second->learnStateChanged(value);
        }
    }
}

bool GuiInterface::deliverPendingChanges() {
    bool any = false;
    for (auto kind : {ParameterMailbox::Kind::Value, ParameterMailbox::Kind::LearnState})
        mailbox.collect(kind, [this, kind, &any](int id, float v) {
            // Counts even when no receptor is registered for the id.
            any = true;
            deliver(kind, id, v);
        });
    return any;
}

void GuiInterface::addReceptor(int id, AParameterReceptor* receptor) { receptors.emplace(id, receptor); }

void GuiInterface::removeReceptor(int id, AParameterReceptor* receptor) {
    const auto range = receptors.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == receptor) {
            receptors.erase(it);
            // The erased iterator cannot be advanced, and one call removes one registration only.
            return;
        }
    }
}

template <typename Style>
Style* GuiInterface::styleAt(std::vector<Style>& list, void (GuiInterface::*fill)(), int i) {
    // Filled on first use because a virtual call from the base constructor would not reach a
    // derived class's fill. The returned pointer leads into the vector, so the list must not grow
    // while a widget still holds one.
    if (list.empty()) (this->*fill)();
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? &list[static_cast<std::size_t>(i)] : nullptr;
}

SliderStyle* GuiInterface::sliderStyle(int i) {
    return styleAt(sliderStyles, &GuiInterface::fillSliderStyles, i);
}
KnobStyle* GuiInterface::knobStyle(int i) { return styleAt(knobStyles, &GuiInterface::fillKnobStyles, i); }
SwitchStyle* GuiInterface::switchStyle(int i) {
    return styleAt(switchStyles, &GuiInterface::fillSwitchStyles, i);
}
JackStyle* GuiInterface::jackStyle(int i) { return styleAt(jackStyles, &GuiInterface::fillJackStyles, i); }
ButtonStyle* GuiInterface::buttonStyle(int i) {
    return styleAt(buttonStyles, &GuiInterface::fillButtonStyles, i);
}
ADisplayStyle* GuiInterface::displayStyle(int i) {
    return styleAt(displayStyles, &GuiInterface::fillDisplayStyles, i);
}
ChoiceStyle* GuiInterface::choiceStyle(int i) {
    return styleAt(choiceStyles, &GuiInterface::fillChoiceStyles, i);
}

}  // namespace ostinar
