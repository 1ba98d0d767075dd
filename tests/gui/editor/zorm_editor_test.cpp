// The editor window opened offscreen on a real plug-in instance: its size
// from the stored height, the road of notifications to the widgets from the
// GUI thread and from others, the idle's tick and library poll timing, the
// height saved at close, and opening and closing while another thread
// automates the plug-in.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "gui/editor/control_ids.h"
#include "gui/editor/page_tops.h"
#include "gui/editor/panel_words.h"
#include "gui/editor/window_height.h"
#include "gui/editor/zorm_panel.h"
#include "gui/editor/zorm_design_panel.h"
#include "gui/editor/zorm_sequencer_panel.h"
#include "gui/toolkit/a_lamp.h"
#include "gui/toolkit/a_frame.h"
#include "plugin/params/parameter_names.h"
#include "presets/preferences.h"
#include "tests/gui/editor/editor_fixture.h"
#include "tests/gui/editor/panel_rig.h"

namespace ostinar {
namespace {

using test::EditorRig;
using test::RecordingReceptor;

class ZormEditorTest : public EditorRig {};

TEST_F(ZormEditorTest, OpensAt1016By646WithAFreshDataFolderShowingTheFrontPanel) {
    create();
    EXPECT_NE(plugin->getAeffect()->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 1016);
    EXPECT_EQ(rect->bottom - rect->top, 646);
    open();
    ASSERT_EQ(dispatch(effEditGetRect, &rect), 1);
    EXPECT_EQ(rect->right, 1016);
    EXPECT_EQ(rect->bottom, 646);
    EXPECT_EQ(editor().getAFrame()->getScrollOffset(), ZormPanel::kFrontScroll);
    EXPECT_EQ(editor().getPanel()->getViewMode(), 1);
    ASSERT_FALSE(host.sizeRequests().empty());
    EXPECT_EQ(host.sizeRequests().back().height, 646);
    EXPECT_EQ(getPreferences()->getIntValue(kWindowHeightPreference, 0), 646);
}

TEST_F(ZormEditorTest, StoredHeightsAreClampedAndCloseSavesAndPrintsTheHeight) {
    create();
    const std::pair<int, int> cases[] = {{0, 400}, {-5, 400}, {99999, 1360}, {500, 500}, {1360, 1360}};
    for (auto [stored, used] : cases) {
        getPreferences()->setValue(kWindowHeightPreference, stored);
        open();
        EXPECT_EQ(editor().getPanel()->getSavedWindowHeight(), used) << stored;
        EXPECT_EQ(host.sizeRequests().back().height, used) << stored;
        testing::internal::CaptureStdout();
        close();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "check:" + std::to_string(used) + "\n");
    }
    // A height stepped in one opening is the next opening's height.
    getPreferences()->setValue(kWindowHeightPreference, 600);
    open();
    editor().getPanel()->increaseHeight();
    testing::internal::CaptureStdout();
    close();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "check:640\n");
    open();
    EXPECT_EQ(editor().getPanel()->getSavedWindowHeight(), 640);
    close();
}

TEST_F(ZormEditorTest, NotificationsReachTheControlsThatShowThem) {
    create();
    open();
    RecordingReceptor r;
    for (int id : {63, 74, 932, 346, 347, 992, 0, 99999}) gui().addReceptor(id, &r);
    struct Case {
        int id;
        float value;
        std::vector<std::pair<int, float>> told;
    };
    const Case cases[] = {
        {63, 0.3f, {{932, 0.3f}}},
        {74, 0.4f, {{74, 0.4f}}},
        {99999, 0.5f, {{99999, 0.5f}}},
    };
    for (const Case& c : cases) {
        r.values.clear();
        editor().setParameter(c.id, c.value);
        EXPECT_EQ(r.values, c.told) << c.id;
    }
    // The chorus pair lights its button only while both run.
    plugin->setParameter(param::CHORUS_VCA2, 0.4f);
    r.values.clear();
    plugin->setParameter(param::CHORUS_VCA1, 0.7f);
    EXPECT_EQ(r.values, (std::vector<std::pair<int, float>>{{346, 0.7f}, {992, 0.0f}}));
    r.values.clear();
    plugin->setParameter(param::CHORUS_VCA2, 0.6f);
    EXPECT_EQ(r.values, (std::vector<std::pair<int, float>>{{347, 0.6f}, {992, 1.0f}}));
    // Ids from 100000 carry a learn state.
    editor().setParameter(control::kLearnStateBase, 2.0f);
    EXPECT_EQ(r.learnStates, (std::vector<float>{2.0f}));
    for (int id : {63, 74, 932, 346, 347, 992, 0, 99999}) gui().removeReceptor(id, &r);
    close();
}

