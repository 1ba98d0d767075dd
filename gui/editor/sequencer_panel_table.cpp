/*
 * Builds the sequencer's styles, controls and label texts as compile-time tables and lends them
 * out as spans over static storage, so callers free nothing. Small helpers fill in the fields that
 * rows have in common, the make functions lay the rows out step by step, and join() strings four
 * of those groups into the trailing table. Each make function states its array size by hand and
 * must fill it exactly. A row too many stops the build, while a row too few leaves an empty one at
 * the end.
 */
#include "gui/editor/sequencer_panel_table.h"

#include <algorithm>
#include <array>

#include "gui/toolkit/a_cable.h"
#include "plugin/params/parameter_ids.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::sequencer_panel {

namespace {

namespace p = param;

// The gui's shared switch styles: the step lamps and the direction switch.
constexpr int kSharedStepLamp = 1;
// An index into the shared switch records, not a bitmap key, so it goes through
// sharedSwitchStyle() and not kitStyle().
constexpr int kSharedDirection = 5;

constexpr CColor kYellowText{255, 224, 0, 255};

// The key goes in twice because a style's key is also its bitmap id.
constexpr StyleRow record(StyleKind kind, int key, int width, int height, int count) {
    return {kind, key, key, width, height, count};
}
constexpr StyleRow yellowLabels(StyleRow r) {
    r.textColour = kYellowText;
    return r;
}
constexpr StyleRow smallKnobStyle() {
    // 0.3 pi to 1.7 pi, turning about (10, 9).
    StyleRow r = record(StyleKind::kKnob, kSmallKnob, 27, 24, 64);
    r.angleMin = 0.9424778f;
    r.angleMax = 5.3407073f;
    // The turning point is given because it lies off the middle of the 27 by 24 frame, which would
    // be near (13, 12).
    r.centreX = 10;
    r.centreY = 9;
    return r;
}
constexpr StyleRow jackStyle() {
    StyleRow r = record(StyleKind::kJack, kJack, 21, 21, 2);
    r.connectedFrame = true;
    return r;
}

// The small knob, the two bus switches and the chorus and phaser types serve the effects section,
// so no control row below names them.
constexpr StyleRow kStyles[] = {
    record(StyleKind::kKnob, kKnob, 44, 45, 64),
    record(StyleKind::kKnob, kRateKnob, 54, 52, 64),
    smallKnobStyle(),
    record(StyleKind::kSwitch, kBus1, 40, 29, 2),
    record(StyleKind::kSwitch, kBus2, 40, 29, 2),
    record(StyleKind::kSwitch, kTempoSync, 40, 29, 2),
    record(StyleKind::kSwitch, kChorusType, 44, 31, 3),
    record(StyleKind::kSwitch, kPhaserType, 30, 14, 2),
    jackStyle(),
    record(StyleKind::kSwitch, kButton, 21, 21, 2),
    record(StyleKind::kSwitch, kRepeat, 21, 21, 2),
    yellowLabels(record(StyleKind::kSelect, kStepSelect, 18, 11, 10)),
    yellowLabels(record(StyleKind::kSelect, kOutput4Select, 22, 11, 10)),
    record(StyleKind::kSwitch, kLamp, 17, 15, 2),
};

constexpr const char* kOutput4[] = {"L123", "L321", "L12", "L13", "L23",  "C123",
                                    "C321", "C12",  "C13", "C23", "rand", "--"};
// Starts at "1", so wait n stands at index n - 1, unlike the next-step list.
constexpr const char* kWait[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
// The leading "--" makes index and step number agree: index 3 reads "3". "ran" follows the last
// step at index 9.
constexpr const char* kNextStep[] = {"--", "1", "2", "3", "4", "5", "6", "7", "8", "ran"};
// The step jacks: inputs 725.. and trigger outputs 109.. carry the same names.
constexpr const char* kStepJackNames[kSteps] = {"Sequencer step 1", "Sequencer step 2", "Sequencer step 3",
                                                "Sequencer step 4", "Sequencer step 5", "Sequencer step 6",
                                                "Sequencer step 7", "Sequencer step 8"};
constexpr int kFirstStepOutput = 109;  // OUT_SEQUENCE_TRIGG_PAS1

// Step s's column: x of its controls is a base + 44 (s - 1).
constexpr int column(int s, int base) { return base + 44 * (s - 1); }

// Only the glides pass a size, 44 by 45, which equals the kKnob style's own; the other knobs leave
// it at 0.
constexpr ControlRow knob(int style, int id, int x, int y, int w = 0, int h = 0) {
    return {Widget::kKnob, kitStyle(style), id, x, y, w, h};
}
constexpr ControlRow widget(Widget w, int style, int id, int x, int y) {
    return {w, kitStyle(style), id, x, y};
}
// The labels argument is one of the header's label keys, not a text; the texts come from the three
// label functions at the end.
constexpr ControlRow select(int style, int id, int x, int y, int labels) {
    ControlRow r{Widget::kSelect, kitStyle(style), id, x, y};
    r.labels = labels;
    return r;
}
// Inputs and outputs share module and family. An output is marked menu-only, so the 0, 0 its
// callers pass is no place on the panel.
constexpr ControlRow jack(Widget w, int id, int x, int y, const char* name) {
    ControlRow r{w, kitStyle(kJack), id, x, y};
    r.name = name;
    r.module = kModule;
    r.family = kTriggerJack;
    r.menuOnly = w == Widget::kOutput;
    return r;
}

template <std::size_t... N>
constexpr auto join(const std::array<ControlRow, N>&... parts) {
    // The size is the sum of the parts: 14 inputs, 27 buttons, 17 selects and 25 clock rows give
    // 83.
    std::array<ControlRow, (N + ...)> all{};
    auto at = all.begin();
    ((at = std::copy(parts.begin(), parts.end(), at)), ...);
    return all;
}

// Per step, rows 1, 2 and 3, then the next-step knobs; the four glides.
constexpr auto makeLeading() {
    std::array<ControlRow, kSteps * 4 + 4> rows{};
    std::size_t i = 0;
    for (int s = 1; s <= kSteps; ++s) {
        const int ids[3] = {p::SORTIE1_PAS_SEQUENCEUR(s), p::SORTIE2_PAS_SEQUENCEUR(s),
                            p::SORTIE3_PAS_SEQUENCEUR(s)};
        // Step 3 in row 2 lands at x = 88 + 44 * 2 = 176 and y = 39 + 45 = 84.
        for (int r = 0; r < 3; ++r) rows[i++] = knob(kKnob, ids[r], column(s, 88), 39 + 45 * r);
    }
    // makeSelects() places a select on this same parameter, so each step's next-step value has two
    // controls that must agree on its id.
    for (int s = 1; s <= kSteps; ++s)
        rows[i++] = knob(kKnob, p::SUIVANT_PAS_SEQUENCEUR(s), column(s, 88), 235);
    rows[i++] = knob(kKnob, p::LISSAGE_SEQUENCEUR(1), 495, 39, 44, 45);
    rows[i++] = knob(kKnob, p::LISSAGE_SEQUENCEUR(2), 495, 85, 44, 45);
    rows[i++] = knob(kKnob, p::LISSAGE_SEQUENCEUR(3), 495, 129, 44, 45);
    rows[i++] = knob(kKnob, p::LISSAGE_SEQUENCEUR(4), 495, 188, 44, 45);
    return rows;
}

// The fourteen input jacks: steps, rows, clock on and off, next.
constexpr auto makeInputs() {
    std::array<ControlRow, kSteps + 6> rows{};
    std::size_t i = 0;
    // Steps count from 1 but the name array from 0. The jack is 21 wide, so from base 79 it ends
    // at 100, where makeButtons() puts the step's jump button.
    for (int s = 1; s <= kSteps; ++s)
        rows[i++] =
            jack(Widget::kInput, p::INPUT_TRIG_SET_SEQUENCEUR(s), column(s, 79), 283, kStepJackNames[s - 1]);
    rows[i++] = jack(Widget::kInput, p::IN_TRIG_LIGNE_SEQUENCEUR(1), 451, 54, "Sequencer line 1");
    rows[i++] = jack(Widget::kInput, p::IN_TRIG_LIGNE_SEQUENCEUR(2), 451, 99, "Sequencer line 2");
    rows[i++] = jack(Widget::kInput, p::IN_TRIG_LIGNE_SEQUENCEUR(3), 451, 144, "Sequencer line 3");
    rows[i++] = jack(Widget::kInput, p::INPUT_TRIG_ON_LFO_SEQUENCEUR, 22, 156, "Sequencer LFO on");
    rows[i++] = jack(Widget::kInput, p::INPUT_TRIG_OFF_LFO_SEQUENCEUR, 53, 156, "Sequencer LFO off");
    rows[i++] = jack(Widget::kInput, p::INPUT_TRIG_NEXT_SEQUENCEUR, 45, 283, "Sequencer next");
    return rows;
}

// Step jump and row buttons, repeat and link switches.
constexpr auto makeButtons() {
    std::array<ControlRow, kSteps * 3 + 3> rows{};
    std::size_t i = 0;
    for (int s = 1; s <= kSteps; ++s)
        rows[i++] = widget(Widget::kKickButton, kButton, p::SET_PAS_SEQUENCEUR(s), column(s, 100), 283);
    // The row buttons start at 472, right where the 21-wide row jacks at 451 end.
    for (int r = 1; r <= 3; ++r)
        rows[i++] = widget(Widget::kKickButton, kButton, p::SET_LIGNE_SEQUENCEUR(r), 472, 53 + 45 * (r - 1));
    for (int s = 1; s <= kSteps; ++s)
        rows[i++] = widget(Widget::kSwitch, kRepeat, p::REPET_PAS_SEQUENCEUR(s), column(s, 101), 199);
    for (int s = 1; s <= kSteps; ++s)
        rows[i++] = widget(Widget::kSwitch, kButton, p::LIAISON_PAS_SEQUENCEUR(s), column(s, 123), 174);
    return rows;
}

// The output-4 type, then per step the wait and the next-step selects.
constexpr auto makeSelects() {
    std::array<ControlRow, 1 + kSteps * 2> rows{};
    std::size_t i = 0;
    rows[i++] = select(kOutput4Select, p::TYPE_SORTIE4_SEQUENCEUR, 472, 205, kOutput4Labels);
    for (int s = 1; s <= kSteps; ++s)
        rows[i++] = select(kStepSelect, p::ATTENTE_PAS_SEQUENCEUR(s), column(s, 83), 203, kWaitLabels);
    for (int s = 1; s <= kSteps; ++s)
        rows[i++] = select(kStepSelect, p::SUIVANT_PAS_SEQUENCEUR(s), column(s, 101), 223, kNextStepLabels);
    return rows;
}

// Clock on and off, the step lamps, rate and sustain, the trigger outputs
// (menus only), tempo sync, direction, the filter bank's flat button and
// the clock lamp.
constexpr auto makeClock() {
    std::array<ControlRow, 2 + kSteps + 2 + 1 + kSteps + 3 + 1> rows{};
    std::size_t i = 0;
    rows[i++] = widget(Widget::kKickButton, kButton, p::ON_LFO_SEQUENCEUR, 22, 130);
    rows[i++] = widget(Widget::kKickButton, kRepeat, p::OFF_LFO_SEQUENCEUR, 53, 130);
    // Lamps carry -1 in place of a parameter id, as they show a state and set nothing.
    for (int s = 1; s <= kSteps; ++s)
        rows[i++] = {Widget::kLamp, sharedSwitchStyle(kSharedStepLamp), -1, column(s, 102), 21};
    rows[i++] = knob(kRateKnob, p::RATE_LFO_SEQUENCEUR, 19, 36);
    rows[i++] = knob(kKnob, p::TEMPS_SUSTAIN_SEQUENCEUR, 25, 221);
    // The general trigger has the id just below the step outputs, 108; the loop after it covers
    // 109 to 116.
    rows[i++] = jack(Widget::kOutput, kFirstStepOutput - 1, 0, 0, "Sequencer trigger");  // OUT_SEQUENCE_TRIGG
    for (int s = 1; s <= kSteps; ++s)
        rows[i++] = jack(Widget::kOutput, kFirstStepOutput + s - 1, 0, 0, kStepJackNames[s - 1]);
    rows[i++] = widget(Widget::kSwitch, kTempoSync, p::SYNC_TEMPO_SEQUENCEUR, 34, 95);
    rows[i++] = {Widget::kSwitch, sharedSwitchStyle(kSharedDirection), p::PROGRESSION_SEQUENCEUR, 33, 175};
    // The index stays put here so that the next line can name this same row; advancing it now
    // would give "Reset" to the lamp's row. The id is a command, not a sequencer parameter.
    rows[i] = widget(Widget::kKickButton, kButton, kResetFilterBankCommand, 721, 282);
    rows[i++].name = "Reset";
    // This has to stay the last row, and makeClock() the last part given to join(), because the
    // header promises the clock lamp at the end of trailingControls().
    rows[i++] = widget(Widget::kLamp, kLamp, -1, 38, 17);
    return rows;
}

constexpr auto kLeading = makeLeading();
// Being constexpr, the tables are filled by the compiler, which is what turns an index past an
// array's end into a build error.
constexpr auto kTrailing = join(makeInputs(), makeButtons(), makeSelects(), makeClock());

}  // namespace

std::span<const StyleRow> styles() { return kStyles; }
std::span<const ControlRow> leadingControls() { return kLeading; }
std::span<const ControlRow> trailingControls() { return kTrailing; }
std::span<const char* const> output4Labels() { return kOutput4; }
std::span<const char* const> waitLabels() { return kWait; }
std::span<const char* const> nextStepLabels() { return kNextStep; }

}  // namespace ostinar::sequencer_panel
