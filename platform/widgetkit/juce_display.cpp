// JUCE's own X connection, reached through the headers JUCE offers for it;
// in a file of its own, since Xlib's macros would rename words elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "platform/widgetkit/juce_display.h"

namespace ostinar {

void flushJuceDisplay() {
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    if (!windowing || !windowing->getDisplay()) return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xFlush(windowing->getDisplay());
}

void handleQueuedJuceEvents() {
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    if (!windowing || !windowing->getDisplay()) return;
    ::Display* display = windowing->getDisplay();
    int queued = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // QueuedAlready: what the queue holds, without asking the server.
        queued = juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready);
    }
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(
            juce::X11Symbols::getInstance()->xConnectionNumber(display));
}

}  // namespace ostinar
