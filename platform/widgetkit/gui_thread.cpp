#include "platform/widgetkit/gui_thread.h"

#include <mutex>

#include <juce_events/juce_events.h>

#include "platform/widgetkit/juce_display.h"

namespace juce {
// JUCE's own single pass over the system queue (declared in its sources, not
// in a public header).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace ostinar {

namespace {

std::mutex& guiLock() {
    static std::mutex lock;
    return lock;
}
int users = 0;  // under guiLock

}  // namespace

void acquireJuceGui() {
    std::lock_guard<std::mutex> guard(guiLock());
    // JUCE's message queue only: its display opens with an editor window.
    if (users++ == 0) juce::initialiseJuce_GUI();
}

void releaseJuceGui() {
    std::lock_guard<std::mutex> guard(guiLock());
    if (users == 0) return;
    if (--users == 0) {
        closeJuceDisplay();
        juce::shutdownJuce_GUI();
    }
}

bool isJuceGuiUp() {
    std::lock_guard<std::mutex> guard(guiLock());
    return users > 0;
}

void adoptGuiThread() {
    if (auto* manager = juce::MessageManager::getInstanceWithoutCreating())
        manager->setCurrentThreadAsMessageThread();
}

void pumpGuiMessages(int limit) {
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (!manager || !manager->isThisTheMessageThread()) return;
    for (int i = 0; i < limit; ++i) {
        if (!juce::dispatchNextMessageOnSystemQueue(true)) break;
    }
    handleQueuedJuceEvents();
    retireLostJuceDisplay();
}

}  // namespace ostinar
