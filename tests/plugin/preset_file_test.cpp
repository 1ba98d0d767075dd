// The preset parameter file through the real file layer in a private data
// folder: what a save writes, what a load takes back, and what damaged or
// hostile files do to the record.

#include "plugin/params/preset_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <regex>
#include <sstream>

#include "engine/jack_names.h"
#include "plugin/params/parameter_table.h"
#include "plugin/params/value_range.h"
#include "presets/preset_store_settings.h"
#include "tests/presets/presets_test_support.h"

namespace ostinar {
namespace {

// The file layer is given the path with backslashes, while the tests look at the same file on disk
// through the slash form below.
constexpr const char* kPresetPath = "save\\P0\\B0\\I0\\Parametres";
constexpr const char* kPresetFile = "save/P0/B0/I0/Parametres";

// Stands in for the receiver of @ATTR words. A word without '=' is refused with 1, which makes the
// loader end the header there and read that word as an ordinary key; 0 accepts it.
class CollectAttributes final : public PresetAttributeSink {
public:
    int addAttributeLine(std::string_view word) override {
        if (word.find('=') == std::string_view::npos) return 1;
        words.emplace_back(word);
        return 0;
    }
    std::vector<std::string> words;
};

// Drops the '\n' but keeps a '\r', and a final line end does not add an empty line, so the size is
// the number of lines written.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The value a "%e" line brings back: the C library's own conversion of the
// six-decimal text (the test process runs in the C locale).
float throughSixDecimals(float v) {
    // Seven significant digits do not carry every float exactly: 123456.78f is written as
    // 1.234568e+05 and returns as 123456.8f. Expected values must therefore take the same way.
    char text[64];
    std::snprintf(text, sizeof text, "%.6e", double(v));
    return std::strtof(text, nullptr);
}

// The record is zeroed first, so bytes the default patch may not set are the same in every call.
ProgramRecord defaultRecord() {
    ProgramRecord record{};
    loadDefaultPatch(record);
    return record;
}

class PresetFileTest : public test::DataFolderTest {
protected:
    // Writing a small file creates the preset folder. Saving does not create missing folders, so
    // every save here depends on this line.
    PresetFileTest() { putFile("save/P0/B0/I0/NomPreset", "x"); }

    // Each call gives a new file object, so no open handle or error state passes from a save to
    // the following load.
    std::unique_ptr<CCPFileIO> newFile() { return createFileIO(&settings_); }

    // Returns the bytes found on disk and not what the call claims, so the callers check the real
    // file.
    std::string save(const ProgramRecord& record, const PresetFileHeader& header = {}) {
        EXPECT_EQ(
            savePresetParameterFile(*newFile(), kPresetPath, header, record, RecordCableConnections(record)),
            kFileOk);
        return test::readBytes(dataPath() / kPresetFile);
    }

    // Loads bytes over a record holding `start` (the default patch goes first).
    ProgramRecord load(std::string_view bytes, ProgramRecord start, PresetAttributeSink* sink = nullptr) {
        // The record is taken by value, filled and handed back; the caller's own copy stays
        // untouched for comparison.
        putFile(kPresetFile, bytes);
        PresetLoadOptions options;
        options.attributes = sink;
        EXPECT_EQ(loadPresetParameterFile(*newFile(), kPresetPath, start, options), kFileOk);
        return start;
    }
    ProgramRecord load(std::string_view bytes, PresetAttributeSink* sink = nullptr) {
        ProgramRecord start;
        // Every float becomes 0x41414141, about 12.08. A value the loader neither read nor set to
        // its default would stand out.
        std::memset(&start, 0x41, sizeof start);
        return load(bytes, start, sink);
    }

