/*
 * Keeps one process-wide record of JUCE's GUI support and moves it through its stages: initJuceGui
 * brings it up and makes the look, installDialogLook hands the look to JUCE, followDialogWindows
 * makes or drops the tooltip window, and shutdownJuceGui undoes it all. Calls are not counted, so
 * a repeated start does nothing and a single shutdown ends the support for everyone.
 */
#include "gui/toolkit/juce_gui_setup.h"

#include <memory>
#include <mutex>

#include "gui/toolkit/dialog_look.h"
#include "platform/widgetkit/gui_thread.h"

namespace ostinar {

namespace {

constexpr int kTooltipDelayMs = 300;

struct DialogSupport {
    // Not recursive: code run while it is held, window destructors included, must not call back
    // into these functions.
    std::mutex lock;
    bool up = false;
    bool lookInstalled = false;  // JUCE's desktop holds the look
    std::unique_ptr<juce::TooltipWindow> tooltips;
    std::unique_ptr<CMapLookAndFeel> look;
};

DialogSupport& support() {
    static DialogSupport shared;
    return shared;
}

void removeTooltips(DialogSupport& s) {
    if (!s.tooltips) return;
    s.tooltips->removeFromDesktop();
    s.tooltips.reset();
}

}  // namespace

void initJuceGui() {
    DialogSupport& s = support();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.up) return;
    acquireJuceGui();
    s.up = true;
    juce::Font::setFallbackFontName(juce::Font::getDefaultSansSerifFontName());
    if (!s.look) s.look = std::make_unique<CMapLookAndFeel>();
}

void installDialogLook() {
    DialogSupport& s = support();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.up || s.lookInstalled) return;
    // JUCE's desktop holds the default look; making the desktop connects to
    // the X server.
    juce::LookAndFeel::setDefaultLookAndFeel(s.look.get());
    s.lookInstalled = true;
}

void followDialogWindows() {
    DialogSupport& s = support();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.up) return;
    // The tooltip window is not a TopLevelWindow, so it does not count itself here and keep itself
    // alive.
    if (juce::TopLevelWindow::getNumTopLevelWindows() == 0) {
        removeTooltips(s);
    } else if (!s.tooltips) {
        s.tooltips = std::make_unique<juce::TooltipWindow>(nullptr, kTooltipDelayMs);
    }
}

void shutdownJuceGui() {
    DialogSupport& s = support();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.up) return;
    removeTooltips(s);
    // Windows that dialogs left open go with the GUI support.
    const int windows = juce::TopLevelWindow::getNumTopLevelWindows();
    for (int i = 0; i < windows; ++i) {
        // Deleting a window takes it out of JUCE's list, so index 0 is the next one each round.
        juce::TopLevelWindow* window = juce::TopLevelWindow::getTopLevelWindow(0);
        if (!window) break;
        window->removeFromDesktop();
        delete window;
    }
    // JUCE lets go of the look before it is deleted below. If the look was never installed the
    // call is skipped, so no desktop is made just to clear it.
    if (s.lookInstalled) juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    s.lookInstalled = false;
    s.look.reset();
    s.up = false;
    releaseJuceGui();
}

juce::TooltipWindow* dialogTooltipWindow() {
    DialogSupport& s = support();
    std::lock_guard<std::mutex> guard(s.lock);
    // The lock covers only the read: the pointer is dead once followDialogWindows finds no dialog
    // open or the support shuts down.
    return s.tooltips.get();
}

CMapLookAndFeel* dialogLookAndFeel() {
    DialogSupport& s = support();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.look.get();
}

}  // namespace ostinar
