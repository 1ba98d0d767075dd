// The instrument's patch panel as the editor builds it at each opening: the
// panels with every control of their tables, on a real plug-in instance
// opened offscreen. "BuildPatchPanel": one whole patch panel built and freed
// (the work of an opening; the goal is 50 ms). "FullRedrawOfPatchPanel":
// every widget of the 1016 x 1360 panel drawn once into an image (the goal
// is 25 ms). "RackSlotChange": the user exchanges the noise source in a 1U
// slot for the ring modulator and back through the module menu, each time
// with a cable from the leaving module: the unplugging, the exchange of
// panels and the redraw of what changed on the patch panel (the goal is
// 5 ms a change). The counter "ms_per_pass" is the time of one pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/plugin_rig.h"
#include "bench/realtime_counters.h"
#include "gui/editor/module_panel.h"
#include "gui/editor/rack_1u.h"
#include "gui/editor/zorm_design_panel.h"
#include "gui/editor/zorm_editor.h"
#include "gui/editor/zorm_gui_interface.h"
#include "gui/editor/zorm_interface.h"
#include "gui/editor/zorm_panel.h"
#include "platform/vst2/host/host_callback.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/option_menu.h"
#include "plugin/ostinar.h"

namespace {

using namespace ostinar;

constexpr int kWindowHeight = 646;

struct OpenEditor {
    OpenEditor() {
        {
            Vst2HostCallback::CreationScope scope(host);
            plugin.reset(static_cast<COstinar*>(createEffectInstance(&Vst2HostCallback::callback)));
        }
        host.attach(plugin->getAeffect());
        plugin->dispatcher(effEditOpen, 0, 0, nullptr, 0.0f);
    }
    ~OpenEditor() {
        plugin->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
        plugin.reset();
    }
    ZormEditor& editor() { return *static_cast<ZormEditor*>(plugin->pluginEditor()); }

    struct Deleter {
        void operator()(COstinar* p) const { delete p; }
    };
    bench::PrivateDataFolder folder;
    Vst2HostCallback host;
    std::unique_ptr<COstinar, Deleter> plugin;
};

void BM_BuildPatchPanel(benchmark::State& state) {
    OpenEditor open;
    ZormEditor& editor = open.editor();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto panel =
            std::make_unique<ZormPanel>(editor.getAFrame(), editor.getInterface(), editor.getGuiInterface(),
                                        editor.getInterface()->getZormConnectionManager(), kWindowHeight);
        benchmark::DoNotOptimize(panel.get());
        panel.reset();
    }
    state.counters["ms_per_pass"] = bench::millisecondsPer(start, state.iterations());
    editor.getGuiInterface()->setPanel(editor.getPanel());
}
BENCHMARK(BM_BuildPatchPanel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullRedrawOfPatchPanel(benchmark::State& state) {
    OpenEditor open;
    ZormPanel& panel = *open.editor().getPanel();
    COffscreenContext image(nullptr, panel.getWidth(), panel.getHeight());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) panel.draw(&image, 0, 0);
    state.counters["ms_per_pass"] = bench::millisecondsPer(start, state.iterations());
}
BENCHMARK(BM_FullRedrawOfPatchPanel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RackSlotChange(benchmark::State& state) {
    OpenEditor open;
    ZormPanel& panel = *open.editor().getPanel();
    Rack1U& rack = *panel.getDesignPanel()->getRack1U();
    ZormInterface& interface = *open.editor().getInterface();
    constexpr int kSlot = 7;
    constexpr int kNoise = 7;
    constexpr int kRingMod = 8;
    const int slotParameter = Rack1U::kShape.firstSlotParameter + kSlot;
    interface.setParameter(slotParameter, static_cast<float>(kNoise));
    COffscreenContext image(nullptr, panel.getWidth(), panel.getHeight());
    panel.draw(&image, 0, 0);
    COptionMenu* menu = rack.getMenu();
    bool noiseShown = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Mixer input 1 fed by the module about to leave.
        interface.setParameter(664, noiseShown ? 88.0f : 152.0f);
        rack.showModuleMenu(slotParameter, 0, 0);
        menu->reportChoice(menu, noiseShown ? kRingMod : kNoise);
        noiseShown = !noiseShown;
        DirtyRegion dirty;
        panel.drawDirty(&image, 0, 0, dirty);
        benchmark::DoNotOptimize(dirty);
    }
    state.counters["ms_per_pass"] = bench::millisecondsPer(start, state.iterations());
    if (rack.slotPanel(kSlot)->getName() != (noiseShown ? "Noise" : "Ring Mod"))
        state.SkipWithError("no exchange");
}
BENCHMARK(BM_RackSlotChange)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
