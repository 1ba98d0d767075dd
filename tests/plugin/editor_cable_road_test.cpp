// From a cable drag to the sound: in an offscreen frame over a real plug-in
// instance, a press on an output jack's centre, moves and the release on an
// input jack's centre set the input's cable parameter to the output's number,
// and the engine then carries that output's signal to the plug-in's output.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_cable_output.h"
#include "gui/toolkit/a_cable_panel.h"
#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/cable_connection_manager.h"
#include "gui/toolkit/gui_interface.h"
#include "gui/toolkit/styles.h"
#include "platform/vst2/host/host_callback.h"
#include "platform/widgetkit/events.h"
#include "plugin/apply/parameter_applier.h"
#include "plugin/ostinar.h"
#include "plugin_test_support.h"
#include "tests/gui/toolkit/toolkit_fixture.h"

namespace ostinar {
namespace {

constexpr float kRate = 44100.0f;
constexpr int kBlock = 512;
constexpr int kNote = 57;
// VCA 1: its envelope's gate, its audio input, attack, release, sustain, level.
constexpr int kVca1Gate = 699;
constexpr int kVca1Input = 660;
constexpr int kVca1Attack = 0;
constexpr int kVca1Release = 3;
constexpr int kVca1Sustain = 5;
constexpr int kVca1Level = 6;

struct Deleter {
    void operator()(COstinar* p) const { delete p; }
};

// The amplitude of the component at `hz` in x (Goertzel over whole cycles' worth of samples).
double amplitudeAt(const std::vector<float>& x, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / kRate;
    double s1 = 0.0, s2 = 0.0;
    for (float v : x) {
        const double s0 = v + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(x.size());
}

// The frequency of the strongest component between 50 Hz and 2 kHz, to half a hertz.
double strongestFrequency(const std::vector<float>& x) {
    double best = 0.0, bestHz = 0.0;
    for (double hz = 50.0; hz < 2000.0; hz += 0.5) {
        const double a = amplitudeAt(x, hz);
        if (a > best) best = a, bestHz = hz;
    }
    return bestHz;
}

double rms(const std::vector<float>& x) {
    double sum = 0.0;
    for (float v : x) sum += double(v) * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

class EditorCableRoad : public test::PrivateDataFolder {
protected:
    void SetUp() override {
        test::PrivateDataFolder::SetUp();
        Vst2HostCallback::CreationScope scope(host);
        plugin.reset(static_cast<COstinar*>(createEffectInstance(&Vst2HostCallback::callback)));
        ASSERT_NE(plugin, nullptr);
        host.attach(plugin->getAeffect());
        plugin->setSampleRate(kRate);
        plugin->setBlockSize(kBlock);
        plugin->resume();
        instrument = std::make_unique<test::NoLearnInstrument>(plugin.get());
        instrument->setGui(&gui);
        gui.setInstrument(instrument.get());
        manager = std::make_unique<CableConnectionManager>(instrument.get(), &gui);
        instrument->setConnectionManager(manager.get());

        // The keyboard's gate opens VCA 1 at once and holds it fully open.
        plugin->setParameter(kVca1Gate,
                             static_cast<float>(ParameterApplier::outputJackFromName("OUT_TRIGG_CLAVIER")));
        plugin->setParameter(kVca1Input, -1.0f);
        plugin->setParameter(kVca1Attack, 0.0f);
        plugin->setParameter(kVca1Release, 0.0f);
        plugin->setParameter(kVca1Sustain, 1.0f);
        plugin->setParameter(kVca1Level, 1.0f);
    }
    void TearDown() override {
        frame.reset();
        manager.reset();
        instrument.reset();
        plugin.reset();
        test::PrivateDataFolder::TearDown();
    }

    // Half a second of the left output while the note sounds.
    std::vector<float> playNote() {
        VstMidiEvent on{};
        on.type = kVstMidiType;
        on.byteSize = sizeof on;
        on.midiData[0] = static_cast<char>(0x90);
        on.midiData[1] = kNote;
        on.midiData[2] = 100;
        VstEvents list{};
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&on);
        plugin->processEvents(&list);
        std::vector<float> left(kBlock), right(kBlock), silence(kBlock, 0.0f), out;
        float* outputs[] = {left.data(), right.data()};
        float* inputs[] = {silence.data(), silence.data()};
        for (int b = 0; b < 60; ++b) {
            plugin->processReplacing(inputs, outputs, kBlock);
            // The first tenth of a second lets the note settle.
            if (b >= 9) out.insert(out.end(), left.begin(), left.end());
        }
        return out;
    }

    Vst2HostCallback host;
    std::unique_ptr<COstinar, Deleter> plugin;
    GuiInterface gui;
    std::unique_ptr<test::NoLearnInstrument> instrument;
    std::unique_ptr<CableConnectionManager> manager;
    std::unique_ptr<AFrame> frame;
};

TEST_F(EditorCableRoad, DragFromAnOutputToAnInputPlugsItAndTheEngineCarriesTheOutputsSignal) {
    const int saw = ParameterApplier::outputJackFromName("OUT_OSC1_SAW");
    ASSERT_GE(saw, 0);
    JackStyle style(nullptr, 20, 20, false);
    frame = std::make_unique<AFrame>(CRect(0, 0, 1016, 1360), nullptr, 0, CPoint(), nullptr, instrument.get(),
                                     &gui);
    auto root = std::make_unique<ACablePanel>(instrument.get(), &gui, manager.get());
    root->setBounds(0, 0, 1016, 1360);
    auto* a = root->add(std::make_unique<ACableOutput>(&style, instrument.get(), saw, "Saw", kSignalJack));
    a->setPosition(120, 200);
    auto* b =
        root->add(std::make_unique<ACableInput>(&style, instrument.get(), kVca1Input, "In", kSignalJack));
    b->setPosition(610, 460);
    manager->registerOutput(a, "Osc 1");
    manager->registerInput(b, "VCA 1");
    frame->setRootPanel(std::move(root));

    EXPECT_LT(rms(playNote()), 1e-4) << "nothing reaches VCA 1 before the cable";

    const CPoint from = a->centre();
    const CPoint to = b->centre();
    ASSERT_EQ(from, CPoint(130, 210));
    CPoint p = from;
    frame->onMouseDown(p, kLButton);
    EXPECT_TRUE(manager->isDragging());
    for (int step = 1; step <= 4; ++step) {
        p = CPoint(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
        frame->onMouseMoved(p, kLButton);
    }
    frame->onMouseUp(p, 0);
    EXPECT_FALSE(manager->isDragging());
    EXPECT_EQ(plugin->getParameter(kVca1Input), static_cast<float>(saw));

    const std::vector<float> sound = playNote();
    EXPECT_GT(rms(sound), 0.02);
    // A saw: harmonics at 1/n of the fundamental's amplitude, even ones included.
    const double f0 = strongestFrequency(sound);
    EXPECT_GT(f0, 50.0);
    const double fundamental = amplitudeAt(sound, f0);
    EXPECT_GT(fundamental, 0.02);
    EXPECT_NEAR(amplitudeAt(sound, f0 * 2.0) / fundamental, 1.0 / 2.0, 0.1);
    EXPECT_NEAR(amplitudeAt(sound, f0 * 3.0) / fundamental, 1.0 / 3.0, 0.1);
    EXPECT_LT(amplitudeAt(sound, f0 * 1.5), fundamental * 0.05);
}

}  // namespace
}  // namespace ostinar
