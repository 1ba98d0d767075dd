/*
 * Keeps the process-wide dialog host pointer and a per-thread count of quiet scopes, and shapes
 * the patterns, export path and start folder for the dialogs.
 */
#include "presets/file_dialogs.h"

#include <atomic>
#include <cstdlib>

namespace ostinar {

namespace {

std::atomic<FileDialogHost*> dialogHost{nullptr};
// A count rather than a flag, so that leaving an inner scope keeps warnings quiet until the outer
// one ends too.
thread_local int quietDepth = 0;

}  // namespace

void setFileDialogHost(FileDialogHost* host) { dialogHost.store(host); }

FileDialogHost* fileDialogHost() { return dialogHost.load(); }

QuietWarningsScope::QuietWarningsScope() { ++quietDepth; }
QuietWarningsScope::~QuietWarningsScope() { --quietDepth; }
bool warningsAreQuiet() { return quietDepth > 0; }

std::string importChooserPatterns(std::string patterns) {
    if (patterns.empty()) return patterns;
    if (patterns.front() == '.') patterns.insert(patterns.begin(), '*');
    // Runs after the star is added, so both patterns carry it.
    if (patterns.back() == '2') patterns += ";" + patterns.substr(0, patterns.size() - 1);
    return patterns;
}

std::filesystem::path exportFilePath(const std::filesystem::path& chosen, const std::string& extension) {
    std::filesystem::path result = chosen;
    // Replaces the last extension alone: "a.b.old" with ".kvb" becomes "a.b.kvb".
    result.replace_extension(extension);
    return result;
}

std::string dialogStartFolder() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::string(home) : std::string();
}

}  // namespace ostinar
