/*
 * Paints the progress bar as two flat rectangles plus optional text, taking both colours from the
 * bar, which falls back to the one the constructor sets.
 */
#include "updater/app/updater_look_and_feel.h"

namespace Corvane::Updater {

UpdaterLookAndFeel::UpdaterLookAndFeel() {
    setColour(juce::ProgressBar::foregroundColourId, juce::Colours::lightblue);
}

void UpdaterLookAndFeel::drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                         double progress, const juce::String& text) {
    const juce::Colour background = bar.findColour(juce::ProgressBar::backgroundColourId);
    const juce::Colour foreground = bar.findColour(juce::ProgressBar::foregroundColourId);
    g.fillAll(background);
    // The clamp turns -1.0 into an empty bar and 1.2 into a full one; 0.5 of 280 pixels fills 140.
    const double filled = juce::jlimit(0.0, 1.0, progress);
    g.setColour(foreground);
    g.fillRect(0, 0, int(width * filled), height);
    if (text.isEmpty()) return;
    g.setColour(juce::Colour::contrasting(background, foreground));
    g.setFont(float(height) * 0.6f);
    g.drawText(text, 0, 0, width, height, juce::Justification::centred, false);
}

}  // namespace Corvane::Updater
