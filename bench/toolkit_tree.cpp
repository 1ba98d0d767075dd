// Painting cost of the widget toolkit's tree through its frame: a root of
// 1016 x 1360 with a bitmap background and 450 knobs of 44 x 45 (64-frame
// strips), painted into the frame's offscreen image and the visible band
// copied to the window's buffer. "FullTreePass": every widget drawn (the
// first paint, or after the whole root was invalidated). "DirtyPassAfterOneKnob":
// one knob's parameter changed, then one paint. The widget tree holds 120
// switches, 120 selectors and 120 sliders on the same panel with the
// keyboard in the visible band: "DirtyPassAfterOne<Widget>" changes one of
// them, "KeyboardRedrawTenLitKeys" changes which ten keys are lit. The
// counter "ms_per_pass" is the time of one pass.
#include <benchmark/benchmark.h>

#include "bench/realtime_counters.h"

#include <chrono>
#include <memory>
#include <vector>

#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/a_keyboard.h"
#include "gui/toolkit/a_knob.h"
#include "gui/toolkit/a_select.h"
#include "gui/toolkit/a_slider.h"
#include "gui/toolkit/a_switch.h"
#include "gui/toolkit/bitmap_cache.h"
#include "gui/toolkit/styles.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"
#include "tests/gui/toolkit/toolkit_fixture.h"

namespace {

using namespace ostinar;

constexpr int kRootWidth = 1016;
constexpr int kRootHeight = 1360;
constexpr int kVisibleHeight = 600;
constexpr int kKnobs = 450;
constexpr int kKnobWidth = 44;
constexpr int kKnobHeight = 45;

// The front panel's way of painting: its bitmap behind every area asked for.
class BitmapPanel : public APanel {
public:
    BitmapPanel(InstrumentInterface* i, GuiInterface* g, CBitmap* bg) : APanel(i, g), background(bg) {
        setBounds(0, 0, kRootWidth, kRootHeight);
    }
    void drawBackground(CDrawContext* context, const CRect& area, const CPoint& offset,
                        uint8_t alpha) override {
        if (alpha == 255) {
            background->draw(context, area, offset);
        } else {
            background->drawAlphaBlend(context, area, offset, alpha);
        }
    }

private:
    CBitmap* background;
};

struct Tree {
    Tree() {
        retainBitmapCache();
        instrument.setGui(&gui);
        gui.setInstrument(&instrument);
        style = std::make_unique<KnobStyle>(getBitmap(6004), kKnobWidth, kKnobHeight, 64, true);
        frame = std::make_unique<AFrame>(CRect(0, 24, kRootWidth, 24 + kVisibleHeight), nullptr, 0, CPoint(),
                                         nullptr, &instrument, &gui);
        auto root = std::make_unique<BitmapPanel>(&instrument, &gui, getBitmap(2003));
        const int columns = kRootWidth / (kKnobWidth + 2);
        for (int i = 0; i < kKnobs; ++i) {
            instrument.values[i] = static_cast<float>(i % 64) / 64.0f;
            AKnob* knob = root->add(std::make_unique<AKnob>(style.get(), &instrument, i, -1, true));
            knob->setPosition((i % columns) * (kKnobWidth + 2), (i / columns) * (kKnobHeight + 10));
        }
        frame->setRootPanel(std::move(root));
        frame->setScrollable(true);
        frame->scrollTo(322);
        frame->draw(&window);
    }
    ~Tree() {
        frame.reset();
        releaseBitmapCache();
    }

    GuiInterface gui;
    test::FakeInstrument instrument;
    std::unique_ptr<KnobStyle> style;
    std::unique_ptr<AFrame> frame;
    COffscreenContext window{nullptr, kRootWidth, 24 + kVisibleHeight};
};

// The keyboard at the top of the visible band, then switches, selectors and
// sliders in rows, none touching another (a widget lying over a repainted
// one would be repainted too).
struct WidgetTree {
    static constexpr int kEach = 120;
    static constexpr int kSwitchBase = 0;
    static constexpr int kSelectBase = 200;
    static constexpr int kSliderBase = 400;
    static constexpr int kGap = 2;

    // Places `count` widgets of w x h in rows from `top`; returns the row after them.
    template <typename Make>
    static int rows(int top, int w, int h, Make make) {
        const int perRow = kRootWidth / (w + kGap);
        for (int i = 0; i < kEach; ++i)
            make(i)->setPosition((i % perRow) * (w + kGap), top + (i / perRow) * (h + kGap));
        return top + ((kEach + perRow - 1) / perRow) * (h + kGap);
    }

