// The front panel's style records and its control tables in build order:
// plain data, shared by the panel that builds the widgets and by the
// bitmap generator that prints each control's label beside it.
#pragma once

#include <span>

#include "gui/editor/design_panel_mixer.h"
#include "gui/editor/design_panel_oscillators.h"
#include "gui/editor/design_panel_vca_lfo.h"
#include "gui/editor/panel_controls.h"

namespace ostinar::design_panel {

std::span<const StyleRow> styles();
// The order the controls are added: drawing order, the mouse taking the last
// first, and the order of the cable menus within each module.
std::span<const std::span<const ControlRow>> buildOrder();

}  // namespace ostinar::design_panel
