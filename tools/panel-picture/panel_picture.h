// The whole patch panel of the instrument's editor as one picture: what the
// window shows band by band when scrolled through (background, every panel's
// controls and the cables over them), drawn offscreen without a display. The
// README's picture of the front panel and the test that checks the panel's
// layout against its tables both come from here.
#pragma once

#include <filesystem>

#include <juce_graphics/juce_graphics.h>

namespace ostinar {

class COstinar;
class ZormPanel;

namespace panel_picture {

// The root panel of the editor drawn at full size (1016 x 1360), as it is now.
juce::Image draw(ZormPanel& panel);

// Opens the instance's editor offscreen (through its dispatcher, as a host
// opens it without a window), lets its idle settle the cables, draws the
// patch panel and closes the editor again. Invalid when the editor does not
// open.
juce::Image drawEditorOf(COstinar& plugin);

// `image` made smaller by a whole factor (1 keeps it as it is).
juce::Image scaledDown(const juce::Image& image, int factor);

// Writes `image` as a PNG file, replacing the file; false when it cannot.
bool writePng(const juce::Image& image, const std::filesystem::path& file);

}  // namespace panel_picture
}  // namespace ostinar
