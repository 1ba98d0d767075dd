#include "gui/editor/zorm_editor.h"

#include <cstdio>
#include <new>
#include <utility>

#include "controlmap/control_map_state.h"
#include "gui/editor/control_ids.h"
#include "gui/editor/page_tops.h"
#include "gui/editor/window_height.h"
#include "gui/editor/zorm_bar.h"
#include "gui/editor/zorm_connection_manager.h"
#include "gui/editor/zorm_gui_interface.h"
#include "gui/editor/zorm_interface.h"
#include "gui/editor/zorm_panel.h"
#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/bitmap_cache.h"
#include "gui/toolkit/juce_gui_setup.h"
#include "platform/widgetkit/clock.h"
#include "plugin/ostinar.h"
#include "presets/preferences.h"
#include "presets/preset_store.h"

namespace ostinar {

namespace {

constexpr int kToolbarBackground = 9100;
constexpr int kPollRestart = ZormEditor::kPollPeriodIdles - 2;

int storedWindowHeight() {
    auto* preferences = getPreferences();
    if (!preferences) return window::kDefaultHeight;
    const juce::String text =
        preferences->getValueWithDefault(kWindowHeightPreference, juce::String(window::kDefaultHeight));
    return window::clampStoredHeight(text.getIntValue());
}

uint64_t keyBit(int note) { return uint64_t{1} << (note - ZormEditor::kLowestKey); }
bool isShownKey(int note) {
    return note >= ZormEditor::kLowestKey && note < ZormEditor::kLowestKey + ZormEditor::kKeyCount;
}

}  // namespace

ZormEditor::ZormEditor(COstinar& p) : AEffGUIEditor(nullptr), plugin(p), clock(&currentTimeMillis) {
    // The plug-in owns the editor; the effect link only serves the kit's edits.
    effect = &p;
    storedHeight = height = storedWindowHeight();
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<VstInt16>(height);
    rect.right = static_cast<VstInt16>(window::kWidth);
    retainBitmapCache();
}

ZormEditor::~ZormEditor() {
    releaseGui();
    releaseBitmapCache();
}

bool ZormEditor::getRect(ERect** out) {
    if (frame && !frame->isDirty()) {
        rect.top = 0;
        rect.left = 0;
        rect.bottom = static_cast<VstInt16>(frame->getHeight());
        rect.right = static_cast<VstInt16>(frame->getWidth());
    }
    return AEffGUIEditor::getRect(out);
}

bool ZormEditor::open(void* parent) {
    // No window without a display; the instance plays on all the same.
    if (!AEffGUIEditor::open(parent)) return false;
    if (parent) installDialogLook();
    guiThread.store(std::this_thread::get_id());
    // What other threads told while the window was closed is read afresh below.
    for (auto kind : {ParameterMailbox::Kind::Value, ParameterMailbox::Kind::LearnState})
        mailbox.collect(kind, [](int, float) {});
    presetChangePending.store(false);
    pendingMidiChannel.store(-1);

    int x = 0;
    int y = 0;
    plugin.getEditorPosition(&x, &y);
    // The stored height first: the panel keeps it as the height its view
    // modes return to and the one close saves.
    storedHeight = height = storedWindowHeight();
    createGui(x, y);

    frame = new CFrame(CRect(x, y, x + window::kWidth, y + height), parent, this);
    aframe->setCFrame(frame);
    frame->addView(aframe);
    toolbar = new ZormBar(CRect(0, 0, window::kWidth, window::kToolbarHeight), frame,
                          gui->getBitmap(kToolbarBackground), instrument.get(), panel);
    toolbar->invalid();
    gui->setToolbar(toolbar);
    frame->addView(toolbar);

    panel->setWindowHeight(storedHeight);
    keysShown = 0;
    saveHeightOnClose = true;
    return true;
}

void ZormEditor::createGui(int /*x*/, int /*y*/) {
    if (aframe) return;
    // Kit coordinates inside the window: the frame lies below the toolbar.
    aframe =
        new AFrame(CRect(0, window::kToolbarHeight, window::kWidth, std::max(height, window::kToolbarHeight)),
                   this, 0, CPoint(0, 0), nullptr, nullptr, nullptr);
    instrument = std::make_unique<ZormInterface>(plugin, this);
    gui = std::make_unique<ZormGuiInterface>(&mailbox);
    instrument->setGui(gui.get());
    gui->setInstrument(instrument.get());
    gui->setFrame(aframe);
    instrument->setZormGui(gui.get());
    // Before the tree: every jack takes the manager from the interface.
    connections = std::make_unique<ZormConnectionManager>(instrument.get(), gui.get());
    instrument->setConnectionManager(connections.get());
    auto root = std::make_unique<ZormPanel>(aframe, instrument.get(), gui.get(), connections.get(), height);
    panel = root.get();
    aframe->setRootPanel(std::move(root));
    aframe->setScrollable(true);
    // The front panel's page, begun where the toolbar cuts no print.
    aframe->scrollTo(window::pageTop(kInitialScroll, height));
}

void ZormEditor::close() {
    AEffGUIEditor::close();
    if (saveHeightOnClose && panel) {
        if (auto* preferences = getPreferences()) {
            preferences->setValue(kWindowHeightPreference, panel->getSavedWindowHeight());
            std::printf("check:%d\n", preferences->getIntValue(kWindowHeightPreference, 0));
            std::fflush(stdout);
        }
    }
    saveHeightOnClose = false;
    releaseGui();
}

void ZormEditor::releaseGui() {
    if (aframe) {
        aframe->closeAll();
        // Learn windows use the GUI interface and show over the tree.
        if (instrument) instrument->releaseLearnWindows();
        if (gui) gui->setToolbar(nullptr);
        if (toolbar && frame) frame->removeView(toolbar, true);
        toolbar = nullptr;
        // The frame destroys the root panel and with it every widget.
        if (frame) {
            frame->removeView(aframe, true);
        } else {
            aframe->forget();
        }
        aframe = nullptr;
        panel = nullptr;
    }
    if (instrument) instrument->setConnectionManager(nullptr);
    connections.reset();
    gui.reset();
    instrument.reset();
    if (frame) {
        frame->forget();
        frame = nullptr;
    }
}

bool ZormEditor::isKeyShownDown(int key) const {
    return key >= 0 && key < kKeyCount && (keysShown >> key & 1) != 0;
}

void ZormEditor::idle() {
    // The X server went: the tree and its dialogs go with the window, which
    // stays empty until the host closes it; the instance plays on.
    if (isWindowLost()) releaseGui();
    const int64_t now = clock();
    const bool tickDue = now - lastTick > kTickPeriodMs - 1;
    // Only what the widgets were told can need painting between ticks.
    const bool delivered = deliverPending();
    const bool told = std::exchange(toldOnGuiThread, false) || delivered;
    if (aframe) {
        if (frame) {
            CPoint mouse;
            frame->getCurrentMouseLocation(mouse);
            CCoord px = 0;
            CCoord py = 0;
            if (frame->getPosition(px, py)) aframe->trackMouse(px, py);
            if (aframe->isVisible()) {
                if (tickDue) {
                    aframe->tick(mouse.x, mouse.y);
                } else if (told) {
                    // What the host changed since the last idle shows at
                    // this one, not at the next tick (idles often come
                    // every 30 ms, just within the tick's period).
                    aframe->showChanges();
                }
            }
        }
        if (toolbar) toolbar->update(now);
    }
    if (tickDue) lastTick = now;
    AEffGUIEditor::idle();
    followDialogWindows();
    if (pollCountdown-- < 0) {
        pollPresetLibrary();
        pollCountdown = kPollRestart;
    }
    if (instrument) {
        instrument->releaseClosedLearnWindows();
        instrument->controlMap().processPendingAssignments();
    }
}

void ZormEditor::pollPresetLibrary() { plugin.presetStore().pollForChanges(); }

bool ZormEditor::onKeyDown(VstKeyCode& key) { return aframe && aframe->keyDown(key); }

bool ZormEditor::onWheel(float distance) {
    if (!frame) return false;
    CPoint where;
    frame->getCurrentMouseLocation(where);
    return frame->onWheel(where, distance, frame->getCurrentMouseButtons());
}

// ---- Notifications ----

void ZormEditor::setParameter(int32_t id, float value) {
    const bool learnState = id >= control::kLearnStateBase;
    const auto kind = learnState ? ParameterMailbox::Kind::LearnState : ParameterMailbox::Kind::Value;
    const int target = learnState ? id - control::kLearnStateBase : id;
    // Off the GUI thread the interface may be going with a closing window:
    // the change waits in the mailbox the interfaces of every opening share.
    if (!onGuiThread()) {
        mailbox.post(kind, target, value);
        return;
    }
    if (!gui) {
        // An older change from another thread must not follow this one.
        mailbox.discard(kind, target);
    } else {
        toldOnGuiThread = true;
        if (learnState) {
            gui->learnStateChanged(target, value);
        } else {
            gui->parameterChanged(target, value);
        }
    }
}

bool ZormEditor::deliverPending() {
    bool told = gui && gui->deliverPendingChanges();
    if (presetChangePending.exchange(false) && toolbar) toolbar->requestFullRefresh();
    if (const int channel = pendingMidiChannel.exchange(-1); channel >= 0 && toolbar)
        toolbar->setMidiChannel(channel);
    const uint64_t keys = keysDown.load(std::memory_order_acquire);
    if (gui) {
        for (uint64_t changed = keys ^ keysShown; changed != 0; changed &= changed - 1) {
            const int key = __builtin_ctzll(changed);
            if (keys >> key & 1) {
                gui->keyOn(kLowestKey + key);
            } else {
                gui->keyOff(kLowestKey + key);
            }
        }
    }
    told = told || (gui && keys != keysShown);
    keysShown = keys;
    return told;
}

void ZormEditor::setMidiChannel(int channel) {
    if (channel < 0) return;
    if (!onGuiThread()) {
        pendingMidiChannel.store(channel);
    } else if (toolbar) {
        toolbar->setMidiChannel(channel);
    }
}

void ZormEditor::presetChanged() {
    if (!onGuiThread()) {
        presetChangePending.store(true);
    } else if (toolbar) {
        toolbar->requestFullRefresh();
    }
}

void ZormEditor::setKeyState(int note, bool down) {
    if (note == -1 && !down) {
        keysDown.store(0, std::memory_order_release);
        return;
    }
    if (!isShownKey(note)) return;
    if (down) {
        keysDown.fetch_or(keyBit(note), std::memory_order_release);
    } else {
        keysDown.fetch_and(~keyBit(note), std::memory_order_release);
    }
}

void ZormEditor::noteOn(int note) { setKeyState(note, true); }
void ZormEditor::noteOff(int note) { setKeyState(note, false); }

std::unique_ptr<PluginEditor> createPluginEditor(COstinar& plugin) {
    return std::unique_ptr<PluginEditor>(new (std::nothrow) ZormEditor(plugin));
}

}  // namespace ostinar
