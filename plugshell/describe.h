#pragma once

#include "platform/aax/aax_describe.h"

namespace ostinar {

// Fills the one effect Plugshell offers; AAX_ERROR_NULL_OBJECT without a
// component descriptor.
AAX_Result Plugshell_GetPlugInDescription(AAX_IEffectDescriptor& descriptor);
// Declares the context fields, the sixteen stereo stems and the properties.
void Plugshell_DescribeAlgorithmComponent(AAX_IComponentDescriptor& component);

}  // namespace ostinar
