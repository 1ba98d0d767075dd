/*
 * Files a change as a value plus one bit in a 64-bit word: id 130 uses word 2, bit 2. The value
 * must be stored before its bit is set.
 */
#include "gui/toolkit/parameter_mailbox.h"

namespace ostinar {

bool ParameterMailbox::post(Kind kind, int id, float value) {
    if (!holds(id)) return false;
    Slots& s = slots(kind);
    s.values[static_cast<std::size_t>(id)].store(value, std::memory_order_relaxed);
    // Release: whoever sees the bit sees this value or a later one.
    s.pending[static_cast<std::size_t>(id / kWordBits)].fetch_or(uint64_t{1} << (id % kWordBits),
                                                                 std::memory_order_release);
    return true;
}

void ParameterMailbox::discard(Kind kind, int id) {
    if (!holds(id)) return;
    // Clears only this id's bit; the stored value stays until the next post overwrites it.
    slots(kind).pending[static_cast<std::size_t>(id / kWordBits)].fetch_and(
        ~(uint64_t{1} << (id % kWordBits)), std::memory_order_acq_rel);
}

}  // namespace ostinar
