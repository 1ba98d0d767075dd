// Shared by the cable tests: film strips whose frames are flat colours (so a
// drawing tells which frame it showed), and a root panel of jacks registered
// with a connection manager over the fake instrument.
#pragma once

#include <memory>
#include <string>

#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_cable_output.h"
#include "gui/toolkit/a_modulation_input.h"
#include "gui/toolkit/cable_connection_manager.h"
#include "gui/toolkit/styles.h"
#include "platform/widgetkit/bitmap.h"
#include "tests/gui/toolkit/toolkit_fixture.h"

namespace ostinar::test {

// Frame f of the strips below is filled with this colour.
inline CColor frameColour(int f) {
    return CColor{static_cast<uint8_t>(10 + f * 3), static_cast<uint8_t>(200 - f), 77, 255};
}

// A strip of `frames` square frames, each one flat colour.
inline CBitmap* makeStrip(int size, int frames) {
    juce::Image image(juce::Image::ARGB, size, size * frames, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    for (int f = 0; f < frames; ++f) {
        const CColor c = frameColour(f);
        g.setColour(juce::Colour(c.red, c.green, c.blue, c.alpha));
        g.fillRect(0, f * size, size, size);
    }
    return new CBitmap(image);
}

inline constexpr CColor kOverlayColour{250, 10, 250, 255};

inline CBitmap* makeFlat(int size, CColor c) {
    juce::Image image(juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    image.clear(image.getBounds(), juce::Colour(c.red, c.green, c.blue, c.alpha));
    return new CBitmap(image);
}

// The fake instrument, its GUI interface and a manager it hands to the
// jacks, with a root panel of the front panel's size.
struct CableRig {
    CableRig() {
        instrument.setGui(&gui);
        gui.setInstrument(&instrument);
        instrument.setConnectionManager(&manager);
    }
    ~CableRig() {
        strip->forget();
        modulationStrip->forget();
        overlay->forget();
    }

    // A jack placed at (x, y) of `panel`, registered under `module`.
    ACableInput* input(APanel* panel, int id, const std::string& name, const std::string& module, int x,
                       int y, int family = kSignalJack, JackStyle* s = nullptr) {
        auto* jack =
            panel->add(std::make_unique<ACableInput>(s ? s : &inputStyle, &instrument, id, name, family));
        jack->setPosition(x, y);
        manager.registerInput(jack, module);
        if (!instrument.values.count(id)) instrument.values[id] = -1.0f;
        return jack;
    }
    ACableOutput* output(APanel* panel, int id, const std::string& name, const std::string& module, int x,
                         int y, int family = kSignalJack, int colour = kWhiteCable) {
        auto* jack = panel->add(std::make_unique<ACableOutput>(&outputStyle, &instrument, id, name, family));
        jack->setPosition(x, y);
        jack->setColour(colour);
        manager.registerOutput(jack, module);
        return jack;
    }
    AModulationInput* modulation(APanel* panel, int id, int amountId, int x, int y) {
        auto* jack = panel->add(std::make_unique<AModulationInput>(&modulationStyle, &instrument, id,
                                                                   amountId, "Mod", kSignalJack));
        jack->setPosition(x, y);
        manager.registerInput(jack, "Osc 1");
        if (!instrument.values.count(id)) instrument.values[id] = -1.0f;
        return jack;
    }

    GuiInterface gui;
    FakeInstrument instrument;
    CableConnectionManager manager{&instrument, &gui};
    CBitmap* strip = makeStrip(20, 2);
    CBitmap* modulationStrip = makeStrip(20, 64);
    CBitmap* overlay = makeFlat(20, kOverlayColour);
    JackStyle inputStyle{strip, 20, 20, false, 2};
    JackStyle outputStyle{strip, 20, 20, false, 2};
    JackStyle modulationStyle{modulationStrip, 20, 20, false, 64};
};

}  // namespace ostinar::test
