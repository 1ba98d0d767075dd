// Cable parameters: plugging and unplugging through the router, the jack names,
// the scans and the automatic patch of the modulation wheel into oscillator FM.

#include "apply_fixture.h"

#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "plugin/params/default_patch.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::testing {
namespace {

using Kind = RecordingCommandSink::Kind;

// This pair must match the row {660, 132} in CableIdsMapToDistinctInputJacks: the tests set the id
// but check the connection by jack number.
constexpr ParameterId kVca1Input = 660;  // cable of input jack 132
constexpr int32_t kVca1InputJack = 132;

// The value is cut toward zero, so 5.9 plugs output 5. A later 5.0 names the same jack and so
// sends neither an unplug nor a connect.
TEST_F(ApplyTest, CableValueIsTruncatedAndARepeatLeavesTheCableAlone) {
    applier.setParameter(kVca1Input, 5.9f);
    // Unplug comes before Connect even on this first plug, when the test has connected nothing
    // yet.
    ASSERT_EQ(engine.events().size(), 2u);
    EXPECT_EQ(engine.events()[0].kind, Kind::Unplug);
    EXPECT_EQ(engine.events()[1].kind, Kind::Connect);
    EXPECT_EQ(engine.events()[1].out, 5);
    EXPECT_EQ(engine.events()[1].in, kVca1InputJack);
    EXPECT_EQ(applier.getInputConnection(kVca1InputJack), 5);

    engine.clear();
    applier.setParameter(kVca1Input, 5.0f);
    EXPECT_TRUE(engine.events().empty());
    EXPECT_FLOAT_EQ(record.value(kVca1Input), 5.0f);

    applier.setParameter(kVca1Input, 7.0f);  // another output: unplug, then plug
    ASSERT_EQ(engine.events().size(), 2u);
    EXPECT_EQ(engine.events()[0].kind, Kind::Unplug);
    EXPECT_EQ(engine.events()[1].out, 7);
}

TEST_F(ApplyTest, AnyValueThatIsNoOutputJackUnplugs) {
    struct Case {
        float value;
        float stored;
    };
    // Output jacks run from 0 to 158, so 159 is the first value past the end. Infinity and NaN
    // matter because converting them to int32_t is undefined in C++: they have to be sorted out
    // while the value is still a float.
    const Case cases[] = {{-1.0f, -1.0f},
                          {-2.0f, -1.0f},
                          {-1.0e9f, -1.0f},
                          {159.0f, -1.0f},
                          {1.0e9f, -1.0f},
                          {std::numeric_limits<float>::infinity(), -1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), -1.0f}};
    for (const Case& c : cases) {
        // Plugging output 3 first gives each case a cable to remove. Without it the input would
        // still be empty from the case before, and the single Unplug would not show what this
        // value does.
        applier.setParameter(kVca1Input, 3.0f);
        engine.clear();
        host.notified.clear();
        applier.setParameter(kVca1Input, c.value);
        ASSERT_EQ(engine.events().size(), 1u) << c.value;
        EXPECT_EQ(engine.events()[0].kind, Kind::Unplug);
        EXPECT_EQ(applier.getInputConnection(kVca1InputJack), -1);
        EXPECT_FLOAT_EQ(record.value(kVca1Input), c.stored) << c.value;
        // The editor is told -1 rather than the value received, so its display agrees with the
        // record.
        EXPECT_FLOAT_EQ(host.notified.back().second, c.stored) << c.value;
    }
    applier.setParameter(kVca1Input, 158.0f);  // the last output jack is a jack
    EXPECT_EQ(applier.getInputConnection(kVca1InputJack), 158);
}

TEST_F(ApplyTest, CableIdsMapToDistinctInputJacks) {
    struct Case {
        ParameterId id;
        int32_t input;
    };
    // The rows follow no single offset: 573 gives 83 but 574 gives 80, so a jack cannot be found
    // by adding a constant to the id.
    const Case cases[] = {{573, 83},  {574, 80},  {577, 84},  {588, 0},   {659, 71},  {660, 132}, {695, 131},
                          {699, 136}, {711, 145}, {712, 149}, {713, 148}, {719, 158}, {725, 161}, {753, 168},
                          {754, 154}, {757, 157}, {770, 177}, {771, 179}, {772, 178}, {797, 204}};
    for (const Case& c : cases) EXPECT_EQ(ParameterApplier::cableParameterToInputJack(c.id), c.input) << c.id;
    std::set<int32_t> inputs;
    // The range starts below zero and ends past the last stored id, 798, so the mapping must also
    // refuse ids that are no parameter.
    for (ParameterId id = -10; id < 1100; ++id) {
        const int32_t in = ParameterApplier::cableParameterToInputJack(id);
        EXPECT_EQ(in >= 0, isCableParameter(id)) << id;
        if (in >= 0) inputs.insert(in);
    }
    // Two ids sharing a jack would leave the set smaller than the cable count.
    EXPECT_EQ(inputs.size(), static_cast<size_t>(kCableParameterCount));
    for (int32_t in = 95; in <= 99; ++in) EXPECT_EQ(inputs.count(in), 0u);  // the fourth filter has none
}

