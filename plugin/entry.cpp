// The library's exported entry: VSTPluginMain and main.
#include "platform/vst2/plugin_entry.h"
#include "plugin/ostinar.h"

OSTINAR_VST2_PLUGIN_ENTRY(::ostinar::createEffectInstance)
