#pragma once
// The two look-ups of preset writers and readers over the parameter table's
// internal names, with what the table alone does not say: a cable's line names
// the output jack plugged into it (or "None"), the sequencer buttons always
// read 0, the chorus dry and wet keys carry each other's values, the selectors
// and six ids have no line at all, and the selectors' keys are still known to
// the name-to-id look-up.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plugin/params/parameter_ids.h"
#include "plugin/params/program_record.h"

namespace ostinar {

inline constexpr const char* kNoCableText = "None";
// Callers' buffers for names and value texts (longest key 29, jack name 23).
inline constexpr std::size_t kInternalNameBufferSize = 32;

// Which output jack feeds the input jack of a cable parameter. The plug-in
// answers from the engine's connection table, so a written file shows the
// patch as it sounds.
class CableConnections {
public:
    virtual ~CableConnections() = default;
    // The OutputJackId plugged into the cable's input, -1 when none.
    virtual int32_t connectedOutput(ParameterId cableId) const = 0;
};

// Answers from the cable values stored in a record (without an engine).
class RecordCableConnections final : public CableConnections {
public:
    explicit RecordCableConnections(const ProgramRecord& record) : record_(record) {}
    int32_t connectedOutput(ParameterId cableId) const override;

private:
    const ProgramRecord& record_;
};

// The output jack's internal name, "None" for -1, for any number outside
// 0..158 and for the one output that has no name.
const char* outputJackText(int32_t outputJack) noexcept;

struct InternalNameEntry {
    std::string_view name;  // empty: the id has no line in preset files
    float value = 0.0f;     // valid when hasValue
    bool hasValue = false;
    bool isCable = false;                  // the line carries valueText instead of a number
    const char* valueText = kNoCableText;  // the plugged output jack's name for a cable
};

// What a preset writer puts on the id's line.
InternalNameEntry internalNameEntry(const ProgramRecord& record, ParameterId id,
                                    const CableConnections& cables);

// The plug-in's buffer form of internalNameEntry: name and text are written
// (cut to their capacity, always terminated; text "None" unless a cable is
// plugged), value only when the entry has one. Returns 1 for a cable, else 0.
int getParameterInternalName(const ProgramRecord& record, const CableConnections& cables, char* name,
                             std::size_t nameCapacity, float* value, ParameterId id, char* text,
                             std::size_t textCapacity) noexcept;

// The readers' look-up: sets id to the named parameter (-1 when the name is not
// in the look-up) and returns a non-negative number (the id) for the 190 cable
// names, -1 for every other name. The mixer's link, clip and invert names are
// not in the look-up; the selectors' "FICHIER_MENU", "BANQUE_MENU" and
// "INSTRUMENT_MENU" are.
int lookUpInternalName(std::string_view name, ParameterId& id) noexcept;

// The fifteen host-visible ids whose values preset files hold scrambled.
constexpr bool isScrambledParameter(ParameterId id) noexcept { return isHostParameter(id) && id % 23 == 0; }

}  // namespace ostinar