TEST_F(ZormEditorTest, ChangesFromOtherThreadsWaitForTheIdleAndTheLatestWins) {
    create();
    open();
    RecordingReceptor r;
    gui().addReceptor(932, &r);
    gui().addReceptor(0, &r);
    std::thread([this] {
        editor().setParameter(63, 0.1f);
        editor().setParameter(63, 0.2f);
        editor().setParameter(control::kLearnStateBase, 1.0f);
        editor().presetChanged();
    }).join();
    EXPECT_TRUE(r.values.empty());
    EXPECT_TRUE(r.learnStates.empty());
    idle();
    EXPECT_EQ(r.values, (std::vector<std::pair<int, float>>{{932, 0.2f}}));
    EXPECT_EQ(r.learnStates, (std::vector<float>{1.0f}));
    gui().removeReceptor(932, &r);
    gui().removeReceptor(0, &r);
    close();
}

// The GUI interface posts what other threads tell it into the editor's
// mailbox: one road, delivered at the idle, the latest change winning
// whichever side told it.
TEST_F(ZormEditorTest, TheGuiInterfaceAndTheEditorShareOneMailbox) {
    create();
    open();
    RecordingReceptor r;
    gui().addReceptor(932, &r);
    gui().addReceptor(74, &r);
    gui().addReceptor(0, &r);
    std::thread([this] {
        gui().parameterChanged(63, 0.3f);  // shown on its driver's composite 932
        gui().learnStateChanged(0, 2.0f);
        gui().parameterChanged(74, 0.1f);
        editor().setParameter(74, 0.2f);
    }).join();
    EXPECT_TRUE(r.values.empty());
    idle();
    // In id order: 63 (shown as 932), then 74.
    EXPECT_EQ(r.values, (std::vector<std::pair<int, float>>{{932, 0.3f}, {74, 0.2f}}));
    EXPECT_EQ(r.learnStates, (std::vector<float>{2.0f}));

    // A later change on the GUI thread through either side drops the older pending one.
    r.values.clear();
    std::thread([this] { gui().parameterChanged(74, 0.5f); }).join();
    editor().setParameter(74, 0.6f);
    idle();
    EXPECT_EQ(r.values, (std::vector<std::pair<int, float>>{{74, 0.6f}}));
    for (int id : {932, 74, 0}) gui().removeReceptor(id, &r);
    close();
}

// The style records every panel shares come from the GUI interface's one
// cache: made at the first request, the same record at every later one, and
// made again for the next opening.
TEST_F(ZormEditorTest, SharedStyleRecordsAreMadeOncePerOpening) {
    create();
    open();
    KnobStyle* stepped = gui().knobStyle(3);
    ASSERT_NE(stepped, nullptr);
    EXPECT_EQ(gui().knobStyle(3), stepped);
    EXPECT_EQ(stepped->frames, 3);
    EXPECT_TRUE(stepped->stepped);
    EXPECT_NE(stepped->strip, nullptr);
    ASSERT_NE(gui().jackStyle(2), nullptr);
    EXPECT_TRUE(gui().jackStyle(2)->connectedFrame);
    ASSERT_NE(gui().switchStyle(2), nullptr);
    EXPECT_TRUE(gui().switchStyle(2)->reversed);
    EXPECT_EQ(gui().knobStyle(ZormGuiInterface::kKnobStyleCount), nullptr);
    EXPECT_EQ(gui().jackStyle(-1), nullptr);
    EXPECT_EQ(gui().sliderStyle(0), nullptr) << "the editor shares no slider records";
    close();
    open();
    EXPECT_EQ(gui().knobStyle(3)->frames, 3);
    close();
    EXPECT_EQ(ZormGuiInterface::instanceCount(), 0);
}

