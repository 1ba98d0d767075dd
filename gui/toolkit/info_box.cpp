/*
 * Passes both texts to JUCE with no callback, so the caller is not told when the box closes.
 */
#include "gui/toolkit/info_box.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostinar {

void showInfoBox(juce::Component* over, const juce::String& title, const juce::String& message) {
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, title, message, {}, over);
}

}  // namespace ostinar
