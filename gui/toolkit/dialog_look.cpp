/*
 * Gives the JUCE dialogs their colours and draws their tick boxes, alert boxes and table headers.
 * The constructor copies a table of colour ids into the look, and JUCE then calls the draw methods
 * as components paint. Toggle and alert drawing asks the component for its colours, so a colour
 * set on the component itself wins over the table, while table headers use the fixed shades
 * directly. Ids that the table does not list keep what LookAndFeel_V3 gave them.
 */
#include "gui/toolkit/dialog_look.h"

#include <algorithm>

namespace ostinar {

const juce::Colour CMapLookAndFeel::kDark(41, 43, 42);
const juce::Colour CMapLookAndFeel::kLight(220, 224, 223);

namespace {

// Table rows name a shade, and colourOf turns it into a colour when a look is constructed. A new
// shade needs a case there as well, or its rows end up with the default colour.
enum class Shade { Dark, Light, DarkBrighter, LightBrighter, Clear, TooltipGrey, TrackGrey };

struct ColourRow {
    int colourId;
    Shade shade;
};

const ColourRow kColourTable[] = {
    {juce::TextButton::buttonColourId, Shade::Clear},
    {juce::TextButton::buttonOnColourId, Shade::DarkBrighter},
    {juce::TextButton::textColourOnId, Shade::LightBrighter},
    {juce::TextButton::textColourOffId, Shade::Light},
    {juce::TextEditor::highlightColourId, Shade::DarkBrighter},
    {juce::TooltipWindow::backgroundColourId, Shade::TooltipGrey},
    {juce::TooltipWindow::textColourId, Shade::Light},
    {juce::ScrollBar::thumbColourId, Shade::Light},
    {juce::ScrollBar::backgroundColourId, Shade::Dark},
    {juce::ComboBox::backgroundColourId, Shade::Dark},
    {juce::ComboBox::outlineColourId, Shade::Light},
    {juce::ComboBox::buttonColourId, Shade::Light},
    {juce::ComboBox::textColourId, Shade::Light},
    {juce::ListBox::backgroundColourId, Shade::Dark},
    {juce::ListBox::outlineColourId, Shade::Light},
    {juce::ListBox::textColourId, Shade::Light},
    {juce::PopupMenu::textColourId, Shade::Light},
    {juce::PopupMenu::backgroundColourId, Shade::Dark},
    {juce::PopupMenu::highlightedTextColourId, Shade::Light},
    {juce::PopupMenu::highlightedBackgroundColourId, Shade::DarkBrighter},
    {juce::AlertWindow::backgroundColourId, Shade::Dark},
    {juce::AlertWindow::textColourId, Shade::Light},
    {juce::AlertWindow::outlineColourId, Shade::Light},
    {juce::Slider::trackColourId, Shade::TrackGrey},
};

juce::Colour colourOf(Shade shade) {
    switch (shade) {
        case Shade::Dark:
            return CMapLookAndFeel::kDark;
        case Shade::Light:
            return CMapLookAndFeel::kLight;
        case Shade::DarkBrighter:
            return CMapLookAndFeel::darkBrighter();
        case Shade::LightBrighter:
            return CMapLookAndFeel::lightBrighter();
        case Shade::Clear:
            // Alpha 0 makes the fill invisible, so a button that is off shows what lies behind it.
            return juce::Colour(0, 0, 0).withAlpha(static_cast<uint8_t>(0));
        case Shade::TooltipGrey:
            return juce::Colour(119, 119, 121);
        case Shade::TrackGrey:
            return juce::Colour(128, 128, 128);
    }
    // Reached only by a value without a case above; a default Colour is transparent black.
    return {};
}

}  // namespace

CMapLookAndFeel::CMapLookAndFeel() {
    for (const ColourRow& row : kColourTable) setColour(row.colourId, colourOf(row.shade));
}

void CMapLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool mouseOver,
                                       bool buttonDown) {
    // The argument true also counts focus held by a child component.
    if (button.hasKeyboardFocus(true)) {
        g.setColour(button.findColour(juce::TextEditor::focusedOutlineColourId));
        g.drawRect(0, 0, button.getWidth(), button.getHeight());
    }
    // The square's side is the button height less 12, up to 15: a height of 24 gives 12, drawn
    // from y = 6, and from a height of 27 on it stays at 15.
    const int tick = std::min(button.getHeight() - 12, 15);
    drawTickSquare(g, button, 4, (button.getHeight() - tick) / 2, tick, tick, button.getToggleState(),
                   button.isEnabled(), mouseOver, buttonDown);
    g.setColour(button.findColour(juce::ToggleButton::textColourId));
    g.setFont(std::min(static_cast<float>(button.getHeight()) * 0.6f, 15.0f));
    // Has to follow setColour, which would bring back the colour's own opacity. Only the text
    // fades, as drawTickSquare ignores its enabled flag.
    if (!button.isEnabled()) g.setOpacity(0.5f);
    // The square starts at x = 4, so the text begins 5 pixels after its right edge.
    const int textX = tick + 9;
    g.drawFittedText(button.getButtonText(), textX, 4, button.getWidth() - textX - 2, button.getHeight() - 8,
                     juce::Justification::centredLeft, 10, 0.7f);
}