    // createFileIO is given the address of this object, so it belongs to the fixture and outlives
    // the file objects made during a test.
    PresetStoreSettings settings_{"Ostinar", "ZORM"};
};

// A record with a different value in every id: plain fractions, extremes,
// negative zero, tiny and huge numbers, and cables on every named output.
ProgramRecord variedRecord(unsigned seed) {
    ProgramRecord record = defaultRecord();
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float specials[] = {0.0f, -0.0f, 1.0f, 1e-30f, 1.17549435e-38f, -3.75f, 123456.78f, FLT_MAX, 0.1f};
    for (ParameterId id = 0; id < kStoredParameterCount; ++id) {
        switch (parameterKind(id)) {
            case ParameterKind::Cable: {
                // The remainder runs from 0 to kOutputJackCount, so after the subtraction it is -1
                // for no cable or a valid output number.
                int32_t out = int32_t(random() % (kOutputJackCount + 1)) - 1;
                if (out == 48) out = -1;  // the one output without a name cannot be written
                record.setValue(id, float(out));
                break;
            }
            case ParameterKind::Selector:
                record.setValue(id, 0.5f);
                break;
            default:
                // About one value in eight is a special. Commands and unnamed ids come through
                // here too, so the tests can see that theirs do not return.
                record.setValue(id,
                                random() % 8 == 0 ? specials[random() % std::size(specials)] : unit(random));
        }
    }
    return record;
}

TEST_F(PresetFileTest, WrittenAndReadBackEveryNamedValueReturns) {
    // Three seeds spread the special values over different ids, as one record gives each id a
    // single value.
    for (unsigned seed : {1u, 2u, 3u}) {
        const ProgramRecord original = variedRecord(seed);
        const std::string text = save(original);

        ProgramRecord start;
        std::memset(&start, 0x41, sizeof start);
        // Selectors must keep what the record held before the load, so one gets a value that is
        // neither the fill pattern nor the 0.5 in the file's source record.
        start.setValue(kBankSelector, 0.9f);
        const ProgramRecord loaded = load(text, start);
        const ProgramRecord defaults = defaultRecord();

        for (ParameterId id = 0; id < kStoredParameterCount; ++id) {
            const float want = original.value(id);
            const float got = loaded.value(id);
            switch (parameterKind(id)) {
                case ParameterKind::Selector:  // never taken from a file
                    // Compares bits, which tells 0.0 from -0.0; a plain float comparison would
                    // take them as equal.
                    EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(start.value(id))) << id;
                    break;
                case ParameterKind::Unnamed:
                case ParameterKind::Command:
                    // Neither kind is restored: an unnamed id has no key to be written under, and
                    // a command read from a file is ignored, so the default patch shows through.
                    EXPECT_EQ(got, defaults.value(id)) << id;
                    break;
                case ParameterKind::Cable:
                    // Output numbers are small integers, exact in a float, so a plain comparison
                    // is enough.
                    EXPECT_EQ(got, want) << id;
                    break;
                case ParameterKind::Number: {
                    // A value outside its range (the specials) comes back held to it.
                    const float held = heldParameterValue(id, want);
                    // A scrambled value is stored as its four bytes and returns bit for bit, while
                    // the others lose what six decimals cannot hold. In both cases the range is
                    // applied before the comparison.
                    if (isScrambledParameter(id))
                        EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(held)) << id;
                    else
                        EXPECT_EQ(std::bit_cast<uint32_t>(got),
                                  std::bit_cast<uint32_t>(throughSixDecimals(held)))
                            << id << " " << want;
                    break;
                }
            }
        }
    }
}

