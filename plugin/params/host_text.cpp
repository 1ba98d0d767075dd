/*
 * Formats the host's texts through boundedPrint, handing on the caller's capacity and returning
 * its result unchanged.
 */
#include "plugin/params/host_text.h"

#include "plugin/params/bounded_text.h"
#include "plugin/params/parameter_table.h"
#include "plugin/params/program_record.h"

namespace ostinar {

size_t writeHostParameterName(ParameterId id, char* text, size_t capacity) noexcept {
    // An id without a short name falls through to its number, so 400 gives "param 400".
    if (const char* name = parameterShortName(id)) return boundedPrint(text, capacity, "%s", name);
    return boundedPrint(text, capacity, "param %d", id);
}

size_t writeHostParameterLabel(char* text, size_t capacity) noexcept {
    return boundedPrint(text, capacity, " %%");
}

size_t writeHostParameterDisplay(ParameterId id, const ProgramRecord& record, char* text,
                                 size_t capacity) noexcept {
    return boundedPrint(text, capacity, "%.4f", static_cast<double>(record.value(id)));
}

}  // namespace ostinar
