#include "gui/editor/keyboard_panel_table.h"

#include <array>

#include "gui/toolkit/a_cable.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::keyboard_panel {

namespace {

namespace p = param;

// Style keys: the bitmap id, or an id of our own for a second record of a bitmap.
constexpr int kWheel = 6000;
constexpr int kKnob = 6004;
constexpr int kJoystick = 8000;
constexpr int kSlider = 3001;
constexpr int kPlayingMode = 4003;
constexpr int kFollowerSelect = 4020;
constexpr int kRetrigger = 4012;
constexpr int kLegato = 14012;
constexpr int kFollowerPortamento = 4018;
constexpr int kFollowerPitchBend = 4019;
constexpr int kJack = 9001;
constexpr int kDisplay = 4023;
constexpr int kLamp = 5001;
constexpr int kVoicesSelect = 14020;
constexpr int kPortamento = 4008;
// The gui's shared knob style 5: the voice detune knob.
constexpr int kSharedSmallKnob = 5;

constexpr CColor kYellowText{255, 224, 0, 255};

constexpr StyleRow record(StyleKind kind, int key, int bitmap, int width, int height, int count) {
    return {kind, key, bitmap, width, height, count};
}
constexpr StyleRow yellowLabels(StyleRow r) {
    r.textColour = kYellowText;
    return r;
}

constexpr StyleRow wheelStyle() {
    // The wheels always drag linearly, whatever the host's knob mode.
    StyleRow r = record(StyleKind::kKnob, kWheel, 6000, 23, 75, 64);
    r.followKnobMode = false;
    return r;
}
constexpr StyleRow joystickStyle() {
    StyleRow r = record(StyleKind::kJoystick, kJoystick, 8000, 84, 81, 0);
    r.bitmap2 = 8001;
    r.bitmap3 = 8002;
    r.extra = {16, 14, 22, 19, 55, 52, 9};
    return r;
}
constexpr StyleRow sliderStyle() {
    // No background bitmap: the panel shows through the slot. Continuous,
    // the 15-pixel handle travelling 42 pixels.
    StyleRow r = record(StyleKind::kSlider, kSlider, 0, 26, 57, 0);
    r.bitmap2 = 3001;
    r.extra = {26, 15, 0, 0, 42};
    return r;
}
constexpr StyleRow legatoStyle() {
    StyleRow r = record(StyleKind::kSwitch, kLegato, 4012, 21, 21, 2);
    r.reversed = true;
    return r;
}

constexpr StyleRow kStyles[] = {
    wheelStyle(),
    record(StyleKind::kKnob, kKnob, 6004, 44, 45, 64),
    joystickStyle(),
    sliderStyle(),
    record(StyleKind::kSwitch, kPlayingMode, 4003, 54, 27, 3),
    yellowLabels(record(StyleKind::kSelect, kFollowerSelect, 4020, 18, 11, 10)),
    record(StyleKind::kSwitch, kRetrigger, 4012, 21, 21, 2),
    legatoStyle(),
    record(StyleKind::kSwitch, kFollowerPortamento, 4018, 34, 34, 3),
    record(StyleKind::kSwitch, kFollowerPitchBend, 4019, 31, 34, 3),
    record(StyleKind::kJack, kJack, 9001, 21, 21, 2),
    yellowLabels(record(StyleKind::kDisplay, kDisplay, 4023, 65, 11, 8)),
    record(StyleKind::kSwitch, kLamp, 5001, 17, 15, 2),
    yellowLabels(record(StyleKind::kSelect, kVoicesSelect, 4020, 18, 11, 10)),
    record(StyleKind::kSwitch, kPortamento, 4008, 30, 14, 2),
};

constexpr const char* kVoices[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "16", "32"};

constexpr ControlRow knob(int style, int id, int x, int y, int w = 0, int h = 0) {
    return {Widget::kKnob, kitStyle(style), id, x, y, w, h};
}
constexpr ControlRow slider(int id, int x, int y) {
    return {Widget::kSlider, kitStyle(kSlider), id, x, y, 26, 57};
}
constexpr ControlRow joystick(int xId, int yId, int x, int y) {
    return {Widget::kJoystick, kitStyle(kJoystick), xId, x, y, 84, 81, yId};
}
constexpr ControlRow select(int style, int id, int x, int y, int labels) {
    ControlRow r{Widget::kSelect, kitStyle(style), id, x, y};
    r.labels = labels;
    return r;
}
constexpr ControlRow noteSelect(int id, int x, int y) {
    return select(kFollowerSelect, id, x, y, kNoteLabels);
}
constexpr ControlRow toggle(int style, int id, int x, int y) {
    return {Widget::kSwitch, kitStyle(style), id, x, y};
}
constexpr ControlRow trigger(int output, const char* name) {
    ControlRow r{Widget::kOutput, kitStyle(kJack), output};
    r.name = name;
    r.module = kModule;
    r.family = kTriggerJack;
    r.menuOnly = true;
    return r;
}
constexpr ControlRow display(int x, int y) {
    ControlRow r{Widget::kDisplay, kitStyle(kDisplay), -1, x, y};
    r.assignable = false;
    return r;
}
constexpr ControlRow lamp(int x, int y) { return {Widget::kLamp, kitStyle(kLamp), -1, x, y}; }

// Follower n's column: x of its controls is a base + 69 (n - 1).
constexpr int column(int n, int base) { return base + 69 * (n - 1); }

constexpr ControlRow kControls[] = {
    // Wheels, cutoffs, keyboard, joysticks, envelope sliders.
    knob(kWheel, kPitchBendWheel, 115, 191, 23, 75),
    knob(kWheel, 244, 152, 191, 23, 75),
    knob(kKnob, p::FREQ_FILTRE1, 844, 48, 44, 45),
    knob(kKnob, p::FREQ_FILTRE2, 888, 48, 44, 45),
    knob(kKnob, p::FREQ_FILTRE3, 932, 48, 44, 45),
    {Widget::kKeyboard, {}, -1, 207, 167, 776, 122},
    joystick(p::PAD_X(1), p::PAD_Y(1), 649, 51),
    joystick(p::PAD_X(2), p::PAD_Y(2), 754, 51),
    slider(p::TEMPS_ATTAQUE_VCA(1), 452, 26),
    slider(p::TEMPS_DECAY_VCA(1), 478, 26),
    slider(p::NIVEAU_SUSTAIN_VCA(1), 504, 26),
    slider(p::TEMPS_RELEASE_VCA(1), 530, 26),
    slider(p::TEMPS_ATTAQUE_VCA(2), 452, 88),
    slider(p::TEMPS_DECAY_VCA(2), 478, 88),
    slider(p::NIVEAU_SUSTAIN_VCA(2), 504, 88),
    slider(p::TEMPS_RELEASE_VCA(2), 530, 88),
    // Follower slopes.
    knob(kKnob, p::PENTE_SUIVIT(1), column(1, 155), 18),
    knob(kKnob, p::PENTE_SUIVIT(2), column(2, 155), 18),
    knob(kKnob, p::PENTE_SUIVIT(3), column(3, 155), 18),
    knob(kKnob, p::PENTE_SUIVIT(4), column(4, 155), 18),
    // Benders, master volume and tune, playing mode.
    knob(kKnob, p::COARSE_BENDER_OSC, 29, 31),
    knob(kKnob, p::COARSE_BENDER_FILTRE, 75, 31),
    knob(kKnob, p::VOLUME_GENERAL, 586, 30),
    knob(kKnob, p::TUNE_GENERAL, 586, 89),
    toggle(kPlayingMode, p::POLYPHONIE, 46, 76),
    // Follower selects: thresholds, pivots, lower and upper trigger thresholds.
    noteSelect(p::SEUIL_SUIVIT(1), column(1, 168), 75),
    noteSelect(p::SEUIL_SUIVIT(2), column(2, 168), 75),
    noteSelect(p::SEUIL_SUIVIT(3), column(3, 168), 75),
    noteSelect(p::SEUIL_SUIVIT(4), column(4, 168), 75),
    noteSelect(p::PIVOT_SUIVIT(1), column(1, 168), 63),
    noteSelect(p::PIVOT_SUIVIT(2), column(2, 168), 63),
    noteSelect(p::PIVOT_SUIVIT(3), column(3, 168), 63),
    noteSelect(p::PIVOT_SUIVIT(4), column(4, 168), 63),
    noteSelect(p::SEUIL_INF_TRIG(1), column(1, 157), 87),
    noteSelect(p::SEUIL_INF_TRIG(2), column(2, 157), 87),
    noteSelect(p::SEUIL_INF_TRIG(3), column(3, 157), 87),
    noteSelect(p::SEUIL_INF_TRIG(4), column(4, 157), 87),
    noteSelect(p::SEUIL_SUP_TRIG(1), column(1, 179), 87),
    noteSelect(p::SEUIL_SUP_TRIG(2), column(2, 179), 87),
    noteSelect(p::SEUIL_SUP_TRIG(3), column(3, 179), 87),
    noteSelect(p::SEUIL_SUP_TRIG(4), column(4, 179), 87),
    // Portamento, the followers' portamento and pitch-bend switches, legato, retrigger.
    knob(kKnob, p::PORTAMENTO, 58, 191),
    toggle(kFollowerPortamento, p::PORTAMENTO_SUIVIT(1), column(1, 182), 114),
    toggle(kFollowerPitchBend, p::PITCH_BEND_SUIVIT(1), column(1, 151), 114),
    toggle(kFollowerPortamento, p::PORTAMENTO_SUIVIT(2), column(2, 182), 114),
    toggle(kFollowerPitchBend, p::PITCH_BEND_SUIVIT(2), column(2, 151), 114),
    toggle(kFollowerPortamento, p::PORTAMENTO_SUIVIT(3), column(3, 182), 114),
    toggle(kFollowerPitchBend, p::PITCH_BEND_SUIVIT(3), column(3, 151), 114),
    toggle(kFollowerPortamento, p::PORTAMENTO_SUIVIT(4), column(4, 182), 114),
    toggle(kFollowerPitchBend, p::PITCH_BEND_SUIVIT(4), column(4, 151), 114),
    toggle(kLegato, p::LEGATO, 36, 124),
    toggle(kRetrigger, p::RETRIGG, 94, 124),
    // Trigger outputs offered only in the cable menus.
    trigger(77, "Keyboard trigger On"),   // OUT_TRIGG_CLAVIER
    trigger(78, "Keyboard trigger Off"),  // OUT_TRIGG_OFF_CLAVIER
    trigger(79, "Keyboard follow 1"),     // OUT_TRIGG_SUIVIT1
    trigger(80, "Keyboard follow 2"),     // OUT_TRIGG_SUIVIT2
    trigger(81, "Keyboard follow 3"),     // OUT_TRIGG_SUIVIT3
    trigger(82, "Keyboard follow 4"),     // OUT_TRIGG_SUIVIT4
    // Where joystick 1 X, 1 Y, 2 X and 2 Y are patched.
    display(659, 18),
    display(659, 32),
    display(764, 18),
    display(764, 32),
    // Whether filters 1, 2 and 3 have their audio input patched.
    lamp(857, 33),
    lamp(901, 33),
    lamp(945, 33),
    select(kVoicesSelect, p::CHOIX_NBR_POLYPHONIE, 101, 87, kVoiceLabels),
    toggle(kPortamento, p::PORTAMENTO_ON, 65, 250),
    {Widget::kKnob, sharedKnobStyle(kSharedSmallKnob), p::DETUNE_VOIES, 65, 123},
};

}  // namespace

std::span<const StyleRow> styles() { return kStyles; }
std::span<const ControlRow> controls() { return kControls; }
std::span<const char* const> voiceLabels() { return kVoices; }

}  // namespace ostinar::keyboard_panel