    WidgetTree() {
        retainBitmapCache();
        instrument.setGui(&gui);
        gui.setInstrument(&instrument);
        frame = std::make_unique<AFrame>(CRect(0, 24, kRootWidth, 24 + kVisibleHeight), nullptr, 0, CPoint(),
                                         nullptr, &instrument, &gui);
        auto root = std::make_unique<BitmapPanel>(&instrument, &gui, getBitmap(2003));
        keyboard = root->add(std::make_unique<AKeyboard>(&instrument));
        keyboard->setBounds(120, 322, 776, AKeyboard::kKeyHeight);
        int top = 322 + AKeyboard::kKeyHeight + kGap;
        top = rows(top, 54, 27, [&](int i) {
            return root->add(std::make_unique<ASwitch>(&switchStyle, &instrument, kSwitchBase + i, true));
        });
        top = rows(top, 65, 11, [&](int i) {
            return root->add(
                std::make_unique<ASelect>(&selectStyle, &instrument, kSelectBase + i, labels, 4));
        });
        rows(top, 30, 60, [&](int i) {
            return root->add(std::make_unique<ASlider>(&sliderStyle, &instrument, kSliderBase + i, true));
        });
        frame->setRootPanel(std::move(root));
        frame->setScrollable(true);
        frame->scrollTo(322);
        frame->draw(&window);
    }
    ~WidgetTree() {
        frame.reset();
        releaseBitmapCache();
    }
    void pass() {
        frame->tick(0, 0);
        frame->draw(&window);
        benchmark::DoNotOptimize(window.getImage().getPixelAt(10, 40));
    }

    GuiInterface gui;
    test::FakeInstrument instrument;
    const char* labels[4] = {"Sine", "Saw", "Square", "Noise"};
    SwitchStyle switchStyle{getBitmap(4003), 54, 27, 3, true};
    SelectStyle selectStyle{getBitmap(4023), 65, 11, 10, kWhiteCColor};
    SliderStyle sliderStyle{nullptr, getBitmap(3001), 30, 60, 26, 15, 2, 0, 42, 0};
    std::unique_ptr<AFrame> frame;
    AKeyboard* keyboard = nullptr;
    COffscreenContext window{nullptr, kRootWidth, 24 + kVisibleHeight};
};

using ostinar::bench::millisecondsPer;

void FullTreePass(benchmark::State& state) {
    Tree tree;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        tree.frame->getRootPanel()->invalidate();
        tree.frame->draw(&tree.window);
        benchmark::DoNotOptimize(tree.window.getImage().getPixelAt(10, 40));
    }
    state.counters["ms_per_pass"] = millisecondsPer(start, state.iterations());
}
BENCHMARK(FullTreePass)->Unit(benchmark::kMillisecond)->UseRealTime();

void DirtyPassAfterOneKnob(benchmark::State& state) {
    Tree tree;
    int n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // A knob in the visible band, moved by one frame each time.
        tree.instrument.setParameter(200, static_cast<float>(n++ % 64) / 64.0f);
        tree.frame->tick(0, 0);
        tree.frame->draw(&tree.window);
        benchmark::DoNotOptimize(tree.window.getImage().getPixelAt(10, 40));
    }
    state.counters["ms_per_pass"] = millisecondsPer(start, state.iterations());
}
BENCHMARK(DirtyPassAfterOneKnob)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One parameter of the widget kind at `base` moves through four values.
void dirtyPassAfterOne(benchmark::State& state, int base) {
    WidgetTree tree;
    int n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        tree.instrument.setParameter(base + 45, static_cast<float>(n++ % 4) / 3.0f);
        tree.pass();
    }
    state.counters["ms_per_pass"] = millisecondsPer(start, state.iterations());
}

void DirtyPassAfterOneSwitch(benchmark::State& state) { dirtyPassAfterOne(state, WidgetTree::kSwitchBase); }
BENCHMARK(DirtyPassAfterOneSwitch)->Unit(benchmark::kMicrosecond)->UseRealTime();

void DirtyPassAfterOneSelect(benchmark::State& state) { dirtyPassAfterOne(state, WidgetTree::kSelectBase); }
BENCHMARK(DirtyPassAfterOneSelect)->Unit(benchmark::kMicrosecond)->UseRealTime();

void DirtyPassAfterOneSlider(benchmark::State& state) { dirtyPassAfterOne(state, WidgetTree::kSliderBase); }
BENCHMARK(DirtyPassAfterOneSlider)->Unit(benchmark::kMicrosecond)->UseRealTime();

void KeyboardRedrawTenLitKeys(benchmark::State& state) {
    WidgetTree tree;
    int n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Ten keys lit, a chord moving by one key every pass.
        tree.keyboard->clearKeys();
        for (int k = 0; k < 10; ++k) tree.keyboard->setKeyDown((n + k * 5) % AKeyboard::kKeys, true);
        ++n;
        tree.pass();
    }
    state.counters["ms_per_pass"] = millisecondsPer(start, state.iterations());
}
BENCHMARK(KeyboardRedrawTenLitKeys)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