namespace {

// JUCE's alert box keeps this column left of its text for the icon; the
// fields below the text begin this far below the text's own height.
constexpr int kAlertIconColumn = 80;
constexpr int kAlertTextTop = 40;
// The icon stays this far inside the outline and never grows past this.
constexpr int kAlertIconInset = 12;
// 80 - 12 - 4 = 64, so the largest icon ends at x = 76, 4 pixels short of the text column.
constexpr int kAlertIconLargest = kAlertIconColumn - kAlertIconInset - 4;

}  // namespace

juce::Rectangle<int> CMapLookAndFeel::alertIconArea(int boxWidth, int boxHeight, int textHeight,
                                                    bool withFields) {
    // The inset counts twice, once for each opposite edge. A box 400 by 150 allows the full 64;
    // with fields and a text 30 high, the limit below becomes 40 + 30 - 24 = 46, so the icon ends
    // at y = 58, 12 above the fields at 70.
    int side = std::min({kAlertIconLargest, boxHeight - 2 * kAlertIconInset, boxWidth - 2 * kAlertIconInset});
    // Fields and their labels start below the text: the icon ends above them.
    if (withFields) side = std::min(side, kAlertTextTop + textHeight - 2 * kAlertIconInset);
    // A box less than 24 pixels high or wide would give a negative side; it gets an empty icon
    // area instead.
    side = std::max(side, 0);
    return {kAlertIconInset, kAlertIconInset, side, side};
}

void CMapLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert,
                                   const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout) {
    g.fillAll(alert.findColour(juce::AlertWindow::backgroundColourId));
    int iconSpace = 0;
    const auto type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon) {
        const juce::Rectangle<float> area =
            alertIconArea(alert.getWidth(), alert.getHeight(), static_cast<int>(textLayout.getHeight()),
                          alert.containsAnyExtraComponents())
                .toFloat();
        juce::Path icon;
        // Colours are ARGB with a low alpha, so the icon is only a tint over the background. This
        // colour and the '?' stand for any type that is neither a warning nor an info.
        uint32_t colour = 0x40b69900;
        char character = '?';
        if (type == juce::MessageBoxIconType::WarningIcon) {
            colour = 0x55ff5555;
            character = '!';
            icon.addTriangle(area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                             area.getBottom());
            // The call returns a new path instead of changing this one. It comes before the
            // character is added, so only the triangle's corners are rounded.
            icon = icon.createPathWithRoundedCorners(5.0f);
        } else {
            if (type == juce::MessageBoxIconType::InfoIcon) {
                colour = 0x605555ff;
                character = 'i';
            }
            icon.addEllipse(area);
        }
        juce::GlyphArrangement glyph;
        glyph.addFittedText(juce::Font(area.getHeight() * 0.9f, juce::Font::bold),
                            juce::String::charToString(static_cast<juce::juce_wchar>(character)), area.getX(),
                            area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centred, 1);
        glyph.createPath(icon);
        // The character's outline lies in the same path as the shape around it. Even-odd filling
        // turns it into a hole through which the background shows; non-zero winding could fill it
        // in and lose the character.
        icon.setUsingNonZeroWinding(false);
        g.setColour(juce::Colour(colour));
        g.fillPath(icon);
        // Moves the text right only when an icon was drawn; without one it keeps the whole text
        // area.
        iconSpace = kAlertIconColumn;
    }
    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    textLayout.draw(g, textArea.withTrimmedLeft(iconSpace).toFloat());
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRect(0, 0, alert.getWidth(), alert.getHeight());
}

