// JUCE's GUI support for the plug-in's dialogs, up while a plug-in instance
// lives: started by the first instance, stopped by the last.
//
// The first instance may be built on any thread, so starting puts nothing on
// the desktop: the dialogs' tooltip window (300 ms) starts at the first
// editor open, on the GUI thread (startDialogTooltips).
#pragma once

namespace juce {
class TooltipWindow;
}

namespace ostinar {

class CMapLookAndFeel;

void initJuceGui();
void shutdownJuceGui();
// On the GUI thread, when an editor opens; does nothing once started or
// while the GUI support is down.
void startDialogTooltips();

// What is installed now (null when nothing).
juce::TooltipWindow* dialogTooltipWindow();
CMapLookAndFeel* dialogLookAndFeel();

}  // namespace ostinar
