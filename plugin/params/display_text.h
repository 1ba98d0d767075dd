#pragma once
// Value texts in engineering units for the editor (ms, Hz, dB, semitones, type
// names), for ids 0..1028. Each call writes into the caller's buffer, so the
// host's and the editor's threads may ask at the same time.

#include <cstddef>
#include <string>

#include "plugin/params/parameter_ids.h"

namespace ostinar {

struct ProgramRecord;

// Longest text any rule produces is well under this; callers may pass less and
// get a cut, always terminated text.
inline constexpr size_t kDisplayTextCapacity = 64;

// Writes the value text of an id as the record holds it (a composite control
// shows its driver's first oscillator). Ids without a text, and ids outside
// 0..1028, give an empty text. Returns the length written (without the NUL);
// writes nothing when capacity is 0.
size_t formatParameterDisplayText(ParameterId id, const ProgramRecord& record, char* text,
                                  size_t capacity) noexcept;

std::string parameterDisplayText(ParameterId id, const ProgramRecord& record);

// Writes the long name into the caller's buffer (cut to capacity, terminated).
size_t formatParameterLongName(ParameterId id, char* text, size_t capacity) noexcept;

}  // namespace ostinar
