// The old-style MIDI template "save\controlMidi", the input being the whole
// file, as the first start of an instance with a fresh preferences file
// imports it: the import makes its configuration whatever the lines hold,
// leaves the template as it was, and ties only parameters a preset stores to
// controller ids that exist, a MIDI controller below 128 and an NRPN above,
// one tie per parameter.

#include "controlmap/control_map.h"
#include "platform/vst2/host/host_callback.h"
#include "plugin/ostinar.h"
#include "plugin/params/parameter_ids.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/library_fuzz_folder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using ostinar::fuzz::check;

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostinar;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // No preferences yet, so the instance imports the template.
    std::error_code error;
    fs::remove_all(fuzz::dataFolder(), error);
    fuzz::putBytes("save/controlMidi", text);
    {
        Vst2HostCallback host;
        Vst2HostCallback::CreationScope scope(host);
        auto* plugin = static_cast<COstinar*>(createEffectInstance(&Vst2HostCallback::callback));
        check(plugin != nullptr);
        // The last instance to go writes the configurations.
        delete plugin;
    }
    check(bytesOf(fuzz::dataFolder() / "save" / "controlMidi") == text);

    const fs::path imported = fuzz::dataFolder() / "control" / "Imported old-style MIDI template.xml";
    check(fs::is_regular_file(imported, error));
    ControlMap map(-1, {});
    map.loadFromFile(juce::File(juce::String(imported.string())));
    check(map.getName() == "Imported old-style MIDI template");
    const std::vector<ControlMap::Tie> ties = map.ties();
    for (const ControlMap::Tie& tie : ties) {
        check(isStoredParameter(tie.entry.param));
        check(tie.controller >= 0 && tie.controller <= kLastControllerId);
        check(tie.type == (tie.controller < kFirstNrpnId ? kControllerTypeCc : kControllerTypeNrpn));
    }
    check(map.parameters().size() == ties.size());
    return 0;
}
