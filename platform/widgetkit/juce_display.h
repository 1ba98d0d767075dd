// JUCE's connection to the X server of its windows.
#pragma once

namespace ostinar {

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
