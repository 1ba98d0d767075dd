// The sixteen-channel mixer of the front panel. The jacks are added channel
// by channel (input, modulation input, output), which is also the order of
// the "Mixer" cable menus; the gain knobs come after the switches, so where
// a knob's rectangle reaches the bottom of an invert switch the knob takes
// the click.
#pragma once

#include "gui/editor/panel_controls.h"
#include "gui/toolkit/a_cable.h"

namespace ostinar::design_panel {

// clang-format off
inline constexpr ControlRow kMixerJacks[] = {
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 664, .x = 66, .y = 528, .width = 19, .height = 19, .name = "In 1", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 680, .x = 54, .y = 592, .width = 19, .height = 19, .secondId = 206, .name = "Mod 1", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 57, .x = 78, .y = 592, .width = 19, .height = 19, .name = "Out 1", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 665, .x = 116, .y = 528, .width = 19, .height = 19, .name = "In 2", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 681, .x = 104, .y = 592, .width = 19, .height = 19, .secondId = 207, .name = "Mod 2", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 58, .x = 128, .y = 592, .width = 19, .height = 19, .name = "Out 2", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 666, .x = 166, .y = 528, .width = 19, .height = 19, .name = "In 3", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 682, .x = 154, .y = 592, .width = 19, .height = 19, .secondId = 208, .name = "Mod 3", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 59, .x = 178, .y = 592, .width = 19, .height = 19, .name = "Out 3", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 667, .x = 216, .y = 528, .width = 19, .height = 19, .name = "In 4", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 683, .x = 204, .y = 592, .width = 19, .height = 19, .secondId = 209, .name = "Mod 4", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 60, .x = 228, .y = 592, .width = 19, .height = 19, .name = "Out 4", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 668, .x = 266, .y = 528, .width = 19, .height = 19, .name = "In 5", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 684, .x = 254, .y = 592, .width = 19, .height = 19, .secondId = 210, .name = "Mod 5", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 61, .x = 278, .y = 592, .width = 19, .height = 19, .name = "Out 5", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 669, .x = 316, .y = 528, .width = 19, .height = 19, .name = "In 6", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 685, .x = 304, .y = 592, .width = 19, .height = 19, .secondId = 211, .name = "Mod 6", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 62, .x = 328, .y = 592, .width = 19, .height = 19, .name = "Out 6", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 670, .x = 366, .y = 528, .width = 19, .height = 19, .name = "In 7", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 686, .x = 354, .y = 592, .width = 19, .height = 19, .secondId = 212, .name = "Mod 7", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 63, .x = 378, .y = 592, .width = 19, .height = 19, .name = "Out 7", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 671, .x = 416, .y = 528, .width = 19, .height = 19, .name = "In 8", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 687, .x = 404, .y = 592, .width = 19, .height = 19, .secondId = 213, .name = "Mod 8", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 64, .x = 428, .y = 592, .width = 19, .height = 19, .name = "Out 8", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 672, .x = 466, .y = 528, .width = 19, .height = 19, .name = "In 9", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 688, .x = 454, .y = 592, .width = 19, .height = 19, .secondId = 214, .name = "Mod 9", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 65, .x = 478, .y = 592, .width = 19, .height = 19, .name = "Out 9", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 673, .x = 516, .y = 528, .width = 19, .height = 19, .name = "In 10", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 689, .x = 504, .y = 592, .width = 19, .height = 19, .secondId = 215, .name = "Mod 10", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 66, .x = 528, .y = 592, .width = 19, .height = 19, .name = "Out 10", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 674, .x = 566, .y = 528, .width = 19, .height = 19, .name = "In 11", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 690, .x = 554, .y = 592, .width = 19, .height = 19, .secondId = 216, .name = "Mod 11", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 67, .x = 578, .y = 592, .width = 19, .height = 19, .name = "Out 11", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 675, .x = 616, .y = 528, .width = 19, .height = 19, .name = "In 12", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 691, .x = 604, .y = 592, .width = 19, .height = 19, .secondId = 217, .name = "Mod 12", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 68, .x = 628, .y = 592, .width = 19, .height = 19, .name = "Out 12", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 676, .x = 666, .y = 528, .width = 19, .height = 19, .name = "In 13", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 692, .x = 654, .y = 592, .width = 19, .height = 19, .secondId = 218, .name = "Mod 13", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 69, .x = 678, .y = 592, .width = 19, .height = 19, .name = "Out 13", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 677, .x = 716, .y = 528, .width = 19, .height = 19, .name = "In 14", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 693, .x = 704, .y = 592, .width = 19, .height = 19, .secondId = 219, .name = "Mod 14", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 70, .x = 728, .y = 592, .width = 19, .height = 19, .name = "Out 14", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 678, .x = 766, .y = 528, .width = 19, .height = 19, .name = "In 15", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 694, .x = 754, .y = 592, .width = 19, .height = 19, .secondId = 220, .name = "Mod 15", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 71, .x = 778, .y = 592, .width = 19, .height = 19, .name = "Out 15", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
    {.widget = Widget::kInput, .style = sharedJackStyle(0), .id = 679, .x = 816, .y = 528, .width = 19, .height = 19, .name = "In 16", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kModulationInput, .style = sharedJackStyle(1), .id = 695, .x = 804, .y = 592, .width = 19, .height = 19, .secondId = 221, .name = "Mod 16", .module = "Mixer", .family = kSignalJack},
    {.widget = Widget::kOutput, .style = sharedJackStyle(0), .id = 72, .x = 828, .y = 592, .width = 19, .height = 19, .name = "Out 16", .module = "Mixer", .family = kSignalJack, .colour = kBlueCable},
};

// One row per gap between neighbouring channels, hence fifteen rows where the other mixer tables
// have sixteen: x runs from 93 to 793 and nothing stands at 843, to the right of channel 16. Row n
// has id 525 + n and x 43 + 50 * n, so row 5 is id 530 at x 293. A sixteenth row continuing the
// sequence would get id 541, which already belongs to the first clip switch. The rows set no width
// or height, so these keep the defaults of ControlRow. Initializers must stay in the member order
// of ControlRow, or the table doesn't compile.
inline constexpr ControlRow kLinkSwitches[] = {
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(4), .id = 526, .x = 93, .y = 514},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(4), .id = 527, .x = 143, .y = 514},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(4), .id = 528, .x = 193, .y = 514},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(4), .id = 529, .x = 243, .y = 514},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(4), .id = 530, .x = 293, .y = 514},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(4), .id = 531, .x = 343, .y = 514},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(4), .id = 532, .x = 393, .y = 514},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(4), .id = 533, .x = 443, .y = 514},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(4), .id = 534, .x = 493, .y = 514},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(4), .id = 535, .x = 543, .y = 514},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(4), .id = 536, .x = 593, .y = 514},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(4), .id = 537, .x = 643, .y = 514},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(4), .id = 538, .x = 693, .y = 514},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(4), .id = 539, .x = 743, .y = 514},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(4), .id = 540, .x = 793, .y = 514},
};