TEST_F(PresetFileTest, FileHasTheHeaderAttributesAndOneLinePerNamedIdInIdOrder) {
    ProgramRecord record = defaultRecord();
    record.setValue(0, 0.5f);
    // Dry and wet get different values because the file carries them crossed; equal ones would
    // hide that.
    record.setValue(kChorusDry, 0.25f);
    record.setValue(kChorusWet, 0.75f);
    record.setValue(358, 1.0f);  // a sequencer button
    record.setValue(573, 0.0f);  // OUT_OSC1_SAW into IN_RM1_FILTRE1
    PresetFileHeader header{"Usine", "Basses", "Rond", {{"auteur", "moi"}, {"genre", "basse"}}};
    const std::vector<std::string> lines = splitLines(save(record, header));

    // Three header lines, two attributes and 835 values: 190 cables, 15 scrambled ids of four
    // lines each, and 585 numbers, which are the 572 other Number ids and the 13 commands.
    ASSERT_EQ(lines.size(), 3u + 2u + 835u);
    EXPECT_EQ(lines[0], "Nom du fichier      : Usine");
    EXPECT_EQ(lines[1], "Nom de la banque    : Basses");
    EXPECT_EQ(lines[2], "Nom de l'instrument : Rond");
    EXPECT_EQ(lines[3], "@ATTR auteur=moi");
    EXPECT_EQ(lines[4], "@ATTR genre=basse");
    // 0.5 = 0x3F000000: the bytes 00 00 00 3F through the scrambler's definition.
    EXPECT_EQ(lines[5], "TEMPS_ATTAQUE_VCA1 3000017");
    // The highest byte is 0x3F, or 63, and 63 * 5683 + 2468013 = 2826042. The three zero bytes
    // before it leave just their addends.
    EXPECT_EQ(lines[8], "TEMPS_ATTAQUE_VCA1 2826042");
    EXPECT_EQ(lines[9], "TEMPS_SLOP_VCA1 0.000000e+000");

    // glibc prints two exponent digits for values of this size, so the third shows that the file
    // keeps its own form.
    const std::regex exponent3("-?[0-9]\\.[0-9]{6}e[+-][0-9]{3}");
    int cables = 0, scrambled = 0, numbers = 0;
    for (size_t i = 5; i < lines.size(); ++i) {
        const std::string key = lines[i].substr(0, lines[i].find(' '));
        const std::string value = lines[i].substr(key.size() + 1);
        const ParameterId id = findInternalName(key);
        // An unknown key has to stop the test here, because the id is used for lookups right
        // below.
        ASSERT_GE(id, 0) << lines[i];
        if (parameterKind(id) == ParameterKind::Cable) {
            ++cables;
            EXPECT_TRUE(value == "None" || outputJackFromName(value) >= 0) << lines[i];
        } else if (isScrambledParameter(id)) {
            ++scrambled;
            EXPECT_EQ(value.find_first_not_of("0123456789"), std::string::npos) << lines[i];
        } else {
            ++numbers;
            // One digit, a point, six decimals, "e", a sign and three digits.
            EXPECT_TRUE(std::regex_match(value, exponent3)) << lines[i];
        }
    }
    EXPECT_EQ(cables, 190);
    EXPECT_EQ(scrambled, 60);
    EXPECT_EQ(numbers, 585);

    const auto lineOf = [&](const std::string& key) {
        // The space after the key keeps a key from matching a longer one that begins with it. A
        // missing key gives an empty string, which then fails the comparison.
        for (const std::string& line : lines)
            if (line.rfind(key + " ", 0) == 0) return line;
        return std::string();
    };
    EXPECT_EQ(lineOf("CHORUS_DRY"), "CHORUS_DRY 7.500000e-001");  // carries the wet level
    EXPECT_EQ(lineOf("CHORUS_WET"), "CHORUS_WET 2.500000e-001");
    // The button was set to 1 above, yet the file says 0: a command gets its line but not its
    // momentary state.
    EXPECT_EQ(lineOf("ON_LFO_SEQUENCEUR"), "ON_LFO_SEQUENCEUR 0.000000e+000");
    EXPECT_EQ(lineOf("IN_RM1_FILTRE1"), "IN_RM1_FILTRE1 OUT_OSC1_SAW");
    EXPECT_EQ(lineOf("IN_FM1_FILTRE1"), "IN_FM1_FILTRE1 None");
    EXPECT_EQ(lineOf("VOLUME_GENERAL"), "VOLUME_GENERAL 8.000000e-001");
}

