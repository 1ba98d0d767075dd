#pragma once
// The version information behind the keyboard panel's hidden zone: the
// product version, the build number, the word size of the build, the source
// revision and the build's date and time, all stamped in by the build.
//
// The box is shown without waiting for it: a click reaches the panel inside
// the host's event handling, and a modal loop there would hold the host's
// GUI thread (and anything it holds) until the box is closed.

#include <string>

namespace juce {
class Component;
}

namespace ostinar {

inline constexpr const char* kVersionBoxTitle = "Ostinar";

struct BuildStamp {
    std::string version;   // three dotted numbers
    std::string build;     // the build number
    std::string revision;  // the source revision the build came from
    std::string date;      // month abbreviation, day, year
    std::string time;      // hours:minutes:seconds
};

// This build's stamp.
const BuildStamp& buildStamp();

// "1.0.0 7   64-bit\n\"rev\"\n(Dec 17 2026 / 16:10:29)"
std::string versionBoxText(const BuildStamp& stamp, int wordBits);

// Shows the box over the editor's window and returns at once; an editor
// without a desktop window (offscreen, a null `window`) shows nothing.
void showVersionBox(const std::string& text, juce::Component* window);

}  // namespace ostinar
