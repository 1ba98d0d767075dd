// "configurations.props" as the control folder holds it, the input being the
// whole file: reading any key never fails; a file that cannot be read is
// never written over; otherwise setting "default" makes it read back as set,
// and every other key of a file that read as a property file reads back as it
// did before.

#include "controlmap/configurations_file.h"
#include "controlmap/xml_file.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

using ostinar::fuzz::check;

// Every key a VALUE of the file names, with the value the reader gives it.
std::map<juce::String, juce::String> keysOf(const juce::File& file, const char* data, std::size_t size) {
    std::map<juce::String, juce::String> keys;
    const ostinar::ParsedXml parsed = ostinar::parseGuardedXml(data, size);
    if (!parsed || !parsed.root->hasTagName("PROPERTIES")) return keys;
    for (const juce::XmlElement* value : parsed.root->getChildWithTagNameIterator("VALUE")) {
        const juce::String key = value->getStringAttribute("name");
        keys[key] = ostinar::readConfigurationsProperty(file, key);
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path path = ostinar::fuzz::privateFolder() / "configurations.props";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const juce::File file(juce::String(path.string()));

    const juce::String key("default");
    std::string problem;
    (void)ostinar::readConfigurationsProperty(file, key, &problem);
    const juce::String chosen = juce::String::fromUTF8("Live \"set\" <2> & \xc3\xa9t\xc3\xa9");
    if (!problem.empty()) {
        check(!ostinar::writeConfigurationsProperty(file, key, chosen));
        std::ifstream in(path, std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        check(kept == std::string(reinterpret_cast<const char*>(data), size));
        return 0;
    }
    const std::map<juce::String, juce::String> before =
        keysOf(file, reinterpret_cast<const char*>(data), size);

    // A configuration name may hold whatever a user types, markup included.
    check(ostinar::writeConfigurationsProperty(file, key, chosen));
    check(ostinar::readConfigurationsProperty(file, key) == chosen);
    for (const auto& [name, value] : before)
        if (name != key) check(ostinar::readConfigurationsProperty(file, name) == value);
    return 0;
}
