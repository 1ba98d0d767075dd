#include "plugin/params/internal_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "engine/jack_names.h"
#include "plugin/params/parameter_table.h"

namespace ostinar {
namespace {

// A patch as the engine would report it: only the listed cables are plugged.
class FixedConnections final : public CableConnections {
public:
    explicit FixedConnections(std::map<ParameterId, int32_t> plugged) : plugged_(std::move(plugged)) {}
    int32_t connectedOutput(ParameterId id) const override {
        const auto it = plugged_.find(id);
        return it == plugged_.end() ? -1 : it->second;
    }

private:
    std::map<ParameterId, int32_t> plugged_;
};

class InternalNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&record, 0, sizeof record);
        for (ParameterId id = 0; id < kStoredParameterCount; ++id)
            record.setValue(id, 0.001f * float(id + 1));
    }
    ProgramRecord record;
    FixedConnections none{{}};
};

TEST_F(InternalNamesTest, ForwardLookUpOfFirstIdGivesNameValueAndNone) {
    char name[kInternalNameBufferSize] = "x";
    char text[kInternalNameBufferSize] = "x";
    float value = -5.0f;
    EXPECT_EQ(getParameterInternalName(record, none, name, sizeof name, &value, 0, text, sizeof text), 0);
    EXPECT_STREQ(name, "TEMPS_ATTAQUE_VCA1");
    EXPECT_EQ(value, record.value(0));
    EXPECT_STREQ(text, "None");
}

TEST_F(InternalNamesTest, IdsWithoutALineGiveAnEmptyName) {
    for (ParameterId id : {243, 244, 356, 456, 460, 464, 799, -1, 1028}) {
        char name[kInternalNameBufferSize] = "x";
        char text[kInternalNameBufferSize] = "x";
        float value = -5.0f;
        EXPECT_EQ(getParameterInternalName(record, none, name, sizeof name, &value, id, text, sizeof text),
                  0);
        EXPECT_STREQ(name, "") << id;
        EXPECT_STREQ(text, "None") << id;
        EXPECT_EQ(value, -5.0f) << id << ": no value for an id without a name";
    }
    for (ParameterId id : {696, 697, 698}) {
        const InternalNameEntry entry = internalNameEntry(record, id, none);
        EXPECT_TRUE(entry.name.empty()) << id;
        EXPECT_TRUE(entry.hasValue) << id;
        EXPECT_EQ(entry.value, record.value(id)) << id;
    }
}

TEST_F(InternalNamesTest, ChorusDryAndWetCarryEachOthersValues) {
    const InternalNameEntry dry = internalNameEntry(record, kChorusDry, none);
    const InternalNameEntry wet = internalNameEntry(record, kChorusWet, none);
    EXPECT_EQ(dry.name, "CHORUS_DRY");
    EXPECT_EQ(dry.value, record.value(kChorusWet));
    EXPECT_EQ(wet.name, "CHORUS_WET");
    EXPECT_EQ(wet.value, record.value(kChorusDry));
    ASSERT_NE(record.value(kChorusDry), record.value(kChorusWet));
}

TEST_F(InternalNamesTest, SequencerButtonsAlwaysReadZero) {
    for (ParameterId id : {358, 359, 368, 369, 370, 371, 378}) {
        const InternalNameEntry entry = internalNameEntry(record, id, none);
        EXPECT_FALSE(entry.name.empty());
        EXPECT_NE(record.value(id), 0.0f);
        EXPECT_EQ(entry.value, 0.0f) << entry.name;
    }
    EXPECT_EQ(internalNameEntry(record, 358, none).name, "ON_LFO_SEQUENCEUR");
}

