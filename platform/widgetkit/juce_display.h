// JUCE's connection to the X server of its windows.
//
// The connection opens with the first editor window, not with the plug-in:
// a process that never shows an editor (a render, a scan) talks to no X
// server, needs none, and cannot be ended by one going away. Once open it
// stays for the life of JUCE's GUI support, guarded against its loss (see
// x_connection_loss.h): when the server goes, the editors drop their windows
// at their next idle, the instances play on, and the dead connection is
// closed once no window of it is left, so that a later editor opens on a
// server that came back.
//
// Threads: the GUI thread (JUCE's message thread) only, except
// isJuceDisplayLost, which any thread may ask.
#pragma once

namespace ostinar {

// At an editor window's open: true when JUCE's windowing has a live
// connection, opening it on the display DISPLAY names if there is none.
// False, with nothing opened, when DISPLAY is unset or empty (JUCE would
// guess ":0"), when no server answers there, and while windows of a lost
// connection remain.
bool openJuceDisplay();
// Whether JUCE's connection broke. The windows on it show nothing any more.
bool isJuceDisplayLost();
// After a loss: closes the dead connection once no JUCE window is left.
// Nothing while the connection lives.
void retireLostJuceDisplay();
// Closes JUCE's connection, if any (the GUI support is going down).
void closeJuceDisplay();

// Sends the requests JUCE left in its connection's buffer (a window's new
// pixels, say) to the server now, without waiting for a reply, so that no
// event is read past JUCE's own loop. Nothing while JUCE has no display.
void flushJuceDisplay();

// Handles the events a query of JUCE's has already read from the server into
// its connection's queue: JUCE's loop handles events when bytes arrive on the
// connection, so these would wait for the next ones (a pointer that moved
// once and rests would not be seen to have moved). Nothing while JUCE has no
// display or nothing is queued.
void handleQueuedJuceEvents();

}  // namespace ostinar
