/*
 * Checks that ProgramRecord keeps its byte layout, its table from parameter ids to slots, its
 * binding of text keys and its text limits. The fixture hands a zeroed record to the test, which
 * writes by one route (slot, id, key or chunk bytes) and reads back by another, so a wrong mapping
 * shows as a mismatch. Several checks compare raw memory, so they depend on the record being plain
 * bytes whose content was set beforehand.
 */
#include "plugin/params/program_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "plugin/params/parameter_table.h"

namespace ostinar {
namespace {

class ProgramRecordTest : public ::testing::Test {
protected:
    // Tests read slots they did not write and expect 0.0f there, so the record needs a known
    // content before the body runs.
    void SetUp() override { std::memset(&record, 0, sizeof(record)); }
    ProgramRecord record;
};

// The chunk is the record's bytes: each field must sit where a saved chunk has it.
TEST_F(ProgramRecordTest, FieldsLandAtTheirChunkByteOffsets) {
    record.slots[1] = 0.5f;
    record.slots[817] = -1.0f;
    record.setPresetPath("B", "S", "P");
    record.setProgramName("defaut");
    record.midiChannel = 3.0f;
    // Four different bytes make the order visible: the low byte 0x04 must come first, at 3388, and
    // 0x01 last, at 3391.
    record.controlMapId = 0x01020304;

    unsigned char bytes[3392];
    std::memcpy(bytes, &record, sizeof(bytes));
    const auto floatAt = [&](size_t offset) {
        // The float's bits are assembled low byte first, which pins the chunk to little-endian
        // order; memcpy then turns them into a float without breaking aliasing rules.
        const uint32_t bits = uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
                              uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    };
    // Slots are 4-byte floats from offset 0, so slot 817 sits at 3268 and the path at 818 * 4 =
    // 3272. Its 64 bytes lead to 3336, the name's 48 to 3384, and two 4-byte fields end the record
    // at 3392.
    EXPECT_EQ(floatAt(4), 0.5f);
    EXPECT_EQ(floatAt(3268), -1.0f);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 3272)), "B/S/P");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 3336)), "defaut");
    EXPECT_EQ(floatAt(3384), 3.0f);
    EXPECT_EQ(bytes[3388], 0x04);
    EXPECT_EQ(bytes[3391], 0x01);
}

TEST_F(ProgramRecordTest, ReadsGoThroughTheSlotTableAndOtherIdsReadZero) {
    // Ids 286 and 287 sit in swapped slots, 436 and 435, so a lookup that assumed ids and slots
    // rise together would fail here.
    record.slots[436] = 0.25f;
    record.slots[435] = 0.75f;
    EXPECT_EQ(record.value(286), 0.25f);
    EXPECT_EQ(record.value(287), 0.75f);
    // These ids have no slot; they must read as zero instead of indexing the array.
    for (ParameterId id : {-1, 799, 814, 930}) EXPECT_EQ(record.value(id), 0.0f) << id;

    EXPECT_TRUE(record.setValue(61, 0.4f));
    EXPECT_EQ(record.slots[156], 0.4f);
    EXPECT_FALSE(record.setValue(814, 1.0f));
    EXPECT_FALSE(record.setValue(-1, 1.0f));
}

TEST_F(ProgramRecordTest, ValuesSetUnderEveryIdReadBackUnderThatIdAlone) {
    // The values differ from id to id and are not zero. All are written before the first is read,
    // so two ids sharing a slot would show as an overwritten value.
    for (ParameterId id = 0; id < kStoredParameterCount; ++id) record.setValue(id, float(id) + 0.5f);
    for (ParameterId id = 0; id < kStoredParameterCount; ++id)
        EXPECT_EQ(record.value(id), float(id) + 0.5f) << id;
    // A write that strayed into a slot belonging to no id would leave a nonzero value here.
    for (int slot : kFreeSlots) EXPECT_EQ(record.slots[slot], 0.0f) << slot;
}

