// Values from outside the plug-in (a host's parameter, a host's chunk, the start-up preset's
// parameter file, a bank dropped into the autoload folder), each out of range or no number: every
// road stores the same value held to the parameter's range and the note plays at the level of that
// value, measured on the signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/params/internal_names.h"
#include "plugin/params/parameter_names.h"
#include "plugin/params/value_scrambler.h"
#include "sounding_presets.h"

namespace ostinar {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Levels the note plays at: the master volume, VCA 1's volume and its pan, with their defaults.
struct Level {
    ParameterId id;
    const char* key;
    float byDefault;
};
constexpr Level kLevels[] = {{param::VOLUME_GENERAL, "VOLUME_GENERAL", 0.8f},
                             {param::VOLUME_VCA1, "VOLUME_VCA1", 0.3f},
                             {param::ROUTAGE_PAN_VCA1, "ROUTAGE_PAN_VCA1", 0.5f}};

enum class Road { HostParameter, Chunk, StartUpPreset, AutoloadedBank };

const char* roadName(Road road) {
    switch (road) {
        case Road::HostParameter:
            return "host parameter";
        case Road::Chunk:
            return "chunk";
        case Road::StartUpPreset:
            return "start-up preset file";
        case Road::AutoloadedBank:
            return "autoloaded bank";
    }
    return "";
}

// The value text a file holds for `value`. Decimal text cannot spell NaN or an infinity: an
// infinity is spelt as a number past the float range; a NaN only by a scrambled id's four integers
// (the pan's), and a bank file, which has one word per value, cannot spell it at all.
std::vector<std::string> fileValueLines(const Level& level, float value, bool bankFile) {
    if (std::isnan(value)) {
        if (bankFile || !isScrambledParameter(level.id)) return {};
        std::vector<std::string> lines;
        for (uint32_t word : PresetValueScrambler::instance().scramble(value))
            lines.push_back(std::to_string(word));
        return lines;
    }
    if (std::isinf(value)) return {value > 0 ? "1.0e999" : "-1.0e999"};
    char text[32];
    std::snprintf(text, sizeof text, "%.6e", static_cast<double>(value));
    return {text};
}

struct Sound {
    double left = 0;
    double right = 0;
};

class HeldValues : public test::SoundingPresets {
protected:
    void SetUp() override {
        SoundingPresets::SetUp();
        std::ifstream in(startUpPresetFile(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        pristinePreset = text.str();
        ASSERT_NE(pristinePreset.find("VOLUME_GENERAL "), std::string::npos);
    }

    std::string pristinePreset;
    int banksDropped = 0;

    // An instance whose levels came from outside by `road`.
    Instance restoreBy(Road road, float value) {
        switch (road) {
            case Road::HostParameter: {
                Instance plugin = start();
                for (const Level& level : kLevels) plugin->setParameter(level.id, value);
                return plugin;
            }
            case Road::Chunk: {
                Instance plugin = start();
                ProgramRecord chunk = plugin->programRecord();
                for (const Level& level : kLevels) chunk.setValue(level.id, value);
                plugin->setChunk(&chunk, sizeof chunk, false);
                return plugin;
            }
            case Road::StartUpPreset: {
                rewriteStartUpPreset(value);
                Instance plugin = start();
                writeFile(startUpPresetFile(), pristinePreset);
                return plugin;
            }
            case Road::AutoloadedBank: {
                // A bank of a name of its own each time: each is imported once.
                const std::string name = "Loud" + std::to_string(++banksDropped);
                writeFile(dataFolder() / "autoload" / (name + ".kvb"), bankFile(name, value));
                Instance plugin = start();
                for (int b = 0; b + 1 < plugin->bankCountWithAll(); ++b)
                    if (plugin->bankNameOf(b) == name) {
                        EXPECT_EQ(plugin->selectPreset(b, 0, 0), 0);
                    }
                EXPECT_EQ(plugin->programRecord().presetPath, name + "/Imported/Loud");
                return plugin;
            }
        }
        return nullptr;
    }

    // The start-up preset's lines of the three levels, spelt for `value`; a level its file cannot
    // spell keeps the lines the writer wrote (its default).
    void rewriteStartUpPreset(float value) {
        std::istringstream in(pristinePreset);
        std::string out;
        bool spelt[std::size(kLevels)] = {};
        for (std::string line; std::getline(in, line);) {
            std::size_t k = 0;
            while (k < std::size(kLevels) && line.rfind(std::string(kLevels[k].key) + " ", 0) != 0) ++k;
            if (k == std::size(kLevels)) {
                out += line + "\n";
                continue;
            }
            const std::vector<std::string> words = fileValueLines(kLevels[k], value, false);
            if (words.empty()) {
                out += line + "\n";
            } else if (!spelt[k]) {
                // Every line of the level goes (a scrambled value has four), its own lines come once.
                for (const std::string& word : words) out += std::string(kLevels[k].key) + " " + word + "\n";
                spelt[k] = true;
            }
        }
        writeFile(startUpPresetFile(), out);
    }

    // A bank of one preset: the sounding patch and the three levels spelt for `value`.
    static std::string bankFile(const std::string& name, float value) {
        std::vector<std::pair<std::string, std::string>> lines = {{"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
                                                                  {"INPUT_VCA1", "OUT_OSC1_SAW"}};
        for (const Level& level : kLevels)
            for (const std::string& word : fileValueLines(level, value, true))
                lines.push_back({level.key, word});
        char count[8];
        std::snprintf(count, sizeof count, "%02zu", lines.size());
        std::string bytes = test::bankRecord("ZORM", "0000") + test::bankRecord("BANK", name) +
                            test::bankRecord("NBSB", "01") + test::bankRecord("SBNK", "Imported") +
                            test::bankRecord("NBPR", "01") + test::bankRecord("PRST", "Loud") +
                            test::bankRecord("NBPA", count);
        for (const auto& [key, word] : lines)
            bytes += test::bankRecord("PARA", key) + test::bankRecord("PARV", word);
        return bytes;
    }

    // A note held for 0.3 s: the RMS of each channel over its last 0.1 s.
    static Sound play(COstinar& plugin) {
        noteOn(plugin);
        render(plugin, 35);
        const std::vector<float> last = render(plugin, 17);
        double sumLeft = 0, sumRight = 0;
        for (std::size_t block = 0; block < last.size(); block += 2 * kHostBlock)
            for (std::size_t i = 0; i < kHostBlock; ++i) {
                sumLeft += double(last[block + i]) * last[block + i];
                sumRight += double(last[block + kHostBlock + i]) * last[block + kHostBlock + i];
            }
        const double count = double(last.size() / 2);
        return {std::sqrt(sumLeft / count), std::sqrt(sumRight / count)};
    }

    // The sound of the levels set, in range, as a host sets them.
    Sound reference(const float (&held)[3]) {
        Instance plugin = start();
        for (std::size_t k = 0; k < std::size(kLevels); ++k) plugin->setParameter(kLevels[k].id, held[k]);
        return play(*plugin);
    }
};

// The same level within a few per cent, or silence where the held value is silent.
void expectSameLevel(double got, double want, const char* channel) {
    if (want < 1e-5) {
        EXPECT_LT(got, 1e-4) << channel;
    } else {
        EXPECT_GT(got, want * 0.9) << channel;
        EXPECT_LT(got, want * 1.1) << channel;
    }
}

TEST_F(HeldValues, EveryRoadHoldsTheValueToItsRangeAndTheNotePlaysAtThatLevel) {
    const float values[] = {2.0f, -1.0f, 1.0e9f, -1.0e9f, kInf, -kInf, kNaN};
    const Road roads[] = {Road::HostParameter, Road::Chunk, Road::StartUpPreset, Road::AutoloadedBank};
    // The loudest the note can be: both volumes full, panned to either side.
    double loudest = 0;
    for (float pan : {0.0f, 1.0f}) {
        const Sound s = reference({1.0f, 1.0f, pan});
        loudest = std::max({loudest, s.left, s.right});
    }
    ASSERT_GT(loudest, 0.01) << "the patch sounds";
    for (Road road : roads) {
        for (float value : values) {
            SCOPED_TRACE(testing::Message() << roadName(road) << ", " << value);
            // A file spells an infinity as a number past the float range: the largest float.
            const bool file = road == Road::StartUpPreset || road == Road::AutoloadedBank;
            const float given = file && std::isinf(value) ? std::copysign(FLT_MAX, value) : value;
            // All three levels are normalised.
            float held[3];
            for (std::size_t k = 0; k < std::size(kLevels); ++k)
                held[k] = std::isfinite(given) ? std::clamp(given, 0.0f, 1.0f) : kLevels[k].byDefault;
            Instance plugin = restoreBy(road, value);
            ASSERT_TRUE(plugin);
            for (std::size_t k = 0; k < std::size(kLevels); ++k)
                EXPECT_EQ(plugin->getParameter(kLevels[k].id), held[k]) << kLevels[k].key;
            const Sound sound = play(*plugin);
            plugin.reset();
            const Sound want = reference(held);
            expectSameLevel(sound.left, want.left, "left");
            expectSameLevel(sound.right, want.right, "right");
            EXPECT_LT(std::max(sound.left, sound.right), loudest * 1.1) << "never past the loudest setting";
        }
    }
}

}  // namespace
}  // namespace ostinar
