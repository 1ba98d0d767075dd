#pragma once
// The range of every stored id's value, and the one rule by which a value that comes from outside
// (a host's parameter, a chunk, a preset file's line, an imported or autoloaded bank, the editor,
// a control map) is held to it before it is stored. Whatever a host or a file holds, a stored value
// is then a setting the sound was designed for: a level past full scale or a pan far outside the
// panorama never reaches the engine, and a host reads back what it could have set.
//
// Ranges: most ids hold a normalised 0..1; a cable holds the output jack plugged into its input
// (0..158) or -1 for none; a rack slot holds the module of its rack's list or -1 for a blank plate.

#include "plugin/params/parameter_ids.h"

namespace ostinar {

// The modules each rack offers (the editor's module lists hold as many).
inline constexpr int kRack2UModuleCount = 6;
inline constexpr int kRack1UModuleCount = 15;

// The value of "nothing chosen": no cable, a blank plate.
inline constexpr float kNoChoiceValue = -1.0f;

// The value a stored id keeps of `value`: NaN and infinities give the id's default (the default
// patch's value); a normalised value is clamped to 0..1; a cable's or a rack slot's number that
// names no output jack (0 up to 159) or no module (above -1 up to the rack's count: a rack truncates
// toward zero) is -1. Any other id: the value unchanged.
float heldParameterValue(ParameterId id, float value) noexcept;

}  // namespace ostinar
