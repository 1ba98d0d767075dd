// JUCE's GUI support and its message thread in a plug-in.
//
// Design: JUCE's message thread is the host's GUI thread, the one that calls
// the editor's open and idle. Opening an editor makes the calling thread
// JUCE's message thread; every editor idle drains JUCE's queue without
// blocking (X events of our windows, timers, asynchronous callbacks such as
// menu results). No JUCE GUI call is made from any other thread. All
// instances of the process share this one set-up: two open editors idle on
// the same thread and drain the same queue.
//
// The GUI support itself is counted: it starts with the first user and
// stops with the last. Starting it puts nothing on the desktop and talks to
// no X server (the display opens with the first editor window, see
// juce_display.h), so a plug-in may be built on any thread and in a process
// without a display.
#pragma once

namespace ostinar {

void acquireJuceGui();
void releaseJuceGui();
bool isJuceGuiUp();

// The calling thread becomes JUCE's message thread (editor open).
void adoptGuiThread();
// Runs what JUCE's queue holds now, at most `limit` messages; never waits.
// Closes a lost display once its windows are gone.
void pumpGuiMessages(int limit = 256);

}  // namespace ostinar