TEST_F(PresetFileTest, NumbersAreWrittenTheSameUnderADecimalCommaLocale) {
    const ProgramRecord record = defaultRecord();
    const std::string plain = save(record);
    const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"};
    const char* set = nullptr;
    for (const char* name : locales)
        if ((set = std::setlocale(LC_NUMERIC, name))) break;
    if (!set) GTEST_SKIP() << "no decimal-comma locale installed";
    // Both directions run under the comma locale: printf would write "8,0" and strtof would stop
    // at the point.
    const std::string comma = save(record);
    const ProgramRecord loaded = load(comma);
    // The locale belongs to the whole process and is put back before the checks, so later tests
    // see the C locale again.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(comma, plain);
    EXPECT_EQ(loaded.value(342), 0.8f);
}

// Hand-made file: the scrambled integers are worked out from the scrambler's
// definition (byte k times multiplier k plus addend k; multipliers 9973, 7717,
// 12011, 5683; addends 3000017, 1234567, 777777, 2468013).
TEST_F(PresetFileTest, FixtureWithScrambledLinesDecodesToKnownValues) {
    // The four lines of a group count by position, low byte first. For -2.5 the third byte is
    // 0x20, so 32 * 12011 + 777777 = 1162129, and the fourth is 0xC0, so 192 * 5683 + 2468013 =
    // 3559149.
    const std::string fixture =
        "Nom du fichier      : Usine\n"
        "Nom de la banque    : Basses\n"
        "Nom de l'instrument : Rond\n"
        "@ATTR auteur=moi\n"
        "TEMPS_ATTAQUE_VCA1 3000017\n"  // 0.5 = 0x3F000000
        "TEMPS_ATTAQUE_VCA1 1234567\n"
        "TEMPS_ATTAQUE_VCA1 777777\n"
        "TEMPS_ATTAQUE_VCA1 2826042\n"
        "NIVEAU_SUSTAIN_AUX2 3000017\n"  // -2.5 = 0xC0200000; repeated keys are not compared
        "X 1234567\n"
        "Y 1162129\n"
        "Z 3559149\n"
        "FORMANT2_GAIN 5044482\n"  // 0.1 = 0x3DCCCCCD
        "FORMANT2_GAIN 2808835\n"
        "FORMANT2_GAIN 3228021\n"
        "FORMANT2_GAIN 2814676\n"
        "RATE_LFO2 0.25\n"  // a scrambled id with a point: one line
        "VOLUME_GENERAL 2.500000e-001\n"
        "TUNE_GENERAL 7.500000e-01\n"
        "IN_RM1_FILTRE1 OUT_OSC1_SAW\n"
        "INPUT_VCA1 OUT_TRIGG_ON_CLAVIER\n"
        "IN_FM1_FILTRE1 None\n";
    CollectAttributes attributes;
    const ProgramRecord loaded = load(fixture, &attributes);
    EXPECT_EQ(loaded.value(0), 0.5f);
    EXPECT_EQ(loaded.value(23), 0.0f) << "-2.5, held to the range";
    // The low byte of 0.1 is 0xCD, and 205 * 9973 + 3000017 = 5044482. All four bytes are non-zero
    // here, so each multiplier is put to use.
    EXPECT_EQ(loaded.value(322), 0.1f);
    EXPECT_EQ(loaded.value(230), 0.25f);
    EXPECT_EQ(loaded.value(342), 0.25f);
    EXPECT_EQ(loaded.value(343), 0.75f);
    EXPECT_EQ(loaded.value(573), 0.0f);
    // A cable is stored as the number of its output; OUT_TRIGG_ON_CLAVIER is 77, and None gives -1
    // in the next check.
    EXPECT_EQ(loaded.value(660), 77.0f);
    EXPECT_EQ(loaded.value(574), -1.0f);
    // The sink gets the bare word, without the "@ATTR " in front.
    EXPECT_EQ(attributes.words, std::vector<std::string>{"auteur=moi"});
    // Everything the file does not mention keeps its default.
    const ProgramRecord defaults = defaultRecord();
    // A sample of ids that the fixture leaves out, compared with the default patch and not with
    // the fill pattern the load started from.
    for (ParameterId id : {1, 5, 40, 224, 412, 423, 600})
        EXPECT_EQ(loaded.value(id), defaults.value(id)) << id;
}

