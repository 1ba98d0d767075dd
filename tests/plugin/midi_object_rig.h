#pragma once
// The plug-in object in process, made through the factory as a host makes it
// and tied to a host callback, so its read-outs (editor, control map, lock)
// can be checked beside what it plays.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio_host_rig.h"
#include "plugin/ostinar.h"
#include "headless_editor.h"

namespace ostinar::test {

class PluginObjectRig : public PrivateDataFolder {
protected:
    HeadlessEditorScope headless;
    struct Deleter {
        void operator()(COstinar* p) const { delete p; }
    };

    void SetUp() override {
        PrivateDataFolder::SetUp();
        create();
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
        plugin->resume();
    }

    HeadlessEditor& editor() { return *static_cast<HeadlessEditor*>(plugin->pluginEditor()); }
    // Starts the instance again with one configuration, "Rig", as the
    // default: `controls` are its <control> elements.
    void restartWithControlMap(const std::string& controls) {
        plugin.reset();
        writeFile(dataFolder() / "control" / "Rig.xml",
                  R"(<map name="Rig" id="1"><map name="map">)" + controls + "</map></map>");
        create();
    }

    void send(const std::vector<MidiAt>& items) {
        MidiList list(items);
        plugin->processEvents(list.get());
    }
    // The same, then a callback of no frames: the events at offset 0 take
    // effect, as they do at the start of a block, and nothing is rendered.
    void sendAndApply(const std::vector<MidiAt>& items) {
        send(items);
        render(0);
    }
    // Renders whole engine blocks: one control-map step each.
    void renderBlocks(int blocks) { render(blocks * kBlockSize); }
    void render(int frames) {
        std::vector<float> left(static_cast<std::size_t>(frames)), right(left);
        float* outputs[2] = {left.data(), right.data()};
        plugin->processReplacing(nullptr, outputs, frames);
    }

    Vst2HostCallback host;
    std::unique_ptr<COstinar, Deleter> plugin;
};

}  // namespace ostinar::test
