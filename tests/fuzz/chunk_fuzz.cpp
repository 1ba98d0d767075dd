// A host's state chunk handed to setChunk, as any host may hand it: the
// instance restores it, gives its state back, describes its parameters and
// renders a block with a note held.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/vst2/host/host_callback.h"
#include "plugin/ostinar.h"
#include "plugin/params/value_range.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/support/one_midi_event.h"

namespace {

struct Instance {
    Instance() {
        ostinar::fuzz::privateDataHome();
        ostinar::Vst2HostCallback::CreationScope scope(host);
        plugin = static_cast<ostinar::COstinar*>(
            ostinar::createEffectInstance(&ostinar::Vst2HostCallback::callback));
        if (!plugin) std::abort();
        host.attach(plugin->getAeffect());
        plugin->resume();
    }
    ostinar::Vst2HostCallback host;
    ostinar::COstinar* plugin = nullptr;  // lives as long as the process
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostinar;
    static Instance instance;
    ostinar::COstinar& plugin = *instance.plugin;
    plugin.setChunk(const_cast<std::uint8_t*>(data), static_cast<VstInt32>(size), false);

    void* state = nullptr;
    if (plugin.getChunk(&state, false) <= 0 || !state) __builtin_trap();
    // Whatever the chunk held, every value is restored within its range: a host reads 0..1.
    for (ParameterId id = 0; id < kStoredParameterCount; ++id) {
        const float value = plugin.getParameter(id);
        if (std::bit_cast<std::uint32_t>(heldParameterValue(id, value)) !=
            std::bit_cast<std::uint32_t>(value))
            __builtin_trap();
        if (isHostParameter(id) && !(value >= 0.0f && value <= 1.0f)) __builtin_trap();
    }
    char text[64];
    for (VstInt32 id = 0; id < 344; id += 7) {
        plugin.getParameterDisplay(id, text);
        plugin.getParameterName(id, text);
    }
    plugin.getProgramName(text);

    test::OneMidiEvent note(0x90, 60, 100);
    plugin.processEvents(note.events());
    float left[128], right[128];
    float* outputs[2] = {left, right};
    plugin.processReplacing(nullptr, outputs, 128);
    for (int i = 0; i < 128; ++i) {
        if (!std::isfinite(left[i]) || !std::isfinite(right[i])) __builtin_trap();
    }
    test::OneMidiEvent allNotesOff(0xB0, 123, 0);
    plugin.processEvents(allNotesOff.events());
    return 0;
}
