// The plug-in's editor in an X window, as a host shows it: the window made
// at the editor's rectangle, effEditOpen with its id, effEditIdle every
// 30 ms, the plug-in's size requests applied to the window, clicks sent
// through XTest and the window's pixels grabbed as PNG.
#pragma once

#include "tools/ostinar-host/options.h"

namespace ostinar {
class Vst2HostCallback;
class Vst2Plugin;
}  // namespace ostinar

namespace ostinar::host {

// Prints per opening "editor-rect: WxH", "first-frame-ms: X" and, when the
// editor was left alone, "idle-cpu-percent: X". Throws when there is no X
// display or the plug-in has no editor.
void runEditor(Vst2Plugin& plugin, Vst2HostCallback& host, const EditorOptions& options);

}  // namespace ostinar::host
