// Cost of the patch cables on the editor's thread, against the budgets of
// one editor idle (34 ms apart):
// - "PhysicsIdle190Ropes": one idle's physics for a rope on every one of the
//   190 inputs (3 iterations each at 34 ms); budget 1 ms.
// - "CatchUp100Iterations": the same ropes after a stall of two seconds, the
//   100 iterations a step catches up at most; budget 15 ms.
// - "Draw40CablePatch": the cables of a 40-cable patch drawn in full over the
//   panel (the drawing after a selection or a filter change); budget 8 ms.
//   "Redraw40SwingingCables": the incremental pass of the same patch while
//   every cable swings.
// - "IdleAtRest": idle and paint of the patch once its ropes rest; the
//   counter "redraws" is how many of those passes painted anything (0).
// The counter "ms_per_pass" is the time of one pass.
#include <benchmark/benchmark.h>

#include "bench/realtime_counters.h"

#include <chrono>
#include <memory>

#include "gui/toolkit/a_cable_panel.h"
#include "gui/toolkit/cable_set_view.h"
#include "gui/toolkit/rope.h"
#include "platform/widgetkit/draw_context.h"

namespace {

using namespace ostinar;

constexpr int kInputs = 190;
constexpr int kPatchCables = 40;
constexpr int64_t kIdleMs = 34;
constexpr int64_t kStallMs = 2000;

using ostinar::bench::millisecondsPer;

// Ropes spread over the front panel as a patch lays them: from an input in
// the rack's rows to an output elsewhere, of many lengths and directions.
void fillView(CableSetView& view, int count) {
    for (int i = 0; i < count; ++i) {
        const int x1 = 30 + (i * 97) % 950;
        const int y1 = 40 + (i * 53) % 1280;
        const int x2 = 30 + (i * 211 + 400) % 950;
        const int y2 = 40 + (i * 149 + 300) % 1280;
        if (Rope* rope = view.makeCable(x1, y1, x2, y2, nullptr)) rope->setColour(1 + i % 5);
    }
    view.getPhysics().setProjection(ACablePanel::kProjectionCentreX, ACablePanel::kProjectionCentreY,
                                    ACablePanel::kProjectionFactor);
    // The pointer over the panel, so the push is computed for the nodes near it.
    view.setMouse(500, 600);
}

// Steps 190 ropes `gapMs` apart.
void stepRopes(benchmark::State& state, int64_t gapMs) {
    CableSetView view;
    fillView(view, kInputs);
    int64_t now = 1000;
    view.step(now);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        view.step(now += gapMs);
        benchmark::DoNotOptimize(view.cable(0)->node(20).y);
    }
    state.counters["ms_per_pass"] = millisecondsPer(start, state.iterations());
}

void PhysicsIdle190Ropes(benchmark::State& state) { stepRopes(state, kIdleMs); }
BENCHMARK(PhysicsIdle190Ropes)->Unit(benchmark::kMicrosecond)->UseRealTime();

void CatchUp100Iterations(benchmark::State& state) { stepRopes(state, kStallMs); }
BENCHMARK(CatchUp100Iterations)->Unit(benchmark::kMillisecond)->UseRealTime();

// A cable panel over a flat background, its ropes hanging at rest.
class Patch : public ACablePanel {
public:
    Patch() : ACablePanel(nullptr, nullptr, nullptr) {
        setBounds(0, 0, 1016, 1360);
        fillView(getView(), kPatchCables);
        getView().getFilter().setShowAll(true);
        int64_t t = 1000;
        for (int i = 0; i < 20; ++i) getView().step(t += 1000);
    }
    void drawBackground(CDrawContext* context, const CRect& area, const CPoint&, uint8_t) override {
        context->setFillColor(CColor{70, 70, 72, 255});
        context->fillRect(area);
    }
    int64_t clock = 100000;

protected:
    int64_t now() const override { return clock; }
};

void Draw40CablePatch(benchmark::State& state) {
    Patch patch;
    COffscreenContext window(nullptr, 1016, 1360);
    const CRect all(0, 0, 1016, 1360);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        patch.getView().draw(&window, ACablePanel::kProjectionCentreX, ACablePanel::kProjectionCentreY,
                             ACablePanel::kProjectionFactor, all);
        benchmark::DoNotOptimize(window.getImage().getPixelAt(500, 500));
    }
    state.counters["ms_per_pass"] = millisecondsPer(start, state.iterations());
}
BENCHMARK(Draw40CablePatch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Idles and paints the patch as the editor's frame does, `push` pixels
// sideways before each idle; counts the passes that painted anything.
void idleAndPaint(benchmark::State& state, int push) {
    Patch patch;
    COffscreenContext window(nullptr, 1016, 1360);
    DirtyRegion dirty;
    patch.drawDirty(&window, 0, 0, dirty);
    int redraws = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        patch.getView().pushAll(push, 0);
        push = -push;
        patch.clock += kIdleMs;
        patch.idle();
        dirty.clear();
        if (!patch.isClean()) patch.drawDirty(&window, 0, 0, dirty);
        if (!dirty.isEmpty()) ++redraws;
    }
    state.counters["ms_per_pass"] = millisecondsPer(start, state.iterations());
    state.counters["redraws"] = redraws;
}

void Redraw40SwingingCables(benchmark::State& state) { idleAndPaint(state, 3); }
BENCHMARK(Redraw40SwingingCables)->Unit(benchmark::kMillisecond)->UseRealTime();

void IdleAtRest(benchmark::State& state) { idleAndPaint(state, 0); }
BENCHMARK(IdleAtRest)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
