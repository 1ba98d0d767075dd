// From a widget to the host through a real plug-in instance: the toolkit's
// instrument interface forwards to the plug-in object, and a knob dragged in
// the offscreen frame reports begin-edit, automation and end-edit to the
// host in that order.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/a_knob.h"
#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/gui_interface.h"
#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/styles.h"
#include "platform/vst2/host/host_callback.h"
#include "platform/widgetkit/events.h"
#include "plugin/ostinar.h"
#include "plugin/params/display_text.h"
#include "plugin/params/long_names.h"
#include "plugin_test_support.h"
#include "tests/gui/toolkit/toolkit_fixture.h"

namespace ostinar {
namespace {

// Records begin-edit, automation and end-edit in the order they arrive.
class EditOrderHost : public Vst2HostCallback {
public:
    VstIntPtr handle(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt) override {
        // Opcodes other than these three leave the label null and are not logged.
        const char* what = opcode == audioMasterBeginEdit  ? "begin "
                           : opcode == audioMasterAutomate ? "auto "
                           : opcode == audioMasterEndEdit  ? "end "
                                                           : nullptr;
        if (what) {
            std::lock_guard<std::mutex> guard(lock);
            log.push_back(what + std::to_string(index));
        }
        // The base class still answers every opcode, logged or not. The lock is already released
        // here, so a nested callback could log without deadlock.
        return Vst2HostCallback::handle(effect, opcode, index, value, ptr, opt);
    }
    // Hands over the log and leaves it empty, so each call returns only what arrived since the
    // last one. The tests also call it just to drop earlier entries.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> guard(lock);
        return std::exchange(log, {});
    }

private:
    std::mutex lock;
    std::vector<std::string> log;
};

using PluginInstrument = test::NoLearnInstrument;

struct Deleter {
    void operator()(COstinar* p) const { delete p; }
};

class EditorWidgetRoad : public test::PrivateDataFolder {
protected:
    // The creation scope has to be open before the instance is made, while attach can only follow,
    // as it needs the AEffect of the finished plug-in.
    void SetUp() override {
        test::PrivateDataFolder::SetUp();
        Vst2HostCallback::CreationScope scope(host);
        plugin.reset(static_cast<COstinar*>(createEffectInstance(&Vst2HostCallback::callback)));
        ASSERT_NE(plugin, nullptr);
        host.attach(plugin->getAeffect());
        instrument = std::make_unique<PluginInstrument>(plugin.get());
        // The instrument and the gui refer to each other, so both directions are set before a test
        // builds widgets on them.
        instrument->setGui(&gui);
        gui.setInstrument(instrument.get());
    }
    // The instrument holds a raw pointer to the plug-in and so goes first; the plug-in goes before
    // the data folder's own teardown.
    void TearDown() override {
        instrument.reset();
        plugin.reset();
        test::PrivateDataFolder::TearDown();
    }

    EditOrderHost host;
    std::unique_ptr<COstinar, Deleter> plugin;
    GuiInterface gui;
    std::unique_ptr<PluginInstrument> instrument;
};

TEST_F(EditorWidgetRoad, KnobDragReachesTheHostAsBeginAutomationAndEnd) {
    constexpr int kId = 5;
    // Declared before the frame so that it outlives the knob, which keeps a pointer to it.
    KnobStyle style(nullptr, 40, 40, 64, false);
    AFrame frame(CRect(0, 0, 400, 300), nullptr, 0, CPoint(), nullptr, instrument.get(), &gui);
    auto root = std::make_unique<APanel>(instrument.get(), &gui);
    root->setBounds(0, 0, 400, 300);
    // The panel owns the knob and the frame then takes the panel, so this plain pointer is good
    // for as long as the frame lives.
    AKnob* knob = root->add(std::make_unique<AKnob>(&style, instrument.get(), kId, -1, true));
    knob->setPosition(100, 100);
    frame.setRootPanel(std::move(root));
    plugin->setParameter(kId, 0.25f);
    // Drops what creation and the direct setParameter call may have logged, leaving only the drag
    // to be compared.
    host.take();

    // The knob is 40 by 40 at (100, 100), so the press hits its centre.
    CPoint at(120, 120);
    frame.onMouseDown(at, kLButton);
    CPoint up(120, 88);
    frame.onMouseMoved(up, kLButton);
    CPoint further(120, 56);
    frame.onMouseMoved(further, kLButton);
    frame.onMouseUp(further, 0);

    // Two moves give two automation calls, and the release adds none of its own.
    EXPECT_EQ(host.take(), (std::vector<std::string>{"begin 5", "auto 5", "auto 5", "end 5"}));
    // The pointer rises 64 pixels in all, from 120 to 56, and that adds 0.5 to the starting 0.25.
    EXPECT_FLOAT_EQ(plugin->getParameter(kId), 0.75f);
    // With the style's 64, a value of 0.75 gives 0.75 * 64 = 48.
    EXPECT_EQ(knob->getFrameIndex(), 48);
}

TEST_F(EditorWidgetRoad, BaseInterfaceForwardsNamesTextsAndLearnability) {
    EXPECT_EQ(instrument->longName(5), parameterLongName(5));
    // Without this check, two empty names would pass the comparison above.
    EXPECT_FALSE(instrument->longName(5).empty());
    plugin->setParameter(5, 0.5f);
    EXPECT_EQ(instrument->displayText(5), parameterDisplayText(5, plugin->programRecord()));
    EXPECT_TRUE(instrument->longName(5000).empty());
    EXPECT_TRUE(instrument->isLearnable(411));
    EXPECT_FALSE(instrument->isLearnable(412));
    host.take();
    instrument->setParameter(400, 0.5f);  // above the host's ids: no automation
    EXPECT_FLOAT_EQ(plugin->getParameter(400), 0.5f);
    EXPECT_TRUE(host.take().empty());
    host.setVendorString("Logic Pro");
    EXPECT_EQ(instrument->hostType(), 6);
    EXPECT_EQ(instrument->knobMode(), 2);
}

}  // namespace
}  // namespace ostinar
