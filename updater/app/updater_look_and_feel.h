#pragma once

// The updater's look: JUCE's third look with a light-blue progress bar that
// fills from the left by its progress, empty for a progress below 0 (an
// install whose progress is not known), with its text centred over it.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Corvane::Updater {

class UpdaterLookAndFeel : public juce::LookAndFeel_V3 {
public:
    UpdaterLookAndFeel();

    void drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                         const juce::String& text) override;
};

}  // namespace Corvane::Updater