TEST_F(ApplyTest, OutputJackNamesRoundTripWithTheOldGateName) {
    char name[kOutputJackNameBufferSize];
    // 48 lies inside the jack range but has no name, so it reads "None" like the numbers outside.
    for (int32_t out : {-1, 48, 159, 500}) {
        ParameterApplier::outputJackName(name, out);
        EXPECT_STREQ(name, "None") << out;
    }
    for (int32_t out = 0; out < 159; ++out) {
        // "None" reads back as -1, so jack 48 cannot make the round trip.
        if (out == 48) continue;
        ParameterApplier::outputJackName(name, out);
        EXPECT_EQ(ParameterApplier::outputJackFromName(name), out) << name;
    }
    ParameterApplier::outputJackName(name, 77);
    EXPECT_STREQ(name, "OUT_TRIGG_CLAVIER");
    // The old name is still understood when read, although jack 77 is now written under the name
    // above.
    EXPECT_EQ(ParameterApplier::outputJackFromName("OUT_TRIGG_ON_CLAVIER"), 77);
    EXPECT_EQ(ParameterApplier::outputJackFromName("None"), -1);
    EXPECT_EQ(ParameterApplier::outputJackFromName("out_osc1_saw"), -1);
    EXPECT_EQ(ParameterApplier::outputJackFromName(nullptr), -1);
}

// ---- Scans and the automatic patch ----

class AutoConnectTest : public ApplyTest {
protected:
    // Fills the record without applying it, so the engine has no events yet. The scans still see
    // the patch because they read the record.
    AutoConnectTest() { loadDefaultPatch(record); }
    // Channels k and k + 1 unchained, so channel k is free for the patch (channel 0 has no link
    // from a channel before it).
    void unchain(int k) {
        // LINK_SUPERMIXE counts channels from 1: for k = 3 the two ids are links 4 and 5, on
        // either side of channel 3. A value of 1.0 opens a link.
        if (k > 0) record.setValue(param::LINK_SUPERMIXE(k + 1), 1.0f);
        record.setValue(param::LINK_SUPERMIXE(k + 2), 1.0f);
    }
};

TEST_F(AutoConnectTest, DefaultPatchChainsEveryMixerChannelSoNoneIsFree) {
    // 11 is the answer when no channel is free; autoConnect then returns 2 and changes nothing.
    EXPECT_EQ(applier.findFreeMixerChannel(), 11);
    EXPECT_EQ(applier.autoConnect(), 2);
    EXPECT_TRUE(engine.events().empty());
    EXPECT_TRUE(host.notified.empty());
}

TEST_F(AutoConnectTest, FreeChannelNeedsBothNeighbourLinksOpenAndAnUnusedOutput) {
    unchain(3);
    EXPECT_EQ(applier.findFreeMixerChannel(), 3);
    // Channel k leaves on output jack 57 + k, so 60 belongs to channel 3. Storing the value is
    // enough, with no cable in the engine.
    record.setValue(600, 60.0f);  // mixer output 4 (channel 3) feeds a cable
    EXPECT_EQ(applier.findFreeMixerChannel(), 11);
    unchain(0);
    EXPECT_EQ(applier.findFreeMixerChannel(), 0);
}

