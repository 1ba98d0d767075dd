#pragma once
// The learn menu's name prompt, alerts and question as JUCE windows that do
// not block the host: each opens and returns, and its answer comes on the
// GUI thread when the user closes it. Destroying the dialogs (the editor
// closed) dismisses what is still open, and a late answer is dropped.

#include <memory>

#include "controlmap/learn_menu_support.h"

namespace juce {
class Component;
}

namespace ostinar {

// What makes the dialogs of a new editor opening: JUCE windows by default
// (none are shown without a desktop, as in an offscreen editor), centred on
// the editor's window `over` (null leaves the place to JUCE); tests put
// their own.
using LearnDialogsFactory = std::unique_ptr<LearnMenuDialogs> (*)(bool onDesktop, juce::Component* over);
void setLearnDialogsFactory(LearnDialogsFactory factory);
std::unique_ptr<LearnMenuDialogs> makeLearnDialogs(bool onDesktop, juce::Component* over = nullptr);

}  // namespace ostinar
