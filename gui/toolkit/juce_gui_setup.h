// JUCE's GUI support for the plug-in's dialogs, up while a plug-in instance
// lives: started by the first instance, stopped by the last.
//
// The first instance may be built on any thread and in a process without a
// display, so starting puts nothing on the desktop and makes no desktop: the
// dialogs' look becomes JUCE's default when the first editor window opens.
//
// The dialogs' tooltip window (300 ms) lives on the GUI thread, only while a
// dialog window is open (followDialogWindows): it polls the pointer with two
// X round trips every tenth of a second, which would otherwise be most of
// what an untouched editor costs.
#pragma once

namespace juce {
class TooltipWindow;
}

namespace ostinar {

class CMapLookAndFeel;

void initJuceGui();
void shutdownJuceGui();
// On the GUI thread, once JUCE's display is open (an editor window's open):
// the dialogs' look becomes JUCE's default. Nothing while the GUI support is
// down or when done already.
void installDialogLook();
// On the GUI thread, at every editor idle: makes the tooltip window while a
// JUCE dialog window (a top-level window) is open and deletes it once none
// is; does nothing while the GUI support is down.
void followDialogWindows();

// What is installed now (null when nothing).
juce::TooltipWindow* dialogTooltipWindow();
CMapLookAndFeel* dialogLookAndFeel();

}  // namespace ostinar