// One row per channel: channel n has id 556 + n and x 43 + 50 * n, so channel 5 is id 561 at x
// 293. These switches form the lowest of three rows, 16 pixels under the clip switches at y 530
// and 32 under the link switches at y 514. The gain knob of the same channel overlaps them: knob 1
// covers x 53 to 96 and y from 550, while this switch starts at x 93, y 546. Only its first four
// pixel rows and the part right of x 96 stay clear of the knob, so moving either table changes
// which clicks reach the switch.
inline constexpr ControlRow kInvertSwitches[] = {
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 557, .x = 93, .y = 546},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 558, .x = 143, .y = 546},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 559, .x = 193, .y = 546},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 560, .x = 243, .y = 546},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 561, .x = 293, .y = 546},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 562, .x = 343, .y = 546},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 563, .x = 393, .y = 546},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 564, .x = 443, .y = 546},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 565, .x = 493, .y = 546},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 566, .x = 543, .y = 546},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 567, .x = 593, .y = 546},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 568, .x = 643, .y = 546},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 569, .x = 693, .y = 546},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 570, .x = 743, .y = 546},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 571, .x = 793, .y = 546},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(3), .id = 572, .x = 843, .y = 546},
};

// One row per channel: channel n has id 540 + n and x 43 + 50 * n, so channel 5 is id 545 at x
// 293. The ids lie between those of the link switches (526 to 540) and the invert switches (557 to
// 572) with no gap, so the invert switch of a channel is its clip switch id plus 16, and the block
// can't grow at either end without a clash. The table stands after the invert switches although
// both its ids and its y are lower; neither the order of ids nor the place on the panel can be
// read from the order of the tables.
inline constexpr ControlRow kClipSwitches[] = {
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 541, .x = 93, .y = 530},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 542, .x = 143, .y = 530},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 543, .x = 193, .y = 530},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 544, .x = 243, .y = 530},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 545, .x = 293, .y = 530},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 546, .x = 343, .y = 530},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 547, .x = 393, .y = 530},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 548, .x = 443, .y = 530},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 549, .x = 493, .y = 530},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 550, .x = 543, .y = 530},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 551, .x = 593, .y = 530},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 552, .x = 643, .y = 530},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 553, .x = 693, .y = 530},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 554, .x = 743, .y = 530},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 555, .x = 793, .y = 530},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 556, .x = 843, .y = 530},
};

// Channel n has id 189 + n and x 3 + 50 * n, so channel 10 is id 199 at x 503. The ids end at 205,
// directly before 206, the secondId of the first modulation jack in kMixerJacks; a channel's
// secondId is its gain id plus 16. The size is tight: 550 + 42 = 592 is exactly where the
// modulation and output jacks begin, and the input jack above ends at 528 + 19 = 547. A taller
// knob would overlap those jacks. A width of 44 in a pitch of 50 leaves 6 pixels between
// neighbouring knobs.
inline constexpr ControlRow kGainKnobs[] = {
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 190, .x = 53, .y = 550, .width = 44, .height = 42},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 191, .x = 103, .y = 550, .width = 44, .height = 42},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 192, .x = 153, .y = 550, .width = 44, .height = 42},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 193, .x = 203, .y = 550, .width = 44, .height = 42},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 194, .x = 253, .y = 550, .width = 44, .height = 42},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 195, .x = 303, .y = 550, .width = 44, .height = 42},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 196, .x = 353, .y = 550, .width = 44, .height = 42},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 197, .x = 403, .y = 550, .width = 44, .height = 42},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 198, .x = 453, .y = 550, .width = 44, .height = 42},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 199, .x = 503, .y = 550, .width = 44, .height = 42},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 200, .x = 553, .y = 550, .width = 44, .height = 42},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 201, .x = 603, .y = 550, .width = 44, .height = 42},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 202, .x = 653, .y = 550, .width = 44, .height = 42},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 203, .x = 703, .y = 550, .width = 44, .height = 42},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 204, .x = 753, .y = 550, .width = 44, .height = 42},
    {.widget = Widget::kKnob, .style = kitStyle(6001), .id = 205, .x = 803, .y = 550, .width = 44, .height = 42},
};

// clang-format on

}  // namespace ostinar::design_panel