TEST_F(ProgramRecordTest, StoringByInternalNameFollowsTheKeyBinding) {
    const struct {
        const char* key;
        float value;
        int slot;  // -1: nothing may change
    } cases[] = {
        {"TEMPS_ATTAQUE_VCA1", 0.7f, 1},
        {"temps_attaque_vca1", 0.7f, -1},
        {"TEMPS_ATTAQUE_VCA1 ", 0.7f, -1},
        {"CHORUS_DRY", 0.3f, 435},
        {"CHORUS_WET", 0.6f, 436},
        {"IN_FM1_OSC1", 5.0f, 170},
        {"LINK2_SUPERMIXE", 1.0f, 471},
        {"SET_PAS1_SEQUENCEUR", 1.0f, -1},
        {"ON_LFO_SEQUENCEUR", 1.0f, -1},
        {"FICHIER_MENU", 0.5f, -1},
        {"INSTRUMENT_MENU", 0.5f, -1},
        {"NO_SUCH_KEY", 0.5f, -1},
        {"", 0.5f, -1},
    };
    // Both records start as identical zero bytes, and the expected one receives just the slot
    // named by the case. The byte comparison then catches a write anywhere else: CHORUS_DRY may
    // change slot 435 and nothing more. Refused keys carry nonzero values, so a stray store cannot
    // go unnoticed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ProgramRecord before;
        std::memset(&before, 0, sizeof(before));
        std::memset(&record, 0, sizeof(record));
        EXPECT_EQ(record.storeByInternalName(c.key, c.value), c.slot >= 0);
        if (c.slot >= 0) {
            EXPECT_EQ(record.slots[c.slot], c.value);
            before.slots[c.slot] = c.value;
        }
        EXPECT_EQ(std::memcmp(&before, &record, sizeof(record)), 0);
    }
}

TEST_F(ProgramRecordTest, ChorusLevelsCrossBetweenKeysAndIds) {
    // The key CHORUS_DRY stores into slot 435, which id 287 reads, so id 286 stays at zero.
    record.storeByInternalName("CHORUS_DRY", 0.3f);
    EXPECT_EQ(record.value(287), 0.3f);
    EXPECT_EQ(record.value(286), 0.0f);
    // A writer puts the same crossed value beside the key, so a file read back restores both.
    record.setValue(286, 0.8f);
    // Id 286 itself now holds 0.8, yet its key's value is the 0.3 in slot 435. Writing value(286)
    // beside the key would swap the two levels on each save and load.
    EXPECT_EQ(record.internalNameValue(286), 0.3f);
    EXPECT_EQ(record.internalNameValue(287), 0.8f);
    ProgramRecord copy;
    std::memset(&copy, 0, sizeof(copy));
    copy.storeByInternalName("CHORUS_DRY", record.internalNameValue(286));
    copy.storeByInternalName("CHORUS_WET", record.internalNameValue(287));
    EXPECT_EQ(copy.value(286), 0.8f);
    EXPECT_EQ(copy.value(287), 0.3f);
}

TEST_F(ProgramRecordTest, WriterValuesOfCommandsAreZeroAndSelectorsTheirSlot) {
    record.setValue(358, 1.0f);
    record.setValue(698, 0.5f);
    record.setValue(0, 0.25f);
    // Id 358 yields zero for a writer although 1.0 was just set under it, whereas 698 and 0 yield
    // what was stored.
    EXPECT_EQ(record.internalNameValue(358), 0.0f);
    EXPECT_EQ(record.internalNameValue(698), 0.5f);
    EXPECT_EQ(record.internalNameValue(0), 0.25f);
    EXPECT_EQ(record.internalNameValue(799), 0.0f);
}

TEST_F(ProgramRecordTest, ChunkCopyReplacesAtMostTheRecordAndOnlyWhatItHolds) {
    std::vector<unsigned char> chunk(4000, 0xAB);
    EXPECT_EQ(record.copyFromChunk(chunk.data(), 4000), 3392u);
    const std::size_t path = offsetof(ProgramRecord, presetPath);
    // The comparison is split around the path field because the copy may shorten that text; the
    // bytes before and after it must arrive unaltered.
    EXPECT_EQ(std::memcmp(&record, chunk.data(), path), 0);
    const std::size_t afterPath = path + ProgramRecord::kPresetPathBytes;
    EXPECT_EQ(std::memcmp(reinterpret_cast<unsigned char*>(&record) + afterPath, chunk.data() + afterPath,
                          3392 - afterPath),
              0);
    // A path field of 64 bytes without a terminator is cut as a stored path
    // is: at a character boundary (0xAB continues a character), terminated.
    EXPECT_EQ(std::string(record.presetPath), "");

    // 64 letters fill the field with no room for a terminator, so 63 survive.
    std::string letters(ProgramRecord::kPresetPathBytes, 'x');
    std::memcpy(chunk.data() + path, letters.data(), letters.size());
    EXPECT_EQ(record.copyFromChunk(chunk.data(), 4000), 3392u);
    EXPECT_EQ(std::string(record.presetPath), letters.substr(0, ProgramRecord::kPresetPathBytes - 1));

    std::memset(&record, 0, sizeof(record));
    record.controlMapId = 7;
    // A short chunk replaces its own length and no more: byte 99 is the last one copied, byte 100
    // keeps its zero, and controlMapId at the far end keeps its 7.
    EXPECT_EQ(record.copyFromChunk(chunk.data(), 100), 100u);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&record)[99], 0xAB);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&record)[100], 0x00);
    EXPECT_EQ(record.controlMapId, 7);

    // An empty, negative or null source copies nothing and reports 0.
    EXPECT_EQ(record.copyFromChunk(chunk.data(), 0), 0u);
    EXPECT_EQ(record.copyFromChunk(chunk.data(), -5), 0u);
    EXPECT_EQ(record.copyFromChunk(nullptr, 3392), 0u);
    EXPECT_EQ(record.controlMapId, 7);
}

