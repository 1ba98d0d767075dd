#pragma once
// The editor's information boxes: a JUCE message box with the info icon and
// its one default button, shown without waiting (a click reaches the editor
// inside the host's event handling, where a modal loop would hold the host's
// GUI thread) and centred on the editor's window, so that it opens over the
// editor rather than wherever the middle of the desktop falls.
//
// Threads: the GUI thread.

namespace juce {
class Component;
class String;
}  // namespace juce

namespace ostinar {

// `over` is the editor's window (CFrame::getDesktopComponent); null leaves
// the place to JUCE.
void showInfoBox(juce::Component* over, const juce::String& title, const juce::String& message);

}  // namespace ostinar
