// The preset record: attributes from their lines, parameters within their
// bounds, and list access that never reads past a list.

#include "presets/preset.h"

#include <gtest/gtest.h>

#include <string>

namespace ostinar {
namespace {

TEST(PresetTest, AttributeLinesSplitAtTheFirstEqualsAndTheFirstOfANameWins) {
    Preset preset;
    EXPECT_EQ(preset.addAttributeLine("a=b=c"), 0);
    EXPECT_EQ(preset.addAttributeLine("a=x"), 0);
    EXPECT_EQ(preset.addAttributeLine("=empty_name"), 0);
    EXPECT_EQ(preset.addAttributeLine("empty_value="), 0);
    EXPECT_EQ(preset.addAttributeLine("abc"), -1);
    EXPECT_EQ(preset.addAttributeLine(""), -1);
    ASSERT_EQ(preset.attributeCount(), 3);
    EXPECT_EQ(preset.attributeAt(0)->name(), "a");
    EXPECT_EQ(preset.attributeAt(0)->value(), "b=c");
    EXPECT_EQ(preset.attributeAt(1)->name(), "");
    EXPECT_EQ(preset.attributeAt(1)->value(), "empty_name");
    EXPECT_EQ(preset.attributeAt(2)->value(), "");
    EXPECT_TRUE(preset.hasAttribute("empty_value"));
    EXPECT_FALSE(preset.hasAttribute("abc"));
    EXPECT_FALSE(preset.hasAttribute(nullptr));
}

TEST(PresetTest, AttributeNamesAreComparedByteForByte) {
    Preset preset;
    ASSERT_EQ(preset.addAttributeLine(std::string("a\0b=1", 5)), 0);
    ASSERT_EQ(preset.addAttributeLine("a=2"), 0);
    EXPECT_EQ(preset.attributeCount(), 2) << "a zero byte is part of the name";
}

TEST(PresetTest, AttributeTextsAreCutAt127Bytes) {
    Preset preset;
    const std::string longName(200, 'n');
    const std::string longValue(300, 'v');
    ASSERT_EQ(preset.addAttributeLine(longName + "=" + longValue), 0);
    EXPECT_EQ(preset.attributeAt(0)->name(), std::string(127, 'n'));
    EXPECT_EQ(preset.attributeAt(0)->value(), std::string(127, 'v'));
    EXPECT_EQ(preset.addAttributeLine(longName + "=other"), 0);
    EXPECT_EQ(preset.attributeCount(), 1) << "the cut name is the same name";
}

TEST(PresetTest, ListAccessOutsideTheListGivesNull) {
    Preset preset;
    EXPECT_EQ(preset.parameterAt(0), nullptr);
    EXPECT_EQ(preset.attributeAt(0), nullptr);
    PresetParameter parameter;
    parameter.setName("VOLUME_VCA1");
    parameter.setValue("5.000000e-001");
    preset.addParameter(parameter);
    preset.addAttributeLine("a=b");
    for (int outside : {-1, 1, 1000}) {
        EXPECT_EQ(preset.parameterAt(outside), nullptr) << outside;
        EXPECT_EQ(preset.attributeAt(outside), nullptr) << outside;
    }
    ASSERT_NE(preset.parameterAt(0), nullptr);
    EXPECT_EQ(preset.parameterAt(0)->value(), "5.000000e-001");
}

TEST(PresetTest, ParameterTextsOf256BytesOrMoreAreRefusedAndChangeNothing) {
    PresetParameter parameter;
    ASSERT_EQ(parameter.setName(std::string(255, 'a').c_str()), 0);
    EXPECT_EQ(parameter.setName(std::string(256, 'b').c_str()), -1);
    EXPECT_EQ(parameter.setName(nullptr), -1);
    EXPECT_EQ(parameter.name(), std::string(255, 'a'));
    EXPECT_EQ(parameter.setValue(std::string(1000, 'c').c_str()), -1);
    EXPECT_EQ(parameter.value(), "");
}

TEST(PresetTest, NewPresetHasNoPlaceYet) {
    Preset preset;
    EXPECT_EQ(preset.name(), "Preset?");
    EXPECT_EQ(preset.index(), -1);
    EXPECT_EQ(preset.originBank(), -1);
    EXPECT_EQ(preset.originSubBank(), -1);
    EXPECT_EQ(preset.originPreset(), -1);
}

}  // namespace
}  // namespace ostinar
