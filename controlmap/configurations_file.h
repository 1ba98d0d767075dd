#pragma once
// "configurations.props" in the control folder: a property file in the XML
// form the dialog library uses for its settings,
//
//   <PROPERTIES>
//     <VALUE name="default" val="Live set"/>
//   </PROPERTIES>
//
// whose key "default" names the configuration new instances select. Other
// keys belong to whoever wrote them and are kept as they are. A value may
// also be stored as an XML child of its VALUE; it then reads as that XML on
// one line.

#include <juce_core/juce_core.h>

#include <string>

namespace ostinar {

// The value of key; empty when the file, the key or its value is missing or
// the file cannot be read as a property file (problem, when given, then says
// why).
juce::String readConfigurationsProperty(const juce::File& file, const juce::String& key,
                                        std::string* problem = nullptr);

// Sets key to value, keeping every other key of the file, and saves it
// atomically. False when it could not be saved, and when a file is there
// that cannot be read: that one is left as it is.
bool writeConfigurationsProperty(const juce::File& file, const juce::String& key, const juce::String& value);

}  // namespace ostinar
