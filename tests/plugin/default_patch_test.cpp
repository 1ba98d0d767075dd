/*
 * Checks what loading the default patch does to a program record: the tests fill a record with
 * known bytes, call loadDefaultPatch and read back parameters or raw byte offsets. The fill tells
 * a written field from an untouched one, since fields the loader sets must come out the same
 * whatever was there, and kept ones must retain their old contents. The last test passes a
 * callback and checks that it is asked to empty the rack slots before the record changes.
 */
#include "plugin/params/default_patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "plugin/params/parameter_table.h"

namespace ostinar {
namespace {

// Reading by offset pins the layout of the record independently of its accessors, and memcpy
// avoids aliasing and alignment trouble.
float floatAtByte(const ProgramRecord& record, size_t offset) {
    float f;
    std::memcpy(&f, reinterpret_cast<const unsigned char*>(&record) + offset, sizeof f);
    return f;
}

ProgramRecord filledRecord(unsigned char byte) {
    ProgramRecord record;
    std::memset(&record, byte, sizeof record);
    return record;
}

TEST(DefaultPatch, ResultDoesNotDependOnWhatTheRecordHeldExceptTheKeptFields) {
    // NaN equals nothing, so a slot the loader skipped fails the checks below instead of passing
    // by chance.
    ProgramRecord a = filledRecord(0xFF);  // NaN in every slot
    ProgramRecord b = filledRecord(0x41);  // 12.07 in every slot
    loadDefaultPatch(a);
    loadDefaultPatch(b);
    const std::set<ParameterId> kept = {kBankSelector, kSubBankSelector, kPresetSelector};
    for (ParameterId id = 0; id < kStoredParameterCount; ++id) {
        if (kept.count(id)) continue;
        ASSERT_TRUE(std::isfinite(a.value(id))) << id;
        ASSERT_EQ(a.value(id), b.value(id)) << id;
    }
    for (int slot : kFreeSlots) {
        // These three keep the fill, NaN against 12.07, so they cannot compare equal. At four
        // bytes a slot they are the offsets 2288, 2328 and 2804 of the next test.
        if (slot == 572 || slot == 582 || slot == 701) continue;
        EXPECT_EQ(a.slotValue(slot), b.slotValue(slot)) << slot;
    }
    EXPECT_EQ(a.controlMapId, 0);
    EXPECT_EQ(b.controlMapId, 0);
}

TEST(DefaultPatch, LeavesSelectorsPathChannelAndThreeFreeSlotsAlone) {
    ProgramRecord record = filledRecord(0);
    record.setValue(kBankSelector, 0.25f);
    record.setValue(kSubBankSelector, 0.5f);
    record.setValue(kPresetSelector, 0.75f);
    record.setPresetPath("Bank", "Sub", "Preset");
    record.midiChannel = 5.0f;
    for (size_t offset : {2288u, 2328u, 2804u})
        std::memcpy(reinterpret_cast<char*>(&record) + offset, "\x01\x02\x03\x04", 4);
    // The 26 bytes are 25 characters and the terminator, long enough to leave a tail behind the
    // shorter new name.
    std::memcpy(record.programName, "a longer name than defaut", 26);

    const ProgramRecord before = record;
    loadDefaultPatch(record);

    EXPECT_EQ(record.value(kBankSelector), 0.25f);
    EXPECT_EQ(record.value(kSubBankSelector), 0.5f);
    EXPECT_EQ(record.value(kPresetSelector), 0.75f);
    EXPECT_EQ(std::memcmp(record.presetPath, before.presetPath, sizeof record.presetPath), 0);
    EXPECT_EQ(record.midiChannel, 5.0f);
    for (size_t offset : {2288u, 2328u, 2804u})
        EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(&record) + offset, "\x01\x02\x03\x04", 4), 0);
    // "defaut" and its terminator; the bytes after it are those of the old name.
    EXPECT_STREQ(record.programName, "defaut");
    EXPECT_EQ(std::memcmp(record.programName + 7, before.programName + 7, sizeof record.programName - 7), 0);
}