void CMapLookAndFeel::drawTickSquare(juce::Graphics& g, juce::Component& component, int x, int y, int width,
                                     int height, bool ticked, bool /*enabled*/, bool /*mouseOver*/,
                                     bool /*buttonDown*/) {
    g.setColour(component.findColour(juce::ToggleButton::textColourId));
    g.drawRect(x, y, width, height);
    // In a square of 15 the mark is 9 by 9, which leaves a gap of 2 pixels inside the one-pixel
    // outline.
    if (ticked) g.fillRect(x + 3, y + 3, width - 6, height - 6);
}

void CMapLookAndFeel::drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header) {
    g.fillAll(kDark);
    g.setColour(juce::Colours::white.withAlpha(static_cast<uint8_t>(0x33)));
    g.fillRect(0, header.getHeight() - 1, header.getWidth(), 1);
    // Counts visible columns only, the same numbering that getColumnPosition expects.
    for (int i = header.getNumColumns(true); --i >= 0;) {
        const int right = header.getColumnPosition(i).getRight();
        // Stops one pixel above the bottom line: the colour is translucent, and painting a pixel
        // twice would make it brighter.
        g.fillRect(right - 1, 0, 1, header.getHeight() - 1);
    }
}

void CMapLookAndFeel::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& /*header*/,
                                            const juce::String& name, int /*columnId*/, int width, int height,
                                            bool mouseOver, bool mouseDown, int flags) {
    // Pressed is tested before hover, so a column brightened under the mouse goes back to the dark
    // shade while it is held down.
    if (mouseDown) {
        g.fillAll(kDark);
    } else if (mouseOver) {
        g.fillAll(darkBrighter());
    }
    int right = width - 4;
    const bool forwards = flags & juce::TableHeaderComponent::sortedForwards;
    if (forwards || (flags & juce::TableHeaderComponent::sortedBackwards)) {
        const float h = static_cast<float>(height);
        const float f = h * 0.5f;
        // For a column 100 wide and 20 high, right is 96 and f is 10, so the arrow spans x = 83.5
        // to 93.5 and the name has to end at 83.
        const float x0 = static_cast<float>(right) - 1.25f * f;
        const float k = forwards ? 0.35f : 0.65f;
        juce::Path arrow;
        // k places the tip and, mirrored, the base. At height 20, forwards puts the base at y = 13
        // and the tip at 7, pointing up; backwards swaps them, pointing down.
        arrow.addTriangle(x0, h - k * h, x0 + f / 2.0f, k * h, x0 + f, h - k * h);
        g.setColour(juce::Colours::black.withAlpha(static_cast<uint8_t>(0x99)));
        g.fillPath(arrow);
        right = static_cast<int>(x0);
    }
    g.setColour(kLight);
    g.setFont(juce::Font(static_cast<float>(height) * 0.5f, juce::Font::bold));
    // The name starts at x = 4, so 4 is taken off right to turn an edge into a width.
    g.drawFittedText(name, 4, 0, right - 4, height, juce::Justification::centredLeft, 1, 0.7f);
}

}  // namespace ostinar