TEST_F(AutoConnectTest, PatchesTheWheelThroughAFreeChannelIntoThreeOscillators) {
    unchain(2);
    EXPECT_FALSE(applier.isLfo2Patched());
    ASSERT_EQ(applier.autoConnect(), 1);
    const int k = 2, channel = k + 1;
    EXPECT_FLOAT_EQ(record.value(param::IN_AM_SUPERMIXE(channel)), 83.0f);
    EXPECT_FLOAT_EQ(record.value(param::GAIN_AM_SUPERMIXE(channel)), 1.0f);
    EXPECT_FLOAT_EQ(record.value(param::INPUT_SUPERMIXE(channel)), 99.0f);
    for (int osc = 0; osc < 3; ++osc) {
        // Channel 2 leaves on jack 59, and 8 * osc gives the FM 1 input jacks 0, 8 and 16.
        EXPECT_FLOAT_EQ(record.value(param::IN_FM1_OSC(osc + 1)), 57.0f + k) << osc;
        EXPECT_EQ(engine.getInputConnection(8 * osc), 57 + k);
        EXPECT_FLOAT_EQ(record.value(param::AMOUNT_FM1_OSC(osc + 1)), 0.5456249713897705f);
    }
    EXPECT_FLOAT_EQ(record.value(param::GAIN_SUPERMIXE(channel)), 0.0f);
    EXPECT_FLOAT_EQ(record.value(param::CLIP_SUPERMIXE(channel)), 1.0f);
    EXPECT_FLOAT_EQ(record.value(param::LINK_SUPERMIXE(channel + 1)), 1.0f);
    EXPECT_FLOAT_EQ(record.value(param::INV_SUPERMIXE(channel)), 1.0f);
    EXPECT_FLOAT_EQ(record.value(param::RATE_LFO(2)), 0.4389302134513855f);
    EXPECT_FLOAT_EQ(record.value(param::SYNC_TEMPO_LFO(2)), 0.5f);
    EXPECT_EQ(engine.getInputConnection(116 + k), 83);
    EXPECT_EQ(engine.getInputConnection(100 + k), 99);
    // Every change went through the frame: the editor heard each id in order.
    using namespace param;
    // The list also covers the delay and fade of LFO 2, whose values are not checked above.
    const ParameterId order[] = {
        IN_AM_SUPERMIXE(3), GAIN_AM_SUPERMIXE(3), INPUT_SUPERMIXE(3), IN_FM1_OSC(1),     AMOUNT_FM1_OSC(1),
        IN_FM1_OSC(2),      AMOUNT_FM1_OSC(2),    IN_FM1_OSC(3),      AMOUNT_FM1_OSC(3), GAIN_SUPERMIXE(3),
        CLIP_SUPERMIXE(3),  LINK_SUPERMIXE(4),    INV_SUPERMIXE(3),   RATE_LFO(2),       SYNC_TEMPO_LFO(2),
        DELAI_LFO(2),       FADE_LFO(2)};
    ASSERT_EQ(host.notified.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(host.notified[i].first, order[i]) << i;

    EXPECT_EQ(applier.autoConnect(), 3);  // the wheel is patched now
}

TEST_F(AutoConnectTest, LinkedPatchWithLfo2InUseKeepsTheLfoAndSkipsAFullOscillator) {
    unchain(0);
    record.setValue(232, 0.7f);                          // LFO 2 delay
    applier.setParameter(param::INPUT_FM_LFO1, 101.0f);  // an LFO 2 output already in use
    for (ParameterId id = 596; id <= 600; ++id) applier.setParameter(id, 10.0f);  // oscillator 2 FM full
    // With FM 1 taken, the patch has to move on to FM 2 of this oscillator. Channel 0 is the free
    // one, so the cable value is 57.
    applier.setParameter(param::IN_FM1_OSC1, 20.0f);                              // oscillator 1 FM 1 taken
    host.notified.clear();
    ASSERT_EQ(applier.autoConnect(), 1);
    EXPECT_FLOAT_EQ(record.value(param::IN_FM1_OSC1), 20.0f);
    EXPECT_FLOAT_EQ(record.value(param::IN_FM2_OSC1), 57.0f);  // first free FM input of oscillator 1
    for (ParameterId id = 596; id <= 600; ++id) EXPECT_FLOAT_EQ(record.value(id), 10.0f);
    EXPECT_FLOAT_EQ(record.value(param::AMOUNT_FM1_OSC2), 0.5f);  // oscillator 2's amount untouched
    EXPECT_FLOAT_EQ(record.value(param::IN_FM1_OSC3), 57.0f);
    EXPECT_FLOAT_EQ(record.value(param::DELAI_LFO2), 0.7f);  // LFO 2 kept as it was
    EXPECT_FLOAT_EQ(record.value(param::RATE_LFO2), 0.1f);
    EXPECT_TRUE(applier.isOutputPatched(83.0f));
}

TEST_F(AutoConnectTest, WheelAlreadyPatchedChangesNothing) {
    unchain(0);
    // The wheel counts as patched wherever its output 83 goes, here a sample input. Channel 0 is
    // open, so the result 3 cannot come from a lack of channels.
    applier.setParameter(param::INPUT_SAMPLE1, 83.0f);
    engine.clear();
    host.notified.clear();
    EXPECT_EQ(applier.autoConnect(), 3);
    EXPECT_TRUE(engine.events().empty());
    EXPECT_TRUE(host.notified.empty());
}

}  // namespace
}  // namespace ostinar::testing
