// The instrument's patch panel as the editor builds it at each opening: the
// panels with every control of their tables, on a real plug-in instance
// opened offscreen. "BuildPatchPanel": one whole patch panel built and freed
// (the work of an opening; the goal is 50 ms). "FullRedrawOfPatchPanel":
// every widget of the 1016 x 1360 panel drawn once into an image (the goal
// is 25 ms). The counter "ms_per_pass" is the time of one pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/plugin_rig.h"
#include "bench/realtime_counters.h"
#include "gui/editor/zorm_editor.h"
#include "gui/editor/zorm_gui_interface.h"
#include "gui/editor/zorm_interface.h"
#include "gui/editor/zorm_panel.h"
#include "platform/vst2/host/host_callback.h"
#include "platform/widgetkit/draw_context.h"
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

}  // namespace

BENCHMARK_MAIN();
