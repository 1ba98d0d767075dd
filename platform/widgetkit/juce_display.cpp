// JUCE's own X connection, reached through the headers JUCE offers for it;
// in a file of its own, since Xlib's macros would rename words elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "platform/widgetkit/juce_display.h"

#include <cstdlib>

#include "platform/widgetkit/window_manager_atoms.h"
#include "platform/widgetkit/x_connection_loss.h"

namespace ostinar {

namespace {

// JUCE's live connection, or null.
::Display* liveDisplay() {
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    if (!windowing || isXConnectionLost()) return nullptr;
    return windowing->getDisplay();
}

bool displayNamed() {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && *name != '\0';
}

}  // namespace

bool openJuceDisplay() {
    if (::Display* display = liveDisplay()) {
        // Guarded whoever opened it (JUCE does when anything asks its desktop).
        guardXConnection(display);
        {
            // A round trip finds a server that went while no window was open.
            juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xSync(display, False);
        }
        if (liveDisplay()) return true;
    }
    retireLostJuceDisplay();
    if (auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating()) {
        if (windowing->getDisplay()) return false;  // a lost one whose windows remain
        juce::XWindowSystem::deleteInstance();      // one that found no server
    }
    if (!displayNamed()) return false;
    // Before JUCE looks them up, once per connection.
    createWindowManagerAtoms();
    auto* windowing = juce::XWindowSystem::getInstance();
    if (!windowing->getDisplay()) {
        // No server: nothing stays, the next open tries again.
        juce::XWindowSystem::deleteInstance();
        return false;
    }
    guardXConnection(windowing->getDisplay());
    // The desktop's screens are those of this server, whichever the last was.
    // (The desktop hands them out const; they are its own, not constant.)
    const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays()).refresh();
    return true;
}

bool isJuceDisplayLost() { return isXConnectionLost(); }

void retireLostJuceDisplay() {
    if (!isXConnectionLost() || juce::ComponentPeer::getNumPeers() > 0) return;
    closeJuceDisplay();
}

void closeJuceDisplay() {
    // Still guarded while it closes: a server that went unseen is met here.
    juce::XWindowSystem::deleteInstance();
    releaseXConnection();
}

void flushJuceDisplay() {
    ::Display* display = liveDisplay();
    if (!display) return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xFlush(display);
}

void handleQueuedJuceEvents() {
    ::Display* display = liveDisplay();
    if (!display) return;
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
