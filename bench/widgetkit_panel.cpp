// Drawing cost of the editor's panel with the widget kit's software
// renderer. "FullPanelPass": the 1016 x 1360 background, 450 knob frames of
// 44 x 45 drawn without their key colour and clipped to their place, and 120
// labels, into the panel's offscreen buffer, then the visible band copied to
// the window's buffer; the counter "ms_per_pass" is the time of one pass.
// "IdleWithNothingToDraw": a frame's idle when no view changed; the counter
// "cpu_percent_at_30hz" is the share of one core that idling 30 times a
// second takes.
#include <benchmark/benchmark.h>

#include "bench/realtime_counters.h"

#include <chrono>
#include <string>
#include <vector>

#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/frame.h"

namespace {

using namespace ostinar;

constexpr int kPanelWidth = 1016;
constexpr int kPanelHeight = 1360;
constexpr int kKnobs = 450;
constexpr int kLabels = 120;
constexpr int kKnobWidth = 44;
constexpr int kKnobHeight = 45;
constexpr int kKnobFrames = 64;
constexpr int kVisibleHeight = 622;

using ostinar::bench::millisecondsPer;

void FullPanelPass(benchmark::State& state) {
    CBitmap background(2003);
    CBitmap knob(6004);
    COffscreenContext panel(nullptr, kPanelWidth, kPanelHeight);
    COffscreenContext window(nullptr, kPanelWidth, kVisibleHeight);
    const int columns = kPanelWidth / (kKnobWidth + 2);
    std::vector<std::string> labels;
    for (int i = 0; i < kLabels; ++i) labels.push_back("Label " + std::to_string(i));
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        panel.resetClipRect();
        background.draw(&panel, CRect(0, 0, kPanelWidth, kPanelHeight));
        for (int i = 0; i < kKnobs; ++i) {
            const CRect place(CPoint((i % columns) * (kKnobWidth + 2), (i / columns) * (kKnobHeight + 10)),
                              kKnobWidth, kKnobHeight);
            panel.setClipRect(place);
            knob.drawTransparent(&panel, place, CPoint(0, ((frame + i) % kKnobFrames) * kKnobHeight));
        }
        panel.resetClipRect();
        panel.setFont(kNormalFontSmall, 10);
        panel.setFontColor(kWhiteCColor);
        for (int i = 0; i < kLabels; ++i) {
            const CRect place(CPoint((i % 12) * 84, (i / 12) * 130 + 60), 80, 12);
            panel.drawString(labels[static_cast<std::size_t>(i)], place);
        }
        panel.copyFrom(&window, CRect(0, 0, kPanelWidth, kVisibleHeight), CPoint(0, 322));
        benchmark::DoNotOptimize(window.getImage().getPixelAt(10, 10));
        ++frame;
    }
    state.counters["ms_per_pass"] = millisecondsPer(start, state.iterations());
}
BENCHMARK(FullPanelPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// A view that draws a knob frame, for a frame full of widgets.
class KnobView : public CView {
public:
    KnobView(const CRect& size, CBitmap* strip) : CView(size), knob(strip) {}
    void draw(CDrawContext* context) override { knob->drawTransparent(context, getViewSize()); }
    CBitmap* knob;
};

void IdleWithNothingToDraw(benchmark::State& state) {
    CBitmap knob(6004);
    auto* frame = new CFrame(CRect(0, 0, kPanelWidth, kVisibleHeight), nullptr, nullptr);
    for (int i = 0; i < kKnobs; ++i) {
        frame->addView(
            new KnobView(CRect(CPoint((i % 22) * 46, (i / 22) * 30), kKnobWidth, kKnobHeight), &knob));
    }
    frame->idle();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame->idle();
    // ms per idle x 30 idles per second / 1000 ms x 100 %
    state.counters["cpu_percent_at_30hz"] = millisecondsPer(start, state.iterations()) * 30.0 / 10.0;
    frame->forget();
}
BENCHMARK(IdleWithNothingToDraw)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
