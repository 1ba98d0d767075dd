// The look of the plug-in's JUCE dialogs (alerts, prompts, choosers): the
// front panel's dark and light greys, square tick boxes, flat table headers
// and alert icons that stay inside their box's outline.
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
    // The box, its text and outline as JUCE draws them, with the round (or
    // three-cornered) icon inside the outline, in the column the box leaves
    // left of its text, above any field or button.
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                      juce::TextLayout& textLayout) override;
    // Where that icon goes in a box of the given size whose text takes
    // `textHeight` pixels.
    static juce::Rectangle<int> alertIconArea(int boxWidth, int boxHeight, int textHeight, bool withFields);
    virtual void drawTickSquare(juce::Graphics& g, juce::Component& component, int x, int y, int width,
                                int height, bool ticked, bool enabled, bool mouseOver, bool buttonDown);
};

}  // namespace ostinar