// One file with the values it must produce. Ids that are not listed are only checked for being
// finite.
struct DamagedCase {
    const char* label;
    std::string bytes;
    std::vector<std::pair<ParameterId, float>> expected;
};

std::string repeat(char c, size_t n) { return std::string(n, c); }

// The loader goes on with the next word after something it cannot use, so many cases end with a
// good VOLUME_GENERAL line. An overlong 0.222... must read as 2/9, not as a cut number. The word
// "nan" reads as 0, whereas a scrambled NaN gives the default: 127 * 5683 + 2468013 = 3189754 is
// its top byte 0x7F.
TEST_F(PresetFileTest, DamagedFilesLoadWhatTheyCan) {
    using namespace std::string_literals;
    // Defaults of the ids used: 0 -> 0, 23 -> 1, 342 -> 0.8, 343 -> 0.5, 573 -> -1.
    const std::vector<DamagedCase> cases = {
        {"empty file", "", {{342, 0.8f}, {23, 1.0f}}},
        {"header only", "Nom du fichier : a\nNom de la banque : b\nNom de l'instrument : c\n", {{342, 0.8f}}},
        {"unknown keys and commands are read and ignored",
         "NOT_A_KEY 1.0\nON_LFO_SEQUENCEUR 1.0\nLINK2_SUPERMIXE 0.25\nVOLUME_GENERAL 0.25\n",
         {{342, 0.25f}, {358, 0.0f}, {526, 0.25f}}},
        {"CRLF line ends",
         "Nom du fichier : a\r\n# note\r\nVOLUME_GENERAL 2.500000e-001\r\nTEMPS_ATTAQUE_VCA1 3000017\r\n"
         "TEMPS_ATTAQUE_VCA1 1234567\r\nTEMPS_ATTAQUE_VCA1 777777\r\nTEMPS_ATTAQUE_VCA1 2826042\r\n"
         "IN_RM1_FILTRE1 OUT_OSC1_SAW\r\n",
         {{342, 0.25f}, {0, 0.5f}, {573, 0.0f}}},
        {"no final line end after a number", "TUNE_GENERAL 0.75\nVOLUME_GENERAL 0.25", {{342, 0.25f}}},
        {"no final line end after a scrambled group",
         "TEMPS_ATTAQUE_VCA1 3000017\nT 1234567\nT 777777\nT 2826042",
         {{0, 0.5f}}},
        {"no final line end after a cable", "IN_RM1_FILTRE1 OUT_OSC1_SAW", {{573, 0.0f}}},
        {"NUL bytes separate words",
         "VOLUME_GENERAL\0 0.25\0\nTUNE_GENERAL\0\0.75"s,
         {{342, 0.25f}, {343, 0.75f}}},
        {"bytes above z separate words",
         "VOLUME_GENERAL\xC3\xA9"
         "0.25",
         {{342, 0.25f}}},
        {"the words nan and inf are no numbers and read as 0, huge numbers are held to the range",
         "VOLUME_GENERAL nan\nTUNE_GENERAL inf\nPORTAMENTO 1e999\nRATE_LFO1 -1e999\n",
         {{342, 0.0f}, {343, 0.0f}, {160, 1.0f}, {224, 0.0f}}},
        {"a scrambled NaN reads as the default",  // 0x7FC00000
         "NIVEAU_SUSTAIN_AUX2 3000017\nN 1234567\nN 3083889\nN 3189754\n",
         {{23, 1.0f}}},
        {"a scrambled id with a bad decimal reads as 0",
         "NIVEAU_SUSTAIN_AUX2 x.y\nVOLUME_GENERAL 0.25\n",
         {{23, 0.0f}, {342, 0.25f}}},
        {"an overlong key is one unknown word",
         repeat('A', 5000) + " 1.0\nVOLUME_GENERAL 0.25\n",
         {{342, 0.25f}}},
        {"an overlong number",
         "VOLUME_GENERAL 0." + repeat('2', 5000) + " TUNE_GENERAL 0.75\n",
         {{342, float(2.0 / 9.0)}, {343, 0.75f}}},
        {"an overlong integer line of a scrambled group",
         "TEMPS_ATTAQUE_VCA1 3000017\nT 1234567\nT 777777\nT 2826042" + repeat(' ', 70000) +
             "junk\n"
             "VOLUME_GENERAL 0.25\n",
         {{0, 0.5f}, {342, 0.25f}}},
        {"a key without value at the end", "VOLUME_GENERAL 0.25\nTUNE_GENERAL", {{342, 0.25f}, {343, 0.5f}}},
        {"a scrambled group cut by the end",
         "VOLUME_GENERAL 0.25\nNIVEAU_SUSTAIN_AUX2 3000017\nN 1234567\n",
         {{342, 0.25f}, {23, 1.0f}}},
        {"a scrambled line without its integer drops only that group",
         "NIVEAU_SUSTAIN_AUX2 3000017\nN 1234567\nN 777777\nN \nVOLUME_GENERAL 0.25\n",
         {{23, 1.0f}, {342, 0.25f}}},
        {"@ATTR with a word without = ends the header",
         "Nom du fichier : a\n@ATTR VOLUME_GENERAL 0.25\nTUNE_GENERAL 0.75\n",
         {{342, 0.25f}, {343, 0.75f}}},
        {"word pairs of a bank file on one line",
         "VOLUME_GENERAL 0.25 TUNE_GENERAL 0.75 IN_RM1_FILTRE1 OUT_OSC1_SAW",
         {{342, 0.25f}, {343, 0.75f}, {573, 0.0f}}},
        {"a later line wins", "VOLUME_GENERAL 0.25\nVOLUME_GENERAL 0.125\n", {{342, 0.125f}}},
        {"a cable to no known output is unplugged",
         "IN_RM1_FILTRE1 OUT_OSC1_SAW\nIN_RM1_FILTRE1 OUT_NOWHERE\n",
         {{573, -1.0f}}},
    };
    for (const DamagedCase& c : cases) {
        CollectAttributes attributes;
        // Starts from the 0x41 pattern, so an expected default proves that the loader put it there
        // even for an empty file.
        const ProgramRecord loaded = load(c.bytes, &attributes);
        for (const auto& [id, value] : c.expected)
            EXPECT_EQ(loaded.value(id), value) << c.label << ": id " << id;
        // Runs over the whole table, because damage in one line must not leave a NaN or an
        // infinity at an id the case does not name.
        for (ParameterId id = 0; id < kStoredParameterCount; ++id)
            if (parameterKind(id) == ParameterKind::Number) {
                ASSERT_TRUE(std::isfinite(loaded.value(id))) << c.label << ": id " << id;
            }
    }
}

