// The look of the plug-in's JUCE dialogs (alerts, prompts, choosers): the
// front panel's dark and light greys, square tick boxes and flat table
// headers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostinar {

class CMapLookAndFeel : public juce::LookAndFeel_V3 {
public:
    static const juce::Colour kDark;
    static const juce::Colour kLight;
    // The brighter shades: each channel 255 - (255 - channel) / 1.4.
    static juce::Colour darkBrighter() { return kDark.brighter(0.4f); }
    static juce::Colour lightBrighter() { return kLight.brighter(0.4f); }

    CMapLookAndFeel();

    int getDefaultScrollbarWidth() override { return 14; }
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool mouseOver,
                          bool buttonDown) override;
    void drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header) override;
    void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header,
                               const juce::String& name, int columnId, int width, int height, bool mouseOver,
                               bool mouseDown, int flags) override;
    virtual void drawTickSquare(juce::Graphics& g, juce::Component& component, int x, int y, int width,
                                int height, bool ticked, bool enabled, bool mouseOver, bool buttonDown);
};

}  // namespace ostinar
