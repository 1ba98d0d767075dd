// The LFO 1, frequency shifter and formant filter panels on a real instance,
// offscreen: every control where its panel description puts it, bound to its
// parameter and, for jacks, registered under its module; unplugging a whole
// module; hiding its jacks; the LFO's tick lamp.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "gui/editor/modules/panel2u_modules.h"
#include "gui/editor/modules/zorm_filter_panel.h"
#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_cable_output.h"
#include "gui/toolkit/a_knob.h"
#include "gui/toolkit/a_lamp.h"
#include "gui/toolkit/a_modulation_input.h"
#include "gui/toolkit/a_switch.h"
#include "tests/gui/editor/panel_rig.h"

namespace ostinar::test {
namespace {

// Each test builds one double-width panel into the fixture's `panel` and checks it from outside,
// by position, type and parameter. Tables of Expected rows go through expectControls, which finds
// each control with childAt, tests its class with isKind and then checks its parameter or its
// entry in the connection manager. Both helpers read `panel`, so a panel must be built before they
// are called. The remaining tests act on the built panel: they unplug it, hide its jacks, or run
// audio until the LFO completes a cycle and its lamp lights.
enum class Kind { kKnob, kSwitch, kLamp, kInput, kModInput, kOutput };

// One control as the panel's description gives it.
struct Expected {
    Kind kind;
    int id;  // parameter, cable parameter or output jack; -1 for the lamp
    // The top left corner, counted from the panel's own corner.
    int x, y;
    // Read for jacks alone; the other kinds leave it null.
    const char* name = nullptr;
    // The parameter holding a modulation input's depth, apart from its cable parameter in `id`:
    // the LFO's FM input has its cable in 714 and its amount in 228.
    int amount = -1;
};

bool isKind(AComponent* c, Kind kind) {
    switch (kind) {
        case Kind::kKnob:
            return dynamic_cast<AKnob*>(c) != nullptr;
        case Kind::kSwitch:
            return dynamic_cast<ASwitch*>(c) != nullptr;
        case Kind::kLamp:
            return dynamic_cast<ALamp*>(c) != nullptr;
        case Kind::kModInput:
            return dynamic_cast<AModulationInput*>(c) != nullptr;
        case Kind::kInput:
            // A modulation input also passes the cast to ACableInput, so it is ruled out here.
            // Otherwise a row asking for a plain input would accept one with an amount.
            return dynamic_cast<ACableInput*>(c) != nullptr && dynamic_cast<AModulationInput*>(c) == nullptr;
        case Kind::kOutput:
            return dynamic_cast<ACableOutput*>(c) != nullptr;
    }
    return false;
}

class Panel2UModulesTest : public OwnManagerRig {
protected:
    // The panel was built on the rig's interface and has jacks registered with the rig's manager,
    // so it goes before the rig is taken down.
    void TearDown() override {
        panel.reset();
        OwnManagerRig::TearDown();
    }
    // Builds the panel without a rack and hands ownership to `panel`. The returned reference is
    // good until the next make() or reset.
    template <typename T>
    T& make(const char* name) {
        auto p = std::make_unique<T>(&interface(), name, nullptr);
        T& ref = *p;
        panel = std::move(p);
        return ref;
    }
    // The control under (x, y) of the panel, its own child.
    AComponent* childAt(int x, int y) {
        // The search does not stop at the first hit, so where controls overlap the later child
        // wins. The right and bottom edges are outside a control.
        AComponent* found = nullptr;
        for (int i = 0; i < panel->childCount(); ++i) {
            AComponent* c = panel->childAt(i);
            if (x >= c->getX() && x < c->getX() + c->getWidth() && y >= c->getY() &&
                y < c->getY() + c->getHeight())
                found = c;
        }
        return found;
    }
    // `every`: the rows are all of the panel's jacks, so its lists hold as many.
    void expectControls(const std::vector<Expected>& rows, const char* module, bool every = true) {
        int inputs = 0;
        int outputs = 0;
        for (const Expected& e : rows) {
            SCOPED_TRACE(testing::Message() << "control " << e.id << " at " << e.x << "," << e.y);
            // The probe lies 2 pixels inside the expected corner: a knob expected at (69, 37) is
            // looked for at (71, 39). A control that is a pixel off is then still found, and the
            // checks below report its real position.
            AComponent* c = childAt(e.x + 2, e.y + 2);
            // A failure here leaves this helper, not the calling test, so the remaining rows and
            // the totals go unchecked.
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->getX(), e.x);
            EXPECT_EQ(c->getY(), e.y);
            EXPECT_TRUE(isKind(c, e.kind));
            if (e.kind == Kind::kKnob) {
                EXPECT_EQ(static_cast<AKnob*>(c)->getEditedId(), e.id);
                // Writing the parameter and reading the knob proves that the binding works, beyond
                // the id being right. 0.25 is exact as a float.
                interface().setParameter(e.id, 0.25f);
                EXPECT_FLOAT_EQ(static_cast<AKnob*>(c)->getValue(), 0.25f);
            }
            if (e.kind == Kind::kInput || e.kind == Kind::kModInput || e.kind == Kind::kOutput) {
                auto* jack = static_cast<ACable*>(c);
                EXPECT_EQ(jack->getId(), e.id);
                EXPECT_EQ(jack->getName(), e.name);
                EXPECT_EQ(jack->getModuleName(), module);
                EXPECT_EQ(jack->getFamilies(), kSignalJack);
            }
            if (e.kind == Kind::kModInput) {
                EXPECT_EQ(static_cast<AModulationInput*>(c)->getAmountParameterId(), e.amount);
            }
            if (e.kind == Kind::kOutput) {
                ++outputs;
                EXPECT_EQ(manager->signalOutput(e.id), c) << "registered";
                EXPECT_EQ(static_cast<ACableOutput*>(c)->getColour(), kGreenCable);
            }
            if (e.kind == Kind::kInput || e.kind == Kind::kModInput) {
                ++inputs;
                auto it = manager->signalInputs().find(e.id);
                // Has to stop on a miss, because the next line dereferences the iterator.
                ASSERT_NE(it, manager->signalInputs().end()) << "registered";
                EXPECT_EQ(it->second, c);
            }
        }
        // The totals mean something only when the table names every jack; a caller with a sample
        // passes false and checks the counts itself.
        if (!every) return;
        auto* module2u = static_cast<Panel2U*>(panel.get());
        EXPECT_EQ(module2u->inputCount(), inputs);
        EXPECT_EQ(module2u->outputCount(), outputs);
    }

