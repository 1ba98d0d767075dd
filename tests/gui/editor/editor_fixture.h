// A real plug-in instance with its editor, opened offscreen (no display):
// the host records what the plug-in asks of it, the editor's idle runs on a
// clock the test sets, and the data folder is a fresh temporary one.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "gui/editor/zorm_editor.h"
#include "gui/editor/zorm_gui_interface.h"
#include "gui/editor/zorm_interface.h"
#include "gui/toolkit/a_parameter_receptor.h"
#include "platform/vst2/host/host_callback.h"
#include "plugin/ostinar.h"
#include "tests/plugin/plugin_test_support.h"

namespace ostinar::test {

inline int64_t fakeNowMs = 1000;
inline int64_t fakeClock() { return fakeNowMs; }

// Records every value and learn state it is told.
struct RecordingReceptor : AParameterReceptor {
    void parameterChanged(int id, float value) override { values.push_back({id, value}); }
    void learnStateChanged(float state) override { learnStates.push_back(state); }
    std::vector<std::pair<int, float>> values;
    std::vector<float> learnStates;
};

class EditorRig : public PrivateDataFolder {
protected:
    struct Deleter {
        void operator()(COstinar* p) const { delete p; }
    };

    void SetUp() override {
        PrivateDataFolder::SetUp();
        fakeNowMs = 1000;
    }
    void TearDown() override {
        plugin.reset();
        PrivateDataFolder::TearDown();
    }

    void create() {
        plugin.reset();
        {
            Vst2HostCallback::CreationScope scope(host);
            plugin.reset(static_cast<COstinar*>(createEffectInstance(&Vst2HostCallback::callback)));
        }
        ASSERT_NE(plugin, nullptr);
        host.attach(plugin->getAeffect());
        editor().setClock(&fakeClock);
    }
    ZormEditor& editor() { return *static_cast<ZormEditor*>(plugin->pluginEditor()); }
    VstIntPtr dispatch(VstInt32 opcode, void* ptr = nullptr) {
        return plugin->dispatcher(opcode, 0, 0, ptr, 0.0f);
    }
    // Offscreen: no parent window.
    void open() { ASSERT_EQ(dispatch(effEditOpen), 1); }
    void close() { dispatch(effEditClose); }
    void idle(int64_t advanceMs = ZormEditor::kTickPeriodMs) {
        fakeNowMs += advanceMs;
        dispatch(effEditIdle);
    }
    ZormInterface& interface() { return *editor().getInterface(); }
    ZormGuiInterface& gui() { return *editor().getGuiInterface(); }

    Vst2HostCallback host;
    std::unique_ptr<COstinar, Deleter> plugin;
};

}  // namespace ostinar::test
