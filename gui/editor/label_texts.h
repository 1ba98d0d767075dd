// The short texts printed beside controls and jacks. A knob, switch, slider
// or select is named by the registry's long name of its parameter, a jack by
// its name in the cable menus (its module and number left off); both are
// shortened through the tables of label_texts.cpp where the panel has no
// room for the long form.
#pragma once

#include <string>
#include <string_view>

#include "gui/editor/panel_controls.h"

namespace ostinar::panel_labels {

// The text for `row`, empty for a control that carries no label (lamps,
// displays, the keyboard).
std::string controlLabel(const ControlRow& row);
// Whether `row` is named once with the alike controls of its row (the
// sequencer's step rows) rather than each beside itself.
bool namedByRow(const ControlRow& row);
// Shortened text of a long name or a jack name, in capitals.
std::string shortLabel(std::string_view name);

}  // namespace ostinar::panel_labels
