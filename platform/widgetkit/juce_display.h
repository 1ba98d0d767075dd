// JUCE's connection to the X server of its windows.
#pragma once

namespace ostinar {

// Sends the requests JUCE left in its connection's buffer (a window's new
// pixels, say) to the server now, without waiting for a reply, so that no
// event is read past JUCE's own loop. Nothing while JUCE has no display.
void flushJuceDisplay();

}  // namespace ostinar