TEST(DefaultPatch, NoCableIsPluggedAndTheFreeSlotsTakeTheirValues) {
    // The fill is not zero, so a 0.0 found below must have been written by the loader.
    ProgramRecord record = filledRecord(0x41);
    loadDefaultPatch(record);
    int cables = 0;
    for (ParameterId id = 0; id < kStoredParameterCount; ++id)
        if (isCableParameter(id)) {
            ++cables;
            EXPECT_EQ(record.value(id), -1.0f) << id;
        }
    // Without this count the loop would also pass if isCableParameter matched too few ids.
    EXPECT_EQ(cables, kCableParameterCount);

    EXPECT_EQ(floatAtByte(record, 0), 2.0f);
    EXPECT_EQ(floatAtByte(record, 2244), 0.2f);
    // With one float per 4 bytes, this run covers ten slots and the next one three.
    for (size_t offset = 2740; offset <= 2776; offset += 4)
        EXPECT_EQ(floatAtByte(record, offset), 0.0f) << offset;
    for (size_t offset = 2792; offset <= 2800; offset += 4)
        EXPECT_EQ(floatAtByte(record, offset), 0.0f) << offset;
    EXPECT_EQ(floatAtByte(record, 3104), 0.0f);
}

TEST(DefaultPatch, RackSlotsHoldEachModuleOnceInTheFactoryOrder) {
    ProgramRecord record = filledRecord(0);
    loadDefaultPatch(record);
    std::vector<float> twoU, oneU;
    for (ParameterId id = 412; id <= 415; ++id) twoU.push_back(record.value(id));
    for (ParameterId id = 416; id <= 423; ++id) oneU.push_back(record.value(id));
    EXPECT_EQ(twoU, (std::vector<float>{0, 1, 2, 3}));
    // Module 6 comes fifth, ahead of 4 and 5; comparing whole vectors checks the order as well as
    // the content.
    EXPECT_EQ(oneU, (std::vector<float>{0, 1, 2, 3, 6, 4, 5, 7}));
}

TEST(DefaultPatch, ControlsStartWhereAPlainPatchExpectsThem) {
    ProgramRecord record = filledRecord(0x41);
    loadDefaultPatch(record);
    struct Expect {
        ParameterId id;
        float value;
        const char* what;
    };
    const Expect expected[] = {
        {5, 1.0f, "VCA 1 sustain"},          {13, 1.0f, "VCA 2 sustain"},
        {19, 1.0f, "AUX 1 sustain"},         {39, 1.0f, "AUX 6 sustain"},
        {3, 0.2f, "VCA 1 release"},          {38, 0.2f, "AUX 6 release"},
        {6, 0.3f, "VCA 1 volume"},           {14, 0.3f, "VCA 2 volume"},
        {7, 0.5f, "VCA 1 AM amount"},        {40, 0.7f, "filter 1 cutoff"},
        {54, 0.7f, "filter 3 cutoff"},       {342, 0.8f, "master volume"},
        {224, 0.1f, "LFO 1 rate"},           {230, 0.1f, "LFO 2 rate"},
        {236, 0.001f, "sequencer LFO rate"}, {385, 1.0f, "LFO 1 tempo sync"},
        {386, 1.0f, "LFO 2 tempo sync"},     {388, 1.0f, "sequencer tempo sync"},
        {243, 0.5f, "pitch bend centred"},   {244, 0.0f, "modulation wheel"},
        {498, 0.51f, "oscillator 1 range"},  {522, 0.51f, "oscillator 9 range"},
        {0, 0.0f, "VCA 1 attack"},           {190, 0.0f, "mixer gain 1"},
    };
    // The comparison is exact, so a default must be the same float as the literal here, not just
    // close to it.
    for (const Expect& e : expected) EXPECT_EQ(record.value(e.id), e.value) << e.what;
}

TEST(DefaultPatch, AsksTheCallerToEmptyEachRackSlotFirst) {
    ProgramRecord record = filledRecord(0);
    std::vector<std::pair<ParameterId, float>> calls;
    // The zeroed record has an empty name; if the defaults were written before the callbacks, the
    // name would already read "defaut".
    loadDefaultPatch(record, [&](ParameterId id, float v) {
        // The record still holds the old values while the slots are emptied.
        EXPECT_EQ(std::string(record.programName), "");
        calls.emplace_back(id, v);
    });
    // Four slots from 412 and eight from 416 make 12. A wrong count ends the test before the loop
    // compares ids.
    ASSERT_EQ(calls.size(), 12u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].first, ParameterId(412 + i));
        EXPECT_EQ(calls[i].second, -1.0f);
    }
}

}  // namespace
}  // namespace ostinar