TEST_F(ZormEditorTest, ThePanelTicksWhenMoreThan33MsPassed) {
    create();
    open();
    idle(0);  // the first idle ticks: no tick was made before
    // A deferred view mode is applied by the panel's idle, that is by a tick.
    const std::pair<int, bool> cases[] = {{33, false}, {34, true}, {1, false}, {33, true}};
    int mode = 2;
    for (auto [advance, ticks] : cases) {
        editor().getPanel()->setViewMode(mode, true);
        idle(advance);
        EXPECT_EQ(editor().getPanel()->getViewMode() == mode, ticks) << advance;
        editor().getPanel()->setViewMode(1, false);
        mode = mode == 2 ? 3 : 2;
    }
    close();
}

// Where a root-panel widget lies in the editor's window.
CRect windowRectOf(AComponent& widget, int scroll) {
    const int x = widget.absoluteX(false);
    const int y = widget.absoluteY(false) + window::kToolbarHeight - scroll;
    return CRect(x, y, x + widget.getWidth(), y + widget.getHeight());
}

bool covers(const DirtyRegion& areas, const CRect& wanted) {
    for (const CRect& area : areas)
        if (CRect(area).bound(wanted) == wanted) return true;
    return false;
}

class EditorDrawingTest : public test::PanelRig {
protected:
    // Idles until fifty idles in a row drew nothing (cables at rest, the
    // first library polls past); false when that never came.
    bool settle() {
        int quiet = 0;
        for (int i = 0; i < 3000 && quiet < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            idle();
            quiet = editor().getFrame()->getLastDrawnAreas().isEmpty() ? quiet + 1 : 0;
        }
        return quiet == 50;
    }
};

// LFO 2's tick lights the sequencer's clock lamp at the top of the panel and
// the front panel's LFO lamp 600 rows below, out of view here: the window
// gets the clock lamp's few pixels, not everything between the two.
TEST_F(EditorDrawingTest, AnUntouchedEditorDrawsNothingAndATickingLampRepaintsOnlyItself) {
    editor().getAFrame()->scrollTo(0);
    plugin->setParameter(param::RATE_LFO(2), 1.0f);
    plugin->setParameter(param::INPUT_FILTRE1, 99.0f);  // OUT_LFO2_SIN: LFO 2 runs
    ASSERT_TRUE(settle());

    ALamp* clock = root().getSequencerPanel()->getClockLamp();
    ALamp* front = root().getDesignPanel()->getLfoLamp();
    const CRect lamp = windowRectOf(*clock, 0);
    const juce::Image& shown = editor().getFrame()->getBackBuffer();
    const juce::Colour dark = shown.getPixelAt((lamp.left + lamp.right) / 2, (lamp.top + lamp.bottom) / 2);
    bool lit = false;
    for (int block = 0; block < 50 && !lit; ++block) {
        render(512);
        idle();
        lit = clock->getLit() != 0;
    }
    ASSERT_TRUE(lit);
    EXPECT_EQ(front->getLit(), 1) << "both lamps lit at the same idle";
    const DirtyRegion& drawn = editor().getFrame()->getLastDrawnAreas();
    EXPECT_TRUE(covers(drawn, lamp));
    EXPECT_NE(shown.getPixelAt((lamp.left + lamp.right) / 2, (lamp.top + lamp.bottom) / 2), dark);
    for (const CRect& area : drawn) EXPECT_LE(area.width() * area.height(), 64 * 64) << "a lamp's size";
}