TEST_F(ProgramRecordTest, PresetPathSplitsAtTheFirstTwoSlashes) {
    const struct {
        const char* bank;
        const char* subBank;
        const char* preset;
    } cases[] = {
        {"Bank", "Sub", "Preset"}, {"", "", ""}, {"Bank", "Sub", "Pre/set/x"}, {"Bänk", "Süb", "Prését"}};
    for (const auto& c : cases) {
        // Slashes after the second belong to the preset, so "Pre/set/x" comes back whole.
        record.setPresetPath(c.bank, c.subBank, c.preset);
        const PresetPathParts parts = record.splitPresetPath();
        EXPECT_EQ(parts.bank, c.bank);
        EXPECT_EQ(parts.subBank, c.subBank);
        EXPECT_EQ(parts.preset, c.preset);
    }
}

TEST_F(ProgramRecordTest, LongPathsAndNamesAreCutInsideTheirFields) {
    // A nonzero fill exposes both a missing terminator and a write past the end of a field, which
    // zeros would hide.
    std::memset(&record, 0x5A, sizeof(record));
    const std::string name255(255, 'n');
    record.setPresetPath(name255, name255, name255);
    EXPECT_EQ(record.presetPath[63], '\0');
    // The cut falls inside the bank name, before a slash was stored, so all 63 remaining letters
    // count as the bank.
    EXPECT_EQ(record.splitPresetPath().bank, std::string(63, 'n'));
    EXPECT_EQ(record.programName[0], 0x5A);  // the next field is untouched

    record.setProgramName(std::string(100, 'p'));
    EXPECT_EQ(record.programNameText(), std::string(47, 'p'));
    // midiChannel follows the name directly; it must still equal the float made of four 0x5A
    // bytes.
    EXPECT_EQ(record.midiChannel, [] {
        float f;
        std::memset(&f, 0x5A, 4);
        return f;
    }());

    // A cut never splits a two-byte character: 46 'a' + "é" would end half-way.
    record.setProgramName(std::string(46, 'a') + "\xC3\xA9");
    // The text is 48 bytes and 47 fit. Cutting there would keep 0xC3 without its second byte, so
    // the whole character goes.
    EXPECT_EQ(record.programNameText(), std::string(46, 'a'));
}

TEST_F(ProgramRecordTest, TextFieldsFromAChunkWithoutTerminatorReadOnlyTheirBytes) {
    // Filling the arrays directly leaves no terminator, so the readers must stop at the field
    // size: 64 and 48 characters, one more than the setters would store.
    std::memset(record.presetPath, 'x', sizeof(record.presetPath));
    std::memset(record.programName, 'y', sizeof(record.programName));
    EXPECT_EQ(record.splitPresetPath().bank, std::string(64, 'x'));
    EXPECT_EQ(record.programNameText(), std::string(48, 'y'));
}

TEST_F(ProgramRecordTest, MidiChannelOutsideZeroToSixteenBecomesAllChannels) {
    const struct {
        float stored;
        int channel;
    } cases[] = {{0.0f, 0},  {1.0f, 1},  {16.0f, 16}, {16.9f, 16},
                 {17.0f, 0}, {-3.0f, 0}, {-0.5f, 0},  {std::numeric_limits<float>::quiet_NaN(), 0},
                 {1e30f, 0}, {-1e30f, 0}};
    for (const auto& c : cases) {
        // The fraction is dropped, so 16.9 gives 16, while 17 falls back to 0. NaN and 1e30 have
        // no int value, so the range has to be judged on the float before converting.
        record.midiChannel = c.stored;
        EXPECT_EQ(record.midiInputChannel(), c.channel) << c.stored;
    }
}

}  // namespace
}  // namespace ostinar