TEST_F(PresetFileTest, AFileCutAfterAnyCompleteLineKeepsThatLinesValue) {
    const ProgramRecord original = variedRecord(7);
    const std::string text = save(original);
    // The reference is the complete file loaded once, so range limits and rounding are already in
    // the values compared.
    const ProgramRecord full = load(text);
    const std::vector<std::string> lines = splitLines(text);
    size_t end = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Adds one for the line end that splitLines removed, so this is the offset just behind
        // line i.
        end += lines[i].size() + 1;
        if (i < 3 || i % 3 != 0) continue;  // a third of the lines keeps the test quick
        const std::string key = lines[i].substr(0, lines[i].find(' '));
        const ParameterId id = findInternalName(key);
        // Only the fourth line completes a scrambled group.
        if (isScrambledParameter(id) && (i + 1 < lines.size() && lines[i + 1].rfind(key + " ", 0) == 0))
            continue;
        // Cutting one byte earlier drops the line end itself: a finished value has to count even
        // when the file stops right behind it.
        const ProgramRecord cut = load(std::string_view(text).substr(0, end - 1));  // without its line end
        // Compared by slot and not by the id of the key, since a key can carry another id's value,
        // as CHORUS_DRY carries the wet level. Keys without a slot are skipped.
        const int slot = slotForStoredKey(key);
        if (slot < 0) continue;
        EXPECT_EQ(std::bit_cast<uint32_t>(cut.slotValue(slot)), std::bit_cast<uint32_t>(full.slotValue(slot)))
            << "cut after line " << i << ": " << lines[i];
    }
}

