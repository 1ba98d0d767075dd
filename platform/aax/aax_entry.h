#pragma once

// The one function a plug-in library exports: the host calls it with its
// collection and the plug-in describes its effects into it.

#include "platform/aax/aax_describe.h"

namespace ostinar {

inline constexpr const char* kAAXEntryName = "AAXDescribeEffects";

using AAX_EntryProc = AAX_Result (*)(AAX_ICollection* collection);

// The plug-in defines this; the exported entry calls it.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);

}  // namespace ostinar

// Exported under kAAXEntryName by every AAX plug-in library of ours.
extern "C" __attribute__((visibility("default"))) ostinar::AAX_Result AAXDescribeEffects(
    ostinar::AAX_ICollection* collection);
