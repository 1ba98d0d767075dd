#pragma once
// The plug-in's editor: the window the host opens. The plug-in object makes
// one at its construction and keeps it for its whole life; the host opens
// and closes the window any number of times. Each opening builds a fresh
// widget tree from the plug-in's current state, with the toolbar and the two
// bridge objects; each close destroys them all.
//
// The host's idle calls drive all the periodic work: changes the plug-in
// reported from other threads reach the widgets, the panel ticks at most
// every 34 ms (hover, the widgets' idle, cable physics), the toolbar
// updates, the kit redraws what changed (a change the widgets were told
// between ticks at that very idle), the preset library is polled at
// the 2nd idle and then every 42nd, and the MIDI-learn ties queued by the
// MIDI side are made.
//
// Threads: open, close, idle, getRect, keys and the wheel come on the host's
// GUI thread, which the opening records. Notifications (setParameter,
// noteOn/noteOff, presetChanged, setMidiChannel) come on any thread, the
// audio thread included: on the GUI thread they reach the widgets at once;
// from any other thread they only leave a value in the editor's
// preallocated mailbox (the one its GUI interface delivers from) or an
// atomic flag, which the next idle hands on. So
// no other thread ever touches the widget tree, the toolbar or the bridge
// objects that close destroys, and none waits or allocates.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "gui/toolkit/parameter_mailbox.h"
#include "platform/widgetkit/gui_editor.h"
#include "plugin/plugin_editor.h"

namespace ostinar {

class AFrame;
class COstinar;
class ZormBar;
class ZormConnectionManager;
class ZormGuiInterface;
class ZormInterface;
class ZormPanel;

class ZormEditor : public AEffGUIEditor, public CControlListener, public PluginEditor {
public:
    static constexpr int kTickPeriodMs = 34;
    static constexpr int kPollPeriodIdles = 42;
    static constexpr int kInitialScroll = 322;
    static constexpr int kKeyCount = 61;
    static constexpr int kLowestKey = 36;

    explicit ZormEditor(COstinar& plugin);
    ~ZormEditor() override;

    bool getRect(ERect** rect) override;
    // parent: the host's X11 window; null opens an offscreen window (tests).
    bool open(void* parent) override;
    void close() override;
    void idle() override;
    bool onKeyDown(VstKeyCode& key) override;
    bool onWheel(float distance) override;
    void valueChanged(CControl*) override {}

    // ---- What the plug-in tells (any thread) ----
    void setParameter(int32_t id, float value) override;
    void setMidiChannel(int channel) override;
    void presetChanged() override;
    void noteOn(int note) override;
    void noteOff(int note) override;
    AEffEditor* hostEditor() override { return this; }

    // ---- Read-outs (GUI thread) ----
    AFrame* getAFrame() const { return aframe; }
    ZormPanel* getPanel() const { return panel; }
    ZormBar* getToolbar() const { return toolbar; }
    ZormInterface* getInterface() const { return instrument.get(); }
    ZormGuiInterface* getGuiInterface() const { return gui.get(); }
    ZormConnectionManager* getConnectionManager() const { return connections.get(); }
    COstinar& getPlugin() const { return plugin; }
    int getHeight() const { return height; }
    // Whether the on-screen keyboard shows key k (0..60) pressed.
    bool isKeyShownDown(int key) const;

    // The millisecond clock of the idle's timing (tests put their own).
    using Clock = int64_t (*)();
    void setClock(Clock c) { clock = c; }

protected:
    // The shared preset library's poll; tests count it.
    virtual void pollPresetLibrary();

private:
    void createGui(int x, int y);
    // Everything an opening built, in the order that keeps each part's
    // links valid until it goes: toolbar, frame with the widget tree, the
    // connection manager (its jacks gone, still registered with the GUI
    // interface), the GUI interface, the instrument interface, the kit frame.
    void releaseGui();
    bool onGuiThread() const { return std::this_thread::get_id() == guiThread.load(); }
    // True when it told the widgets anything.
    bool deliverPending();
    void setKeyState(int note, bool down);

    COstinar& plugin;
    AFrame* aframe = nullptr;
    std::unique_ptr<ZormInterface> instrument;
    std::unique_ptr<ZormGuiInterface> gui;
    std::unique_ptr<ZormConnectionManager> connections;
    ZormPanel* panel = nullptr;
    ZormBar* toolbar = nullptr;
    int pollCountdown = 0;
    int height;
    int storedHeight;
    int64_t lastTick = -1;
    bool saveHeightOnClose = false;
    // A change told to the widgets on the GUI thread since the last idle.
    bool toldOnGuiThread = false;
    Clock clock;

    std::atomic<std::thread::id> guiThread{};
    // Changes told on other threads, kept across openings; each opening's
    // GUI interface posts into it too and delivers from it at the idle.
    ParameterMailbox mailbox;
    std::atomic<bool> presetChangePending{false};
    std::atomic<int> pendingMidiChannel{-1};
    // Keys the plug-in played, one bit each, and the state shown last.
    std::atomic<uint64_t> keysDown{0};
    uint64_t keysShown = 0;
};

}  // namespace ostinar