TEST_F(PresetFileTest, RandomBytesAndMangledFilesNeverBreakTheLoader) {
    const std::string valid = save(variedRecord(9));
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
        std::string bytes;
        // Even rounds are pure noise of up to 19999 bytes; odd rounds take a valid file, cut it
        // short and overwrite up to fifty bytes, which reaches deeper into the parser.
        if (round % 2 == 0) {
            bytes.resize(random() % 20000);
            for (char& c : bytes) c = char(random());
        } else {
            bytes = valid.substr(0, random() % valid.size());
            // The cut may leave nothing, and the remainder by a size of zero must not be taken.
            for (int flips = 0; flips < 50 && !bytes.empty(); ++flips)
                bytes[random() % bytes.size()] = char(random());
        }
        // load() also expects kFileOk, so a file full of nonsense still counts as read.
        const ProgramRecord loaded = load(bytes);
        for (ParameterId id = 0; id < kStoredParameterCount; ++id)
            if (parameterKind(id) == ParameterKind::Number) {
                ASSERT_TRUE(std::isfinite(loaded.value(id))) << round << " " << id;
            }
    }
}

TEST_F(PresetFileTest, ControlCharactersInNamesNeverInjectLines) {
    ProgramRecord record = defaultRecord();
    // A value unlike the 1.0 in the names below, so a line slipped in through a name would be
    // visible after loading.
    record.setValue(342, 0.25f);
    // The third name has its length given because it contains a NUL, at which a plain literal
    // would end.
    const PresetFileHeader header{
        "Bank\nVOLUME_GENERAL 1.0",
        "Sub\rTUNE_GENERAL 1.0\n",
        std::string("Pre\0set\n\x7F", 9),
        {{"auteur", "moi\nVOLUME_GENERAL 1.0"}, {"style du son", "grave et rond"}, {"\n", "\r"}}};
    const std::string text = save(record, header);
    const std::vector<std::string> lines = splitLines(text);

    // The count alone already proves that no name or attribute broke into a second line.
    ASSERT_EQ(lines.size(), 3u + 3u + 835u);
    EXPECT_EQ(lines[0], "Nom du fichier      : Bank VOLUME_GENERAL 1.0");
    EXPECT_EQ(lines[1], "Nom de la banque    : Sub TUNE_GENERAL 1.0 ");
    EXPECT_EQ(lines[2], std::string("Nom de l'instrument : Pre set  "));
    // The third attribute has only control characters on both sides and still takes exactly one
    // line.
    for (size_t i = 3; i < 6; ++i) EXPECT_EQ(lines[i].rfind("@ATTR ", 0), 0u) << lines[i];
    EXPECT_EQ(text.find('\r'), std::string::npos);

    CollectAttributes attributes;
    const ProgramRecord loaded = load(text, &attributes);
    // Attributes are read back as single words, so blanks in them become underscores as well,
    // whereas the names above keep theirs as spaces.
    EXPECT_EQ(attributes.words, (std::vector<std::string>{"auteur=moi_VOLUME_GENERAL_1.0",
                                                          "style_du_son=grave_et_rond", "_=_"}));
    EXPECT_EQ(loaded.value(342), 0.25f);
    EXPECT_EQ(loaded.value(343), record.value(343));
}

TEST_F(PresetFileTest, SavingReplacesTheOldFileWholeAndLeavesNoTemporaryFile) {
    // Longer than the new file, so writing over it without cutting it would leave a tail of x
    // behind.
    putFile(kPresetFile, repeat('x', 100000));
    const std::string text = save(defaultRecord());
    EXPECT_EQ(text.substr(0, 3), "Nom");
    EXPECT_EQ(text.find('x'), std::string::npos);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dataPath() / "save/P0/B0/I0"))
        names.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    // NomPreset comes from the fixture. Any helper file left by the save would appear as a third
    // name.
    EXPECT_EQ(names, (std::vector<std::string>{"NomPreset", "Parametres"}));
}