// A host's change between two ticks is painted by the very next idle, tick
// or not: hosts idle every 30 ms, just within the tick's period, so waiting
// for the tick showed a change up to two idles late.
TEST_F(ZormEditorTest, AHostChangeIsPaintedByTheNextIdleEvenBetweenTicks) {
    create();
    open();
    idle(0);
    // VCA 1's first knob, in the band the default scroll shows.
    AComponent* knob = nullptr;
    for (int dy = 0; dy < 40 && !knob; dy += 4) knob = editor().getPanel()->componentAt(884, 626 + dy);
    ASSERT_NE(knob, nullptr);
    const CRect place = windowRectOf(*knob, editor().getAFrame()->getScrollOffset());
    const juce::Image& shown = editor().getFrame()->getBackBuffer();
    const auto picture = [&] {
        std::vector<uint32_t> pixels;
        for (int y = place.top; y < place.bottom; ++y)
            for (int x = place.left; x < place.right; ++x) pixels.push_back(shown.getPixelAt(x, y).getARGB());
        return pixels;
    };
    for (const float value : {0.95f, 0.05f, 0.6f}) {
        idle(ZormEditor::kTickPeriodMs);  // a tick
        const auto before = picture();
        // The host's automation thread.
        std::thread([&] { plugin->setParameter(0, value); }).join();
        idle(30);  // no tick
        EXPECT_TRUE(covers(editor().getFrame()->getLastDrawnAreas(), place)) << value;
        EXPECT_NE(picture(), before) << value;
    }
    close();
}

// Counts the library polls instead of polling.
class CountingEditor : public ZormEditor {
public:
    using ZormEditor::ZormEditor;
    std::vector<int> pollsAt;
    int idles = 0;
    void idle() override {
        ++idles;
        ZormEditor::idle();
    }

protected:
    void pollPresetLibrary() override { pollsAt.push_back(idles); }
};

TEST_F(ZormEditorTest, TheLibraryIsPolledAtThe2ndIdleAndThenEvery42nd) {
    auto& factory = COstinar::editorFactory();
    const auto previous = factory.exchange(
        [](COstinar& p) -> std::unique_ptr<PluginEditor> { return std::make_unique<CountingEditor>(p); });
    create();
    factory.store(previous);
    open();
    for (int k = 0; k < 60; ++k) idle();
    close();  // closing and opening again does not restart the count
    open();
    for (int k = 0; k < 30; ++k) idle();
    EXPECT_EQ(static_cast<CountingEditor&>(editor()).pollsAt, (std::vector<int>{2, 44, 86}));
    close();
}

TEST_F(ZormEditorTest, ViewModesAndHeightSteps) {
    create();
    getPreferences()->setValue(kWindowHeightPreference, 420);
    open();
    ZormPanel& panel = *editor().getPanel();
    panel.decreaseHeight();
    EXPECT_EQ(panel.getSavedWindowHeight(), 400);
    panel.decreaseHeight();
    EXPECT_EQ(panel.getSavedWindowHeight(), 400);
    close();
    getPreferences()->setValue(kWindowHeightPreference, 1340);
    open();
    ZormPanel& tall = *editor().getPanel();
    tall.increaseHeight();
    tall.increaseHeight();
    EXPECT_EQ(tall.getSavedWindowHeight(), 1360);
    host.clearRecords();
    tall.setViewMode(4, false);
    tall.setViewMode(4, false);
    ASSERT_EQ(host.sizeRequests().size(), 1u) << "mode 4 twice resizes once";
    EXPECT_EQ(host.sizeRequests()[0].height, 348);
    EXPECT_EQ(editor().getAFrame()->getScrollOffset(), ZormPanel::kKeyboardScroll);
    tall.decreaseHeight();
    tall.increaseHeight();
    EXPECT_EQ(host.sizeRequests().size(), 1u) << "no steps in mode 4";
    VstKeyCode keypad2{0, 26, 0};
    EXPECT_TRUE(editor().onKeyDown(keypad2));
    EXPECT_EQ(tall.getViewMode(), 2);
    EXPECT_EQ(host.sizeRequests().back().height, 1360);
    EXPECT_EQ(editor().getAFrame()->getScrollOffset(), 0);
    // A mode outside 1..4 is kept but moves nothing.
    tall.setViewMode(7, false);
    EXPECT_EQ(tall.getViewMode(), 7);
    EXPECT_EQ(editor().getAFrame()->getScrollOffset(), 0);
    close();
}

