// Plugshell's description as an AAX host records it, and what it still
// gives the collection when the host withholds a descriptor.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/plugshell/plugshell_test_support.h"

namespace ostinar::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Each test has the loaded library describe itself to a FakeCollection, whose fakes record the
// calls they receive as text, in order. The checks walk down from the collection to the effect
// descriptor, the component descriptor and the property map. The first test pins the whole record
// when the host grants everything; the second withholds one object at a time, or refuses the
// effect, and compares the result and the closing calls.
class DescriptionTest : public PlugshellTest {};

TEST_F(DescriptionTest, DescribesOneInstrumentWithItsFieldsStemsAndProperties) {
    FakeCollection collection;
    ASSERT_TRUE(host().loaded()) << host().loadError();
    EXPECT_EQ(host().describe(collection), AAX_SUCCESS);  // no log.conf anywhere

    // ElementsAre checks order as well as content: the effect is added before the collection gets
    // its manufacturer and package names.
    EXPECT_THAT(collection.log.calls,
                ElementsAre("NewDescriptor", "AddEffect com.corvane.aax.Ostinar",
                            "SetManufacturerName Corvane", "AddPackageName Ostinar", "SetPackageVersion 1"));
    // An assertion rather than an expectation, because the next line indexes the list and must not
    // run on an empty one.
    ASSERT_EQ(collection.descriptors.size(), 1u);
    const FakeEffectDescriptor& effect = *collection.descriptors[0];
    EXPECT_THAT(effect.log.calls, ElementsAre("NewComponentDescriptor", "AddName Ostinar", "AddCategory 2048",
                                              "AddComponent own", "AddProcPtr 0", "AddProcPtr 1"));

    ASSERT_EQ(effect.components.size(), 1u);
    const FakeComponentDescriptor& component = *effect.components[0];
    std::vector<std::string> expected = {
        "AddAudioIn 5",
        "AddAudioOut 6",
        "AddAudioBufferLength 7",
        "AddMIDINode 2 1 Ostinar 65535",
        "AddMIDINode 3 2 Ostinar 65535",
        "AddMIDINode 4 3 Ostinar 65535",
        "AddSampleRate 1",
        "AddDataInPort 0 4 2",
        "AddPrivateData 8 8 0",
    };
    // OutputStem_0 to OutputStem_15 bring the list to 25 entries. The two entries pushed after the
    // loop have to come last, since the comparison is ordered: the property map is requested
    // before the process is registered.
    for (int stem = 0; stem < 16; ++stem)
        expected.push_back("AddAuxOutputStem 0 2 OutputStem_" + std::to_string(stem));
    expected.push_back("NewPropertyMap");
    expected.push_back("AddProcessProc_Native own-map alone");
    EXPECT_THAT(component.log.calls, ElementsAreArray(expected));
    EXPECT_NE(component.process, nullptr);

    ASSERT_EQ(component.propertyMaps.size(), 1u);
    const std::vector<std::pair<AAX_EProperty, AAX_CPropertyValue>> properties = {
        {AAX_EProperty(11), AAX_CPropertyValue(0x436f7275)},  // 'Coru'
        {AAX_EProperty(12), AAX_CPropertyValue(0x4b3449)},    // 'K4I'
        {AAX_EProperty(60), 1},
        {AAX_EProperty(151), 0},
        {AAX_EProperty(51), AAX_eStemFormat_Stereo},
        {AAX_EProperty(52), AAX_eStemFormat_Stereo},
        {AAX_EProperty(13), AAX_CPropertyValue(0x4b3449)},
        {AAX_EProperty(58), 0x7FFFFFFF},
    };
    // Compares the pairs as a sequence, so an extra property or a changed order fails just as a
    // wrong value does.
    EXPECT_EQ(component.propertyMaps[0]->properties, properties);
}

TEST_F(DescriptionTest, WithheldObjectsAreReportedAndTheCollectionStillGetsItsNames) {
    struct Case {
        const char* what;
        bool descriptor;
        bool component;
        bool propertyMap;
        // The answer the fake collection gives to AddEffect; expected is what describe() must
        // return in the end.
        AAX_Result addEffect;
        AAX_Result expected;
        // Whether AddEffect is called at all, not whether it succeeds: in the refused case the
        // call is logged and -12345 comes back.
        bool effectAdded;
    };
    // Without either descriptor the effect is never added and the result is -20004. Without a
    // property map the effect is still added and the result is success.
    const Case cases[] = {
        {"no effect descriptor", false, true, true, AAX_SUCCESS, -20004, false},
        {"no component descriptor", true, false, true, AAX_SUCCESS, -20004, false},
        {"no property map", true, true, false, AAX_SUCCESS, AAX_SUCCESS, true},
        {"the effect refused", true, true, true, -12345, -12345, true},
    };
    ASSERT_TRUE(host().loaded()) << host().loadError();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCollection collection;
        collection.giveDescriptor = c.descriptor;
        collection.giveComponent = c.component;
        collection.givePropertyMap = c.propertyMap;
        collection.addEffectResult = c.addEffect;
        const AAX_Result result = host().describe(collection);
        if (!c.propertyMap) {
            const FakeComponentDescriptor& component = *collection.descriptors.at(0)->components.at(0);
            EXPECT_TRUE(component.propertyMaps.empty());
            // With NewPropertyMap as the last call, no AddProcessProc_Native followed the request
            // that came back empty.
            EXPECT_EQ(component.log.calls.back(), "NewPropertyMap");
            EXPECT_EQ(component.process, nullptr);
        }
        EXPECT_EQ(result, c.expected);
        const std::vector<std::string>& calls = collection.log.calls;
        // Keeps calls.end() - 3 below from reaching before the start of a short list.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_THAT(
            std::vector<std::string>(calls.end() - 3, calls.end()),
            ElementsAre("SetManufacturerName Corvane", "AddPackageName Ostinar", "SetPackageVersion 1"));
        const bool added =
            std::find(calls.begin(), calls.end(), "AddEffect com.corvane.aax.Ostinar") != calls.end();
        EXPECT_EQ(added, c.effectAdded);
    }
}

}  // namespace
}  // namespace ostinar::test
