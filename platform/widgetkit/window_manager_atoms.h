// The atoms of the window-manager conventions that JUCE names in its
// requests but only looks up, never creates: a desktop's window manager
// creates them, a bare X server (a virtual one, a kiosk) has none, and JUCE
// then sends the look-up's None as the atom of every WM_PROTOCOLS it sets
// and every WM_STATE it reads, each an X error the host's handler hears.
// Creating them first, as any Xlib client setting its protocols does, makes
// those requests valid.
#pragma once

namespace ostinar {

// On the display of DISPLAY, through a short connection of its own; nothing
// without a display or without Xlib. Before JUCE's windowing starts.
void createWindowManagerAtoms();

}  // namespace ostinar