    std::unique_ptr<APanel> panel;
};

TEST_F(Panel2UModulesTest, TheLfoPanelHoldsItsControlsWhereDescribed) {
    // "LFO" is only the name handed to the constructor. The jacks are filed under "LFO 1", which
    // is what expectControls compares.
    auto& lfo = make<Panel2ULFO>("LFO");
    EXPECT_EQ(lfo.getBackgroundId(), 2511);
    expectControls(
        {
            {Kind::kKnob, 224, 69, 37},
            {Kind::kKnob, 226, 70, 98},
            {Kind::kKnob, 225, 23, 155},
            {Kind::kKnob, 227, 70, 155},
            {Kind::kSwitch, 385, 10, 51},
            {Kind::kLamp, -1, 24, 31},
            {Kind::kModInput, 714, 24, 109, "FM", 228},
            {Kind::kModInput, 715, 3, 168, "PWM", 229},
            {Kind::kOutput, 94, 4, 211, "SIN"},
            {Kind::kOutput, 97, 26, 211, "TRI"},
            {Kind::kOutput, 95, 48, 211, "SAW"},
            {Kind::kOutput, 96, 70, 211, "SQR"},
            {Kind::kOutput, 98, 92, 211, "S&H"},
        },
        "LFO 1");
    EXPECT_EQ(lfo.knobCount(), 4);
    // (26, 33) is 2 pixels inside the lamp's corner at (24, 31), the same offset expectControls
    // uses.
    EXPECT_EQ(lfo.getTickLamp(), childAt(26, 33));
    // Its own records: the rate knob's 46 x 46 strip and the three-position switch.
    EXPECT_EQ(static_cast<AKnob*>(childAt(71, 39))->getStyle()->width, 46);
    EXPECT_EQ(static_cast<AKnob*>(childAt(72, 100))->getStyle()->width, 44);
}

TEST_F(Panel2UModulesTest, TheShifterPanelHoldsItsControlsWhereDescribed) {
    auto& bode = make<Panel2UBode>("Bode shifter");
    EXPECT_EQ(bode.getBackgroundId(), 2506);
    expectControls(
        {
            {Kind::kKnob, 310, 1, 67},
            {Kind::kKnob, 311, 26, 162},
            {Kind::kKnob, 389, 51, 17},
            {Kind::kInput, 794, 2, 200, "Input"},
            {Kind::kModInput, 795, 26, 212, "FM 1", 312},
            {Kind::kModInput, 796, 47, 212, "FM 2", 313},
            {Kind::kModInput, 797, 68, 212, "FM 3", 314},
            {Kind::kOutput, 156, 94, 154, "OUT Mix"},
            {Kind::kOutput, 154, 94, 177, "OUT A"},
            {Kind::kOutput, 155, 94, 200, "OUT B"},
        },
        "Bode shifter");
    // The five-position scale knob, parameter 389, counts as one of the three.
    EXPECT_EQ(bode.knobCount(), 3);
    // The scale knob has the shared five-position strip.
    EXPECT_EQ(static_cast<AKnob*>(childAt(53, 19))->getStyle()->frames, 5);
}

TEST_F(Panel2UModulesTest, TheFormantPanelHoldsItsBandsAndVowelControls) {
    // Worked for band 2, whose corner is X 64, Y 29: its resonance jack lies at 29 + 27 + 1 = 57,
    // while the knob beside it is at 88 and 29 + 27 + 2 = 58. The extra pixel moves the jack and
    // not the knob.
    auto& formant = make<Panel2UFormant>("Formant");
    EXPECT_EQ(formant.getBackgroundId(), 2507);
    // A sample of the bands (jack at (X, Y + 27 r), the resonance row's a
    // pixel lower, knob 24 right and 2 down) and every control below them.
    expectControls(
        {
            {Kind::kModInput, 781, 4, 29, "FM 1", 330},
            {Kind::kKnob, 318, 28, 31},
            {Kind::kModInput, 790, 64, 57, "RM 2", 335},
            {Kind::kKnob, 323, 88, 58},
            {Kind::kModInput, 787, 4, 172, "GM 3", 337},
            {Kind::kKnob, 325, 28, 174},
            {Kind::kModInput, 784, 64, 118, "FM 4", 339},
            {Kind::kKnob, 327, 88, 120},
            {Kind::kModInput, 792, 64, 146, "RM 4", 341},
            {Kind::kKnob, 329, 88, 147},
            {Kind::kKnob, 316, 69, 209},
            {Kind::kModInput, 793, 49, 205, "VM", 317},
            {Kind::kInput, 780, 4, 204, "Input"},
            {Kind::kOutput, 153, 92, 205, "Output"},
        },
        "Formant", false);
    // Four bands with three knobs each make 12, and the vowel knob is the 13th. The inputs follow
    // the same count: 12 for the bands, then VM and Input.
    EXPECT_EQ(formant.knobCount(), 13);
    EXPECT_EQ(formant.inputCount(), 14);
    EXPECT_EQ(formant.outputCount(), 1);
    // Knobs band by band, then the vowel; then the inputs band by band, VM, Input; then the output.
    auto index = [&](const AComponent* c) {
        for (int i = 0; i < formant.childCount(); ++i)
            if (formant.childAt(i) == c) return i;
        return -1;
    };
    EXPECT_LT(index(formant.knobs().back()), index(formant.inputs().front()));
    EXPECT_LT(index(formant.inputs().back()), index(formant.outputs().front()));
    // Index 12 is the first place after the 12 band entries, in this list and in the knob list
    // below.
    EXPECT_EQ(static_cast<ACable*>(formant.inputs()[12])->getName(), "VM");
    EXPECT_EQ(static_cast<AKnob*>(formant.knobs()[12])->getEditedId(), 316);
}

TEST_F(Panel2UModulesTest, PanelListsHoldTheirKnobsAndJacks) {
    struct Case {
        const char* what;
        // Held as a function so that each panel is built inside the loop, when its case comes up,
        // and not while the table is being filled.
        std::function<void()> build;
        int knobs, inputs, outputs;
    };
    // The filter panel skips make() because its constructor takes a fourth argument.
    const Case cases[] = {
        {"LFO", [this] { make<Panel2ULFO>("LFO"); }, 4, 2, 5},
        {"Bode", [this] { make<Panel2UBode>("Bode shifter"); }, 3, 4, 3},
        {"Formant", [this] { make<Panel2UFormant>("Formant"); }, 13, 14, 1},
        {"Filter",
         [this] { panel = std::make_unique<ZormFilterPanel>(&interface(), "Filter 2", nullptr, 1); }, 0, 5,
         1},
    };
    for (const Case& c : cases) {
        // Assigning a new panel would destroy the old one only after the new one was built.
        // Resetting first keeps two panels from being registered with the manager at once.
        panel.reset();
        c.build();
        auto* module2u = static_cast<Panel2U*>(panel.get());
        EXPECT_EQ(module2u->knobCount(), c.knobs) << c.what;
        EXPECT_EQ(module2u->inputCount(), c.inputs) << c.what;
        EXPECT_EQ(module2u->outputCount(), c.outputs) << c.what;
        EXPECT_EQ(module2u->getWidth(), 115) << c.what;
        EXPECT_EQ(module2u->getHeight(), 237) << c.what;
    }
}

TEST_F(Panel2UModulesTest, UnplugAllOnTheFormantPanelFreesItsInputsAndEveryInputItFeeds) {
    auto& formant = make<Panel2UFormant>("Formant");
    // Spreads the inputs over the LFO's outputs 94 to 98: 780 gets 94, 781 gets 95, 784 gets 98,
    // and 785 starts again at 94.
    for (int id = 780; id <= 793; ++id) interface().setParameter(id, static_cast<float>(94 + (id % 5)));
    // Two inputs elsewhere fed by the formant's output, one fed by another.
    interface().setParameter(660, 153.0f);
    interface().setParameter(661, 153.0f);
    interface().setParameter(662, 99.0f);
    // Makes sure every input is plugged beforehand, as the -1 expected after unplugAll() would
    // otherwise prove nothing.
    for (int id = 780; id <= 793; ++id) ASSERT_GE(interface().connectedOutputOf(id), 0) << id;

    // The front panel's VCA inputs are registered with the editor's manager:
    // this test's manager knows only the formant's jacks, so register them.
    ACableInput vca1(nullptr, &interface(), 660, "Input", kSignalJack);
    ACableInput vca2(nullptr, &interface(), 661, "Input", kSignalJack);
    ACableInput vcaMod(nullptr, &interface(), 662, "Mod", kSignalJack);
    manager->registerInput(&vca1, "VCA 1");
    manager->registerInput(&vca2, "VCA 2");
    manager->registerInput(&vcaMod, "VCA 1");

    formant.unplugAll();
    for (int id = 780; id <= 793; ++id) EXPECT_EQ(interface().connectedOutputOf(id), -1) << id;
    EXPECT_EQ(interface().connectedOutputOf(660), -1);
    EXPECT_EQ(interface().connectedOutputOf(661), -1);
    EXPECT_EQ(interface().connectedOutputOf(662), 99) << "fed by LFO 2, not the formant";
    // Done here and not left to TearDown, so the panel goes while the three local jacks still
    // exist.
    panel.reset();
}

TEST_F(Panel2UModulesTest, HidingTheLfoJacksLeavesItsKnobsSwitchAndLamp) {
    auto& lfo = make<Panel2ULFO>("LFO");
    lfo.setJacksVisible(false);
    for (const auto* list : {&lfo.inputs(), &lfo.outputs()})
        for (AComponent* jack : *list) EXPECT_FALSE(jack->isShown());
    // Two inputs and five outputs. Without this count, empty lists would let the loop above pass
    // unchecked.
    EXPECT_EQ(lfo.inputs().size() + lfo.outputs().size(), 7u);
    for (AComponent* knob : lfo.knobs()) EXPECT_TRUE(knob->isShown());
    EXPECT_TRUE(lfo.getTickLamp()->isShown());
    EXPECT_TRUE(childAt(12, 53)->isShown()) << "the sync switch";
    lfo.setJacksVisible(true);
    for (AComponent* jack : lfo.outputs()) EXPECT_TRUE(jack->isShown());
}

TEST_F(Panel2UModulesTest, TheLfoTickLampLightsOnACycleAndHoldsItsTime) {
    auto& lfo = make<Panel2ULFO>("LFO");
    // LFO 1 at its fastest; the front panel's VCA hears it so the voice runs.
    interface().setParameter(224, 1.0f);
    // 94 is the LFO's SIN output.
    interface().setParameter(660, 94.0f);
    std::vector<float> in(512, 0.0f), out(512);
    // Both channels share one buffer on each side, which does no harm because the test never looks
    // at the samples.
    float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {out.data(), out.data()};
    plugin->setSampleRate(44100.0f);
    plugin->setBlockSize(512);
    plugin->resume();
    bool ticked = false;
    // At most 400 blocks of 512 samples, about 4.6 seconds of audio at 44100 Hz. The loop ends at
    // the first tick, so that readIdleTicks() does not replace the result before the lamp has seen
    // it.
    for (int block = 0; block < 400 && !ticked; ++block) {
        plugin->processReplacing(inputs, outputs, 512);
        interface().readIdleTicks();
        ticked = interface().lfo1TickedThisIdle();
    }
    ASSERT_TRUE(ticked) << "LFO 1 completes a cycle";
    // Taken before idle() lights the lamp, so the time measured from here is never shorter than
    // the lamp's own. If it is still under the hold, the lamp must be lit.
    const auto lit = std::chrono::steady_clock::now();
    lfo.idle();
    EXPECT_EQ(lfo.getTickLamp()->getLit(), 1);

    // The next pass reads no new cycle; the lamp stays lit for its hold.
    interface().readIdleTicks();
    EXPECT_FALSE(interface().lfo1TickedThisIdle());
    lfo.idle();
    // On a slow machine the hold may already be over at this point, and then the check is skipped
    // instead of failing.
    if (std::chrono::steady_clock::now() - lit < std::chrono::milliseconds(ALamp::kHoldMs)) {
        EXPECT_EQ(lfo.getTickLamp()->getLit(), 1) << "still within the hold";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ALamp::kHoldMs + 20));
    // The lamp is brought up to date by idle(), so waiting alone would not be enough before
    // reading it.
    lfo.idle();
    EXPECT_EQ(lfo.getTickLamp()->getLit(), 0);
}

}  // namespace
}  // namespace ostinar::test
