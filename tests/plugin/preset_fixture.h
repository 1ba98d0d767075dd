#pragma once
// A library of fixture presets for the plug-in object tests, each written by
// the plug-in's own preset writer into the private data folder: every preset
// holds the default patch with VCA 1's volume (id 6) set to a value of its own,
// so the loaded preset can be told by that one value.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/vst2/host/host_callback.h"
#include "plugin/ostinar.h"
#include "plugin/params/preset_file.h"
#include "plugin_test_support.h"
#include "presets/preset_store_settings.h"

namespace ostinar::test {

inline constexpr ParameterId kMarkerId = 6;  // VOLUME_VCA1

// One record of a bank file: tag, two length bytes (high first), data.
inline std::string bankRecord(std::string_view tag, std::string_view data) {
    std::string bytes(tag);
    bytes.push_back(char(data.size() >> 8));
    bytes.push_back(char(data.size() & 0xFF));
    return bytes.append(data);
}

// A bank file of one sub-bank "Imported" with one preset "Loud" whose VCA 1
// volume is 0.77.
inline std::string oneSoundBankFile(std::string_view bankName) {
    return bankRecord("ZORM", "0000") + bankRecord("BANK", bankName) + bankRecord("NBSB", "01") +
           bankRecord("SBNK", "Imported") + bankRecord("NBPR", "01") + bankRecord("PRST", "Loud") +
           bankRecord("NBPA", "01") + bankRecord("PARA", "VOLUME_VCA1") + bankRecord("PARV", "7.700000e-001");
}

// A MIDI program change through the host's event call, waited for until the
// program-change worker has loaded it (at most two seconds).
inline void sendProgramChange(COstinar& plugin, int program) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.midiData[0] = static_cast<char>(0xC0);
    event.midiData[1] = static_cast<char>(program);
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    plugin.processEvents(&events);
    for (int i = 0; i < 2000 && plugin.isProgramChangeLoading(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class FixturePresets : public PrivateDataFolder {
protected:
    struct Deleter {
        void operator()(COstinar* p) const { delete p; }
    };
    using Instance = std::unique_ptr<COstinar, Deleter>;

    Instance create() {
        Vst2HostCallback::CreationScope scope(host);
        return Instance(static_cast<COstinar*>(createEffectInstance(&Vst2HostCallback::callback)));
    }

    // The marker of the preset named so, as a fresh instance loads it.
    float markerOf(const std::string& bank, const std::string& subBank, const std::string& preset) {
        Instance plugin = create();
        for (int b = 0; b + 1 < plugin->bankCountWithAll(); ++b)
            for (int s = 0; s < plugin->subBankCountOf(b); ++s)
                for (int p = 0; p < plugin->presetCountOf(b, s); ++p)
                    if (plugin->bankNameOf(b) == bank && plugin->subBankNameOf(b, s) == subBank &&
                        plugin->presetNameOf(b, s, p) == preset) {
                        EXPECT_EQ(plugin->selectPreset(b, s, p), 0);
                        return plugin->getParameter(kMarkerId);
                    }
        ADD_FAILURE() << bank << "/" << subBank << "/" << preset << " is not listed";
        return -1.0f;
    }

    // The marker of the preset at (b, s, p) of the real banks.
    static float marker(int b, int s, int p) { return 0.01f * static_cast<float>(1 + b * 20 + s * 5 + p); }

    // Banks of sub-banks of presets (names as given; bank b sub-bank s preset p
    // named "b<b>s<s>p<p>"), each with its own marker; `shape` may then change
    // every preset's record (the marker included).
    void writeFixtureLibrary(const std::vector<std::vector<int>>& presetCounts,
                             const std::function<void(ProgramRecord&)>& shape = {}) {
        std::vector<BankSpec> banks;
        for (std::size_t b = 0; b < presetCounts.size(); ++b) {
            BankSpec bank{"Bank" + std::to_string(b), {}};
            for (std::size_t s = 0; s < presetCounts[b].size(); ++s) {
                std::vector<std::string> presets;
                for (int p = 0; p < presetCounts[b][s]; ++p)
                    presets.push_back("b" + std::to_string(b) + "s" + std::to_string(s) + "p" +
                                      std::to_string(p));
                bank.subBanks.push_back({"Sub" + std::to_string(s), presets});
            }
            banks.push_back(bank);
        }
        writeLibrary(banks);
        PresetStoreSettings settings{"Ostinar", "ZORM"};
        for (std::size_t b = 0; b < presetCounts.size(); ++b)
            for (std::size_t s = 0; s < presetCounts[b].size(); ++s)
                for (int p = 0; p < presetCounts[b][s]; ++p) {
                    ProgramRecord record{};
                    loadDefaultPatch(record);
                    record.setValue(kMarkerId, marker(static_cast<int>(b), static_cast<int>(s), p));
                    if (shape) shape(record);
                    const std::string path = "save\\P" + std::to_string(b) + "\\B" + std::to_string(s) +
                                             "\\I" + std::to_string(p) + "\\Parametres";
                    auto file = createFileIO(&settings);
                    ASSERT_EQ(savePresetParameterFile(*file, path.c_str(), {}, record,
                                                      RecordCableConnections(record)),
                              0);
                }
    }

    Vst2HostCallback host;
};

}  // namespace ostinar::test
