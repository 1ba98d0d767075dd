#pragma once
// A library of one preset that sounds, the start-up preset of every instance made on it: the
// keyboard gate opens VCA 1's envelope and oscillator 1's saw goes through VCA 1, every level at
// its default. Instances are started as a host starts them and rendered in host blocks.

#include <vector>

#include "engine/jack_names.h"
#include "plugin/params/default_patch.h"
#include "preset_fixture.h"
#include "tests/support/one_midi_event.h"

namespace ostinar::test {

class SoundingPresets : public FixturePresets {
protected:
    static constexpr int kHostBlock = 256;
    static constexpr ParameterId kGateCable = 699;  // IN_TRIGG_ADSR_VCA1
    static constexpr ParameterId kVca1Input = 660;  // INPUT_VCA1

    void SetUp() override {
        FixturePresets::SetUp();
        writeFixtureLibrary({{1}}, [](ProgramRecord& record) {
            loadDefaultPatch(record);  // VCA 1's volume back from the fixture's marker
            record.setValue(kGateCable, static_cast<float>(outputJackFromName("OUT_TRIGG_CLAVIER")));
            record.setValue(kVca1Input, static_cast<float>(outputJackFromName("OUT_OSC1_SAW")));
        });
    }

    std::filesystem::path startUpPresetFile() const {
        return dataFolder() / "save" / "P0" / "B0" / "I0" / "Parametres";
    }

    Instance start() {
        Instance plugin = create();
        EXPECT_TRUE(plugin);
        if (!plugin) return plugin;
        host.attach(plugin->getAeffect());
        plugin->setSampleRate(44100.0f);
        plugin->setBlockSize(kHostBlock);
        plugin->resume();
        return plugin;
    }

    // Note 60 from the next block on.
    static void noteOn(COstinar& plugin) {
        OneMidiEvent note(0x90, 60, 100);
        plugin.processEvents(note.events());
    }

    // `blocks` host blocks, each block's left channel followed by its right.
    static std::vector<float> render(COstinar& plugin, int blocks) {
        std::vector<float> out;
        std::vector<float> left(kHostBlock), right(kHostBlock);
        float* outputs[2] = {left.data(), right.data()};
        for (int b = 0; b < blocks; ++b) {
            plugin.processReplacing(nullptr, outputs, kHostBlock);
            out.insert(out.end(), left.begin(), left.end());
            out.insert(out.end(), right.begin(), right.end());
        }
        return out;
    }
};

}  // namespace ostinar::test
