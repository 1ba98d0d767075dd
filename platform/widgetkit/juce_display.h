// JUCE's connection to the X server of its windows.
#pragma once

namespace ostinar {

// JUCE paints a window only when the server finished its last picture of
// it: this reads the server's word on those pictures, which JUCE would
// otherwise read only at its next frame timer. `window` is the peer's
// native handle.
void takeFinishedPaints(void* window);

// Sends the requests JUCE left in its connection's buffer (a window's new
// pixels, say) to the server now, without waiting for a reply, so that no
// event is read past JUCE's own loop. Nothing while JUCE has no display.
void flushJuceDisplay();

}  // namespace ostinar