TEST_F(InternalNamesTest, CableTextNamesTheOutputThePatchReportsNotTheStoredValue) {
    record.setValue(573, 5.0f);                  // the record says OUT_OSC2_SAW ...
    const FixedConnections osc1Saw{{{573, 0}}};  // ... the engine has OUT_OSC1_SAW plugged
    char name[kInternalNameBufferSize];
    char text[kInternalNameBufferSize];
    float value = -5.0f;
    EXPECT_EQ(getParameterInternalName(record, osc1Saw, name, sizeof name, &value, 573, text, sizeof text),
              1);
    EXPECT_STREQ(name, "IN_RM1_FILTRE1");
    EXPECT_STREQ(text, "OUT_OSC1_SAW");
    EXPECT_EQ(value, -5.0f);
    EXPECT_EQ(getParameterInternalName(record, none, name, sizeof name, &value, 573, text, sizeof text), 1);
    EXPECT_STREQ(text, "None");
    // Without an engine the stored value answers.
    EXPECT_STREQ(internalNameEntry(record, 573, RecordCableConnections(record)).valueText, "OUT_OSC2_SAW");
}

TEST_F(InternalNamesTest, OutputJackTextIsNoneForEveryNumberWithoutAName) {
    for (int32_t out : {-2, -1, 48, 159, 500, INT32_MIN}) EXPECT_STREQ(outputJackText(out), "None") << out;
    for (int32_t out = 0; out < kOutputJackCount; ++out) {
        if (out == 48) continue;
        const std::string name = outputJackText(out);
        EXPECT_LE(name.size(), 23u);
        EXPECT_EQ(outputJackFromName(name), out) << name;
    }
}

TEST_F(InternalNamesTest, BuffersAreCutAndTerminated) {
    char name[8];
    char text[5];
    float value = 0.0f;
    getParameterInternalName(record, FixedConnections{{{573, 0}}}, name, sizeof name, &value, 573, text,
                             sizeof text);
    EXPECT_STREQ(name, "IN_RM1_");
    EXPECT_STREQ(text, "OUT_");
}

struct ReverseCase {
    const char* name;
    ParameterId id;
    bool cable;
};

TEST(InternalNameReverseLookUp, KnowsCablesSelectorsAndNothingElse) {
    const ReverseCase cases[] = {
        {"TEMPS_ATTAQUE_VCA1", 0, false},
        {"IN_RM1_FILTRE1", 573, true},
        {"FICHIER_MENU", 696, false},
        {"BANQUE_MENU", 697, false},
        {"INSTRUMENT_MENU", 698, false},
        {"CHOIX_NBR_POLYPHONIE", 798, false},
        {"INPUT_TRIG_SET8_SEQUENCEUR", 753, true},
        {"LINK2_SUPERMIXE", -1, false},
        {"", -1, false},
        {"temps_attaque_vca1", -1, false},
        {"TEMPS_ATTAQUE_VCA1 ", -1, false},
        {"OUT_OSC1_SAW", -1, false},
    };
    for (const ReverseCase& c : cases) {
        ParameterId id = 12345;
        const int result = lookUpInternalName(c.name, id);
        EXPECT_EQ(id, c.id) << c.name;
        EXPECT_EQ(result >= 0, c.cable) << c.name;
        if (!c.cable) {
            EXPECT_EQ(result, -1) << c.name;
        }
    }
}

TEST(InternalNameReverseLookUp, EveryWrittenNameReadsBackToItsOwnIdExceptTheMixerRows) {
    const ProgramRecord record{};
    const RecordCableConnections cables(record);
    std::set<std::string> known;
    int cableNames = 0;
    for (ParameterId id = 0; id < kStoredParameterCount; ++id) {
        const InternalNameEntry entry = internalNameEntry(record, id, cables);
        if (entry.name.empty()) continue;
        ParameterId back = -1;
        const int result = lookUpInternalName(entry.name, back);
        if (id >= 526 && id <= 572) {
            EXPECT_EQ(back, -1) << entry.name;
            continue;
        }
        known.insert(std::string(entry.name));
        EXPECT_EQ(back, id) << entry.name;
        EXPECT_EQ(result >= 0, entry.isCable) << entry.name;
        cableNames += entry.isCable;
    }
    EXPECT_EQ(cableNames, kCableParameterCount);
    EXPECT_EQ(known.size() + 3, size_t(kNameLookupCount));  // plus the three selector names
}

}  // namespace
}  // namespace ostinar