// A page's view begins where the toolbar cuts no print, after the page
// button and after every step of the window's height while it shows that
// page; a view the wheel moved elsewhere only keeps inside the panel.
TEST_F(ZormEditorTest, APageViewBeginsWhereTheToolbarCutsNoPrintAtEveryStep) {
    create();
    open();
    ZormPanel& panel = *editor().getPanel();
    AFrame& frame = *editor().getAFrame();
    panel.setViewMode(3, false);
    int raised = 0;
    auto expectPageView = [&](int scroll) {
        const int height = panel.getSavedWindowHeight();
        SCOPED_TRACE("window " + std::to_string(height) + " high");
        EXPECT_EQ(frame.getScrollOffset(), window::pageTop(scroll, height));
        EXPECT_TRUE(panel_labels::wordsCutAt(frame.getScrollOffset()).empty());
        if (frame.getScrollOffset() < window::viewTop(scroll, height)) ++raised;
    };
    expectPageView(window::kKeyboardScroll);
    while (panel.getSavedWindowHeight() > window::kMinHeight) {
        panel.decreaseHeight();
        expectPageView(window::kKeyboardScroll);
    }
    panel.setViewMode(1, false);
    while (panel.getSavedWindowHeight() < window::kMaxHeight) {
        panel.increaseHeight();
        expectPageView(window::kFrontScroll);
    }
    EXPECT_GT(raised, 0) << "no step raised a view: the test shows nothing";
    // Scrolled by the wheel: a step leaves the view where it is.
    while (panel.getSavedWindowHeight() > window::kDefaultHeight) panel.decreaseHeight();
    frame.scrollTo(100);
    panel.decreaseHeight();
    EXPECT_EQ(frame.getScrollOffset(), 100);
    close();
    // An opening shows the front panel's page at the stored height.
    getPreferences()->setValue(kWindowHeightPreference, 1166);
    open();
    EXPECT_EQ(editor().getAFrame()->getScrollOffset(), window::pageTop(window::kFrontScroll, 1166));
    EXPECT_TRUE(panel_labels::wordsCutAt(editor().getAFrame()->getScrollOffset()).empty());
    close();
}

TEST_F(ZormEditorTest, OpensAndClosesWhileAnotherThreadAutomates) {
    create();
    std::atomic<bool> stop{false};
    std::thread automation([&] {
        float v = 0.0f;
        while (!stop.load()) {
            v = v > 0.9f ? 0.0f : v + 0.01f;
            plugin->setParameterAutomated(param::FREQ_OSC1, v);
            plugin->setParameter(param::CHORUS_VCA1, v);
            plugin->setParameter(control::kLearnStateBase + 40, v);
            plugin->pluginEditor()->presetChanged();
            plugin->pluginEditor()->noteOn(60);
        }
    });
    for (int k = 0; k < 100; ++k) {
        open();
        idle();
        idle();
        testing::internal::CaptureStdout();
        close();
        testing::internal::GetCapturedStdout();
    }
    stop.store(true);
    automation.join();
}

}  // namespace
}  // namespace ostinar
