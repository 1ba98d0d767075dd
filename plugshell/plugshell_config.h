#pragma once

// Who Plugshell is and what it hosts: fixed when it is built. Every source
// of Plugshell takes these from here.

#include <cstdint>

#include "platform/aax/aax_types.h"

namespace ostinar {

inline constexpr const char* PRODUCT_NAME = "Ostinar";
// File stem of the hosted plug-in library.
inline constexpr const char* VST_PLUGIN_NAME = PRODUCT_NAME;
inline constexpr const char* PLUGIN_BUNDLE_ID = "com.corvane.aax.Ostinar";
// Kind of the hosted plug-in: "vst" (VST 2.4).
inline constexpr const char* PLUGIN_TYPE = "vst";
inline constexpr const char* WRAPPER_VERSION = "1.1.0";
inline constexpr const char* GIT_REVISION = PLUGSHELL_GIT_REVISION;
inline constexpr const char* MANUFACTURER_NAME = "Corvane";
// The maker's name as the identity check compares it with a hosted
// plug-in's vendor string, both in lower case.
inline constexpr const char* kMakerNameLowerCase = "corvane";

inline constexpr AAX_CTypeID cWrapper_ManufacturerID = 0x436f7275;  // 'Coru'
inline constexpr AAX_CTypeID cWrapper_ProductID = 0x004b3449;       // 'K4I'

}  // namespace ostinar
