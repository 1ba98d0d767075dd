#pragma once

// Where Plugshell looks for the plug-in it hosts, first match wins:
//   1  "x64/<file>" in the resource folders (resources.h)
//   2  <Program Files (x86)>/Corvane/<plug-in name>/x64/<file>
//   3  <Program Files>/VstPlugins/<file>, then /Common Files/<file>,
//      then /Steinberg/VstPlugins/<file>

#include <string>
#include <vector>

namespace ostinar {

std::vector<std::string> PluginCandidatePaths(const std::string& pluginName, const std::string& fileName);

// The first candidate that opens; every one tried before it is logged as
// not found. Empty when none opens.
std::string FindPluginFile(const std::vector<std::string>& candidates);

// Looks for "log.conf" in the resource folders and, when found, reloads the
// log configuration from it. The path found, or empty.
std::string ReloadLogConf();

}  // namespace ostinar
