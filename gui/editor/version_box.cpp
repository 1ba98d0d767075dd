/*
 * Collects the build's stamped values once, formats them into three lines of text and shows that
 * text in an info box over a given window.
 */
#include "gui/editor/version_box.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

#include "gui/toolkit/info_box.h"

#ifndef OSTINAR_PRODUCT_VERSION
#error "the build stamps the product version"
#endif
#ifndef OSTINAR_BUILD_NUMBER
#error "the build stamps the build number"
#endif
#ifndef OSTINAR_SOURCE_REVISION
#error "the build stamps the source revision"
#endif

namespace ostinar {

const BuildStamp& buildStamp() {
    // Built on the first call and kept until exit. The date and time are those of compiling this
    // source, so a build that reuses its object keeps the older ones.
    static const BuildStamp stamp{OSTINAR_PRODUCT_VERSION, OSTINAR_BUILD_NUMBER, OSTINAR_SOURCE_REVISION,
                                  __DATE__, __TIME__};
    return stamp;
}

std::string versionBoxText(const BuildStamp& stamp, int wordBits) {
    const std::string bits = std::to_string(wordBits) + "-bit";
    const std::string revision = "\"" + stamp.revision + "\"";
    const char* format = "%s %s   %s\n%s\n(%s / %s)";
    // The first pass only measures, without the terminator; the second must get the same
    // arguments, and its size + 1 lets the terminator land on the string's own.
    const int length = std::snprintf(nullptr, 0, format, stamp.version.c_str(), stamp.build.c_str(),
                                     bits.c_str(), revision.c_str(), stamp.date.c_str(), stamp.time.c_str());
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format, stamp.version.c_str(), stamp.build.c_str(),
                  bits.c_str(), revision.c_str(), stamp.date.c_str(), stamp.time.c_str());
    return text;
}

void showVersionBox(const std::string& text, juce::Component* window) {
    if (window) showInfoBox(window, kVersionBoxTitle, juce::String::fromUTF8(text.c_str()));
}

}  // namespace ostinar