TEST_F(PresetFileTest, SavingIntoAMissingFolderReportsFailureAndCreatesNothing) {
    const ProgramRecord record = defaultRecord();
    EXPECT_EQ(savePresetParameterFile(*newFile(), "save\\P9\\B0\\I0\\Parametres", {}, record,
                                      RecordCableConnections(record)),
              kFileCannotOpen);
    // Looks for the topmost missing folder, so a partly created path is noticed too.
    EXPECT_FALSE(std::filesystem::exists(dataPath() / "save/P9"));
}

// A write that fails half-way (here: the file size limit, as a full disk
// would) is reported and the old file stays as it was.
TEST_F(PresetFileTest, AWriteFailureIsReportedAndTheOldFileSurvives) {
    const std::string old = "Nom du fichier      : old\n";
    putFile(kPresetFile, old);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. Once it is ignored, the write past the limit
    // returns an error that the save can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again. The 585 number lines
    // alone need more than 8000 bytes, so the save cannot fit into 4096.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ProgramRecord record = defaultRecord();
    const int result =
        savePresetParameterFile(*newFile(), kPresetPath, {}, record, RecordCableConnections(record));
    // Limit and handler are restored before the checks, because the limit would also apply to
    // other files this process writes, such as a test log.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_LT(result, 0);
    // The old text must still be complete, which rules out cutting or overwriting the file before
    // the new one is finished.
    EXPECT_EQ(test::readBytes(dataPath() / kPresetFile), old);
}

TEST_F(PresetFileTest, AFailedOpenChangesNothingInTheRecord) {
    ProgramRecord record = variedRecord(4);
    // Gives the texts of the record a content as well, so the byte comparison below also covers
    // them.
    record.setPresetPath("B", "S", "P");
    const ProgramRecord before = record;
    int rackCalls = 0;
    CollectAttributes attributes;
    PresetLoadOptions options;
    options.attributes = &attributes;
    options.clearRackSlot = [&](ParameterId, float) { ++rackCalls; };
    // The folder I7 was not made by the fixture, so opening fails before anything is read.
    EXPECT_EQ(loadPresetParameterFile(*newFile(), "save\\P0\\B0\\I7\\Parametres", record, options),
              kFileCannotOpen);
    // Covers the whole record: not even the default patch may be loaded before the file is known
    // to be open.
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    EXPECT_EQ(rackCalls, 0);
    EXPECT_TRUE(attributes.words.empty());
}

TEST_F(PresetFileTest, KeepingTheCurrentSoundOpensTheFileAndTakesNothing) {
    // Holds both an attribute and a value, so taking either one would show in the checks below.
    putFile(kPresetFile, "@ATTR a=b\nVOLUME_GENERAL 0.25\n");
    ProgramRecord record = variedRecord(6);
    const ProgramRecord before = record;
    CollectAttributes attributes;
    PresetLoadOptions options;
    options.keepCurrentSound = true;
    options.attributes = &attributes;
    // Kept in a variable, unlike in the other tests, because its state is asked for after the
    // load.
    auto file = newFile();
    EXPECT_EQ(loadPresetParameterFile(*file, kPresetPath, record, options), kFileOk);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    EXPECT_TRUE(attributes.words.empty());
    // The file is closed again although nothing was taken from it, so the object is free for its
    // next use.
    EXPECT_EQ(file->state(), kFileStateClosed);
}

TEST_F(PresetFileTest, ReadingWithNothingOpenReportsIt) {
    ProgramRecord record = defaultRecord();
    // readPresetParameterFile works on a file that is already open and does not open one itself; a
    // new object therefore gives kFileOpFailed.
    EXPECT_EQ(readPresetParameterFile(*newFile(), record), kFileOpFailed);
}

}  // namespace
}  // namespace ostinar
