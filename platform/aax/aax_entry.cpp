/*
 * Exports the host's entry, which refuses a null collection before forwarding.
 */
#include "platform/aax/aax_entry.h"

extern "C" ostinar::AAX_Result AAXDescribeEffects(ostinar::AAX_ICollection* collection) {
    if (collection == nullptr) return ostinar::AAX_ERROR_NULL_OBJECT;
    return ostinar::GetEffectDescriptions(collection);
}
