#include "gui/editor/effects_section_table.h"

#include <algorithm>

#include "gui/editor/sequencer_panel_table.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::effects_section {

namespace {

namespace p = param;
namespace s = sequencer_panel;

// The shared knob style 0 of the gui: the phaser's knobs.
constexpr int kSharedKnob = 0;

constexpr ControlRow named(int style, int id, int x, int y, const char* name) {
    ControlRow r{Widget::kKnob, kitStyle(style), id, x, y};
    r.name = name;
    return r;
}
constexpr ControlRow knob(int id, int x, int y) {
    return {Widget::kKnob, kitStyle(s::kKnob), id, x, y, 44, 45};
}
constexpr ControlRow toggle(int style, int id, int x, int y, int w = 0, int h = 0) {
    return {Widget::kSwitch, kitStyle(style), id, x, y, w, h};
}
constexpr ControlRow busSwitch(int style, int id, int x, int y) { return toggle(style, id, x, y, 40, 29); }
constexpr ControlRow phaserKnob(int id, int x, int y) {
    return {Widget::kKnob, sharedKnobStyle(kSharedKnob), id, x, y};
}

// Band by band, the gain knob and then the Q knob; the outer bands have a
// gain knob only, in the small style.
constexpr ControlRow kFilterBankAndDelay[] = {
    named(s::kSmallKnob, p::RES_GAIN_BANDE(1), 548, 128, "85 Hz Band Gain"),
    named(s::kKnob, p::RES_GAIN_BANDE(2), 575, 39, "125 Hz Band Gain"),
    named(s::kSmallKnob, p::RES_QUAL_BANDE(2), 587, 85, "125 Hz Band Q"),
    named(s::kKnob, p::RES_GAIN_BANDE(3), 575, 114, "175 Hz Band Gain"),
    named(s::kSmallKnob, p::RES_QUAL_BANDE(3), 587, 160, "175 Hz Band Q"),
    named(s::kKnob, p::RES_GAIN_BANDE(4), 575, 189, "250 Hz Band Gain"),
    named(s::kSmallKnob, p::RES_QUAL_BANDE(4), 587, 235, "250 Hz Band Q"),
    named(s::kKnob, p::RES_GAIN_BANDE(5), 619, 39, "350 Hz Band Gain"),
    named(s::kSmallKnob, p::RES_QUAL_BANDE(5), 631, 85, "350 Hz Band Q"),
    named(s::kKnob, p::RES_GAIN_BANDE(6), 619, 114, "500 Hz Band Gain"),
    named(s::kSmallKnob, p::RES_QUAL_BANDE(6), 631, 160, "500 Hz Band Q"),
    named(s::kKnob, p::RES_GAIN_BANDE(7), 619, 189, "700 Hz Band Gain"),
    named(s::kSmallKnob, p::RES_QUAL_BANDE(7), 631, 235, "700 Hz Band Q"),
    named(s::kKnob, p::RES_GAIN_BANDE(8), 663, 39, "1000 Hz Band Gain"),
    named(s::kSmallKnob, p::RES_QUAL_BANDE(8), 675, 85, "1000 Hz Band Q"),
    named(s::kKnob, p::RES_GAIN_BANDE(9), 663, 114, "1400 Hz Band Gain"),
    named(s::kSmallKnob, p::RES_QUAL_BANDE(9), 675, 160, "1400 Hz Band Q"),
    named(s::kKnob, p::RES_GAIN_BANDE(10), 663, 189, "2000 Hz Band Gain"),
    named(s::kSmallKnob, p::RES_QUAL_BANDE(10), 675, 235, "2000 Hz Band Q"),
    named(s::kKnob, p::RES_GAIN_BANDE(11), 707, 39, "2800 Hz Band Gain"),
    named(s::kSmallKnob, p::RES_QUAL_BANDE(11), 719, 85, "2800 Hz Band Q"),
    named(s::kKnob, p::RES_GAIN_BANDE(12), 707, 114, "4000 Hz Band Gain"),
    named(s::kSmallKnob, p::RES_QUAL_BANDE(12), 719, 160, "4000 Hz Band Q"),
    named(s::kKnob, p::RES_GAIN_BANDE(13), 707, 189, "5600 Hz Band Gain"),
    named(s::kSmallKnob, p::RES_QUAL_BANDE(13), 719, 235, "5600 Hz Band Q"),
    named(s::kSmallKnob, p::RES_GAIN_BANDE(14), 755, 128, "8000 Hz Band Gain"),
    named(s::kSmallKnob, p::RES_VOLUME, 675, 282, "Filter Bank Gain"),
    busSwitch(s::kBus1, p::RES_VCA(1), 570, 274),
    busSwitch(s::kBus2, p::RES_VCA(2), 613, 274),
    // Delay.
    knob(p::DELAI_FREQ0, 789, 69),
    knob(p::DELAI_FREQ1, 833, 69),
    knob(p::DELAI_LEVEL0, 789, 119),
    knob(p::DELAI_LEVEL1, 833, 119),
    knob(p::DELAI_CROSS0, 789, 169),
    knob(p::DELAI_CROSS1, 833, 169),
    knob(p::DELAI_DRY, 789, 219),
    knob(p::DELAI_WET, 833, 219),
    busSwitch(s::kBus1, p::DELAI_VCA1, 791, 274),
    busSwitch(s::kBus2, p::DELAI_VCA2, 834, 274),
    busSwitch(s::kTempoSync, p::DELAI_SYNC_TEMPO, 824, 34),
};

constexpr int kBothPages[] = {p::CHORUS_DRY, p::CHORUS_VCA1, p::CHORUS_VCA2};

constexpr ControlRow kChorusSection[] = {
    toggle(s::kChorusType, p::CHORUS_TYPE, 907, 29),
    knob(p::CHORUS_RATE, 906, 69),
    knob(p::CHORUS_DELAI, 884, 119),
    knob(p::CHORUS_PROF, 928, 119),
    knob(p::CHORUS_STEREO_RATE, 884, 169),
    knob(p::CHORUS_STEREO_PROF, 928, 169),
    knob(p::CHORUS_DRY, 884, 219),
    knob(p::CHORUS_WET, 928, 219),
    busSwitch(s::kBus1, p::CHORUS_VCA1, 886, 274),
    busSwitch(s::kBus2, p::CHORUS_VCA2, 929, 274),
};

constexpr ControlRow kPhaserRows[] = {
    toggle(s::kPhaserType, p::PHASER_TYPE, 937, 137),
    phaserKnob(p::PHASER_RATE, 885, 119),
    phaserKnob(p::PHASER_AMOUNT, 885, 69),
    phaserKnob(p::PHASER_SWEEP, 929, 69),
    phaserKnob(p::PHASER_WET, 929, 219),
    phaserKnob(p::PHASER_RES, 929, 169),
    phaserKnob(p::PHASER_STEREO_PROF, 885, 169),
};
static_assert(std::size(kPhaserRows) == kPageControls);
static_assert(std::size(kChorusSection) - std::size(kBothPages) == kPageControls);

}  // namespace

std::span<const ControlRow> filterBankAndDelay() { return kFilterBankAndDelay; }
std::span<const ControlRow> chorusSection() { return kChorusSection; }
std::span<const ControlRow> phaserPage() { return kPhaserRows; }
bool onBothPages(int id) {
    return std::find(std::begin(kBothPages), std::end(kBothPages), id) != std::end(kBothPages);
}

}  // namespace ostinar::effects_section
