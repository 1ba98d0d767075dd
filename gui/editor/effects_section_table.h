#pragma once
// The effects section of the sequencer panel: the fourteen-band filter
// bank, the stereo delay and the chorus or phaser, whose two pages of seven
// controls share one place; parameter 424 chooses the page.

#include <array>
#include <span>

#include "gui/editor/panel_controls.h"

namespace ostinar::effects_section {

inline constexpr int kPageParameter = 424;  // CHORUS_PHASER_SELECT
inline constexpr int kPageControls = 7;
inline constexpr int kChorusPage = 0;
inline constexpr int kPhaserPage = 1;

// The page's picture (90 x 296), in sequencer panel coordinates.
inline constexpr int kPictureX = 883;
inline constexpr int kPictureY = 11;
inline constexpr int kPictureWidth = 90;
inline constexpr int kPictureHeight = 296;
inline constexpr std::array<int, 2> kPictureBitmaps{2004, 2005};

// Clicks here switch the page (both ends included).
inline constexpr int kTitleLeft = 900;
inline constexpr int kTitleRight = 939;
inline constexpr int kTitleTop = 5;
inline constexpr int kTitleBottom = 24;

struct Bounds {
    int x, y, width, height;
};
// The hover frame around each page's title.
inline constexpr std::array<Bounds, 2> kTitleCadres{{{913, 15, 30, 9}, {905, 15, 49, 15}}};

// The filter bank (bands, bank gain, bus switches) and the delay.
std::span<const ControlRow> filterBankAndDelay();
// The chorus page's controls with, among them, those shown on both pages
// (dry level 286, bus switches 346 and 347), in build order.
std::span<const ControlRow> chorusSection();
// The phaser page's controls, in page order.
std::span<const ControlRow> phaserPage();
// Whether a control of chorusSection() stays on both pages.
bool onBothPages(int id);

}  // namespace ostinar::effects_section
