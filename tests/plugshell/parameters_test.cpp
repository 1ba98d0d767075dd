// Parameters both ways between the AAX host and the hosted plug-in: the
// host's changes reach the plug-in once, the plug-in's own changes come
// back through the host once and stop there, and nothing that is not a
// hosted parameter's id ever reaches it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "tests/plugshell/plugshell_test_support.h"

namespace ostinar::test {
namespace {

class FixtureParametersTest : public PlugshellTest {
protected:
    FixtureParametersTest() : fixture_(OWN_FIXTURE_SO) {
        tree_.placeOstinar(OWN_FIXTURE_SO);
        std::memset(static_cast<void*>(&probe()), 0, sizeof(FixtureProbe));
    }
    FixtureProbe& probe() { return fixture_.probe(); }
    int setParameterCalls() const {
        int total = 0;
        for (int calls : fixture_.probe().setParameterCalls) total += calls;
        return total;
    }

    FixtureHandle fixture_;
};

TEST_F(FixtureParametersTest, PublishesTheBypassAndEachHostedParameterWithItsValueAsDefault) {
    FakeAaxInstance& instance = tree_.newInstance();
    const std::vector<HostParameter> parameters = instance.parameters();
    ASSERT_EQ(parameters.size(), std::size_t(1 + kFixtureParams));
    const HostParameter& bypass = parameters[0];
    EXPECT_EQ(bypass.id, "MasterBypassID");
    EXPECT_EQ(bypass.name, "Master Bypass");
    EXPECT_EQ(bypass.defaultValue, 0.0);
    EXPECT_EQ(bypass.steps, 2);
    EXPECT_EQ(bypass.type, AAX_EParameterType::Discrete);
    EXPECT_TRUE(bypass.automatable);
    std::string text;
    instance.effect().GetParameterValueString("MasterBypassID", 0.0, &text);
    EXPECT_EQ(text, "bypass");
    instance.effect().GetParameterValueString("MasterBypassID", 1.0, &text);
    EXPECT_EQ(text, "on");

    for (int i = 0; i < kFixtureParams; ++i) {
        const HostParameter& parameter = parameters[std::size_t(i + 1)];
        EXPECT_EQ(parameter.id, std::to_string(i));
        // The fixture starts parameter i at i / 16.
        EXPECT_DOUBLE_EQ(parameter.defaultValue, double(float(i) / kFixtureParams));
        EXPECT_EQ(parameter.steps, 50);
        EXPECT_EQ(parameter.type, AAX_EParameterType::Continuous);
        EXPECT_TRUE(parameter.automatable);
    }
    // A name that fills its whole buffer without a terminating zero is read
    // to its 255th byte and no further.
    EXPECT_EQ(parameters[kFixtureUnterminatedNameParam + 1].name, std::string(255, 'N'));
    EXPECT_EQ(parameters[1].name, "Fixture 0");
}

TEST_F(FixtureParametersTest, OnlyAWholeDecimalIdBelowTheCountIsForwardedAndOnlyWhenTheValueChanges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* id;
        double value;
        int forwardedTo;  // -1: not forwarded
        float reaching;
        AAX_Result result;
        double hostValue;  // what the host holds afterwards (-1: no such parameter)
    };
    const Case cases[] = {
        {"3", 0.5, 3, 0.5f, AAX_SUCCESS, 0.5},
        {"15", 1.0, 15, 1.0f, AAX_SUCCESS, 1.0},
        {"0", 0.0, -1, 0.0f, AAX_SUCCESS, 0.0},     // parameter 0 already holds 0
        {"4", 0.25, -1, 0.25f, AAX_SUCCESS, 0.25},  // parameter 4 already holds 4/16
        {"5", 1.5, 5, 1.0f, AAX_SUCCESS, 1.0},      // held within 0..1
        {"6", -0.5, 6, 0.0f, AAX_SUCCESS, 0.0},
        {"7", nan, -1, 0.4375f, AAX_SUCCESS, 0.4375},
        {"16", 0.5, -1, 0.0f, AAX_ERROR_INVALID_PARAMETER_ID, -1.0},   // the count itself
        {"814", 0.5, -1, 0.0f, AAX_ERROR_INVALID_PARAMETER_ID, -1.0},  // a command id, no parameter
        {"abc", 0.5, -1, 0.0f, AAX_ERROR_INVALID_PARAMETER_ID, -1.0},
        {"03", 0.5, -1, 0.0f, AAX_ERROR_INVALID_PARAMETER_ID, -1.0},
        {"+3", 0.5, -1, 0.0f, AAX_ERROR_INVALID_PARAMETER_ID, -1.0},
        {"3x", 0.5, -1, 0.0f, AAX_ERROR_INVALID_PARAMETER_ID, -1.0},
        {"", 0.5, -1, 0.0f, AAX_ERROR_INVALID_PARAMETER_ID, -1.0},
        {"99999999999", 0.5, -1, 0.0f, AAX_ERROR_INVALID_PARAMETER_ID, -1.0},
        {"MasterBypassID", 1.0, -1, 0.0f, AAX_SUCCESS, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        InstallTree tree(temp_ / ("case-" + std::string(c.id)));
        tree.placeOstinar(OWN_FIXTURE_SO);
        FakeAaxInstance& instance = tree.newInstance();
        const FixtureProbe before = probe();
        EXPECT_EQ(instance.automate(c.id, c.value), c.result);
        const FixtureProbe& after = probe();
        for (int i = 0; i < kFixtureParams; ++i) {
            const int calls = after.setParameterCalls[i] - before.setParameterCalls[i];
            EXPECT_EQ(calls, i == c.forwardedTo ? 1 : 0) << "parameter " << i;
        }
        if (c.forwardedTo >= 0) {
            EXPECT_EQ(after.values[c.forwardedTo], c.reaching);
        }
        EXPECT_EQ(instance.value(c.id), c.hostValue);
        EXPECT_EQ(instance.deliverRequests(), 0);
    }
}

TEST_F(FixtureParametersTest, ThePluginsOwnChangeComesBackOnceAndIsNotReturnedToIt) {
    FakeAaxInstance& instance = tree_.newInstance();
    fixture_.automate(5, 0.75f);
    // Nothing reaches the host's parameters before the host delivers.
    EXPECT_DOUBLE_EQ(instance.value("5"), 5.0 / 16);
    EXPECT_EQ(instance.deliverRequests(), 1);
    ASSERT_EQ(instance.delivered().size(), 1u);
    EXPECT_STREQ(instance.delivered()[0].id, "5");
    EXPECT_EQ(instance.delivered()[0].value, 0.75);
    EXPECT_EQ(instance.value("5"), 0.75);
    EXPECT_EQ(probe().setParameterCalls[5], 0);
    EXPECT_EQ(instance.deliverRequests(), 0);

    // A linked control: the host's change of one moves another inside the
    // plug-in, which reports it; the host learns it and does not send it back.
    instance.automate("1", 0.6);
    EXPECT_EQ(probe().setParameterCalls[1], 1);
    EXPECT_EQ(instance.deliverRequests(), 1);
    EXPECT_DOUBLE_EQ(instance.value("0"), double(0.6f));
    EXPECT_EQ(probe().setParameterCalls[0], 0);
}

TEST_F(FixtureParametersTest, ChangesFromManyThreadsAtOnceAreAllDeliveredOnce) {
    FakeAaxInstance& instance = tree_.newInstance();
    constexpr int kThreads = 4;
    constexpr int kChangesPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int n = 1; n <= kChangesPerThread; ++n)
                fixture_.automate(2 + t, float(n) / kChangesPerThread);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(instance.deliverRequests(), kThreads * kChangesPerThread);
    // Each thread's changes arrive once each, in the order it made them.
    std::vector<int> next(kThreads, 1);
    for (const ParameterRequest& request : instance.delivered()) {
        const int t = std::stoi(request.id) - 2;
        ASSERT_TRUE(t >= 0 && t < kThreads) << request.id;
        EXPECT_EQ(request.value, double(float(next[std::size_t(t)]++) / kChangesPerThread));
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(next[std::size_t(t)], kChangesPerThread + 1);
        EXPECT_EQ(instance.value(std::to_string(2 + t)), 1.0);
    }
}

TEST_F(FixtureParametersTest, TheBypassReachesItsContextFieldAsAPacketAndNeverThePlugin) {
    FakeAaxInstance& instance = tree_.newInstance();
    ASSERT_EQ(instance.effect().GenerateCoefficients(), AAX_SUCCESS);
    instance.automate("MasterBypassID", 1.0);
    ASSERT_EQ(instance.effect().GenerateCoefficients(), AAX_SUCCESS);
    ASSERT_EQ(instance.effect().GenerateCoefficients(), AAX_SUCCESS);  // nothing changed since
    const std::vector<PostedPacket> packets = instance.packets();
    ASSERT_EQ(packets.size(), 2u);
    const std::int32_t values[] = {0, 1};
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].field, 0);
        ASSERT_EQ(packets[i].bytes.size(), 4u);
        std::int32_t value = -1;
        std::memcpy(&value, packets[i].bytes.data(), 4);
        EXPECT_EQ(value, values[i]);
    }
    EXPECT_EQ(setParameterCalls(), 0);
}

TEST_F(FixtureParametersTest, HostCallbackAnswers) {
    tree_.newInstance();
    struct Case {
        const char* what;
        VstInt32 opcode;
        VstIntPtr answer;
    };
    const Case cases[] = {
        {"version", audioMasterVersion, 2400},
        {"idle", audioMasterIdle, 1},
        {"sample rate before any block", audioMasterGetSampleRate, 0},
        {"MIDI out with no block running", audioMasterProcessEvents, 0},
        {"window size", audioMasterSizeWindow, 1},
        {"a capability", audioMasterCanDo, 0},
        {"process level", audioMasterGetCurrentProcessLevel, 0},
        {"block size", audioMasterGetBlockSize, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char text[] = "sendVstEvents";
        EXPECT_EQ(fixture_.askHost(c.opcode, 0, 0, text), c.answer);
    }
    char vendor[kVstMaxVendorStrLen];
    std::memset(vendor, 'x', sizeof vendor);
    EXPECT_EQ(fixture_.askHost(audioMasterGetVendorString, 0, 0, vendor), 1);
    EXPECT_STREQ(vendor, "Corvane AAX Wrapper");

    const auto* time = reinterpret_cast<const VstTimeInfo*>(fixture_.askHost(audioMasterGetTime));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->sampleRate, 0.0);
    EXPECT_EQ(time->flags, 0);
}

TEST_F(FixtureParametersTest, TheCheckSequenceRunsOnceBeforeAnyBlockOnlyWhenBundleLogsAtDebug) {
    struct Case {
        const char* conf;
        bool runs;
    };
    int index = 0;
    for (const Case& c :
         {Case{"bundle debug\ninit debug\n", true}, Case{"bundle info\ninit debug\n", false}}) {
        SCOPED_TRACE(c.conf);
        InstallTree tree(temp_ / ("case" + std::to_string(index++)));
        tree.placeOstinar(OWN_FIXTURE_SO);
        tree.writeLogConf(c.conf);
        const FixtureProbe before = probe();
        FakeAaxInstance& instance = tree.newInstance();
        // The check's blocks are all the plug-in has rendered.
        EXPECT_EQ(probe().processCalls - before.processCalls, c.runs ? 5 : 0);
        EXPECT_EQ(probe().mainsOn - before.mainsOn, c.runs ? 2 : 1);
        EXPECT_EQ(probe().mainsOff - before.mainsOff, c.runs ? 1 : 0);
        (void)instance;
        const std::vector<LogLine> log = tree.finishLog();
        const std::vector<std::string> init = messagesOf(log, "init");
        if (!c.runs) {
            EXPECT_THAT(init, ::testing::IsEmpty());
            continue;
        }
        EXPECT_EQ(countMessage(log, "HOST> Init check sequence..."), 1);
        EXPECT_EQ(countMessage(log, "HOST> Process Replacing..."), 5);
        EXPECT_EQ(countMessage(log, "Vendor = CORVANE"), 1);
        EXPECT_EQ(countMessage(log, "numParams = 16"), 1);
        EXPECT_EQ(countMessage(log, "Param 3: Fixture 3[,] normalized = 0.1875"), 1);
        EXPECT_EQ(countMessage(log, "Can-Do OK"), 1);
        ASSERT_FALSE(init.empty());
        EXPECT_EQ(init.front(), "*** This is a 64 Bit Build! ***");
        EXPECT_EQ(init[1], "VstIntPtr = 8 Bytes, VstInt32 = 4 Bytes, Pointer = 8 Bytes, AEffect = " +
                               std::to_string(sizeof(AEffect)) + " Bytes");
        EXPECT_EQ(init.back(), "HOST> Done...");
    }
}

TEST_F(FixtureParametersTest, AnEditOfThePlugInTouchesTheParameterAroundItsChanges) {
    FakeAaxInstance& instance = tree_.newInstance();
    // A host that keeps up with the drag.
    EXPECT_EQ(fixture_.askHost(audioMasterBeginEdit, 12), 1);
    fixture_.automate(12, 0.25f);
    EXPECT_EQ(instance.deliverRequests(), 2);
    fixture_.automate(12, 0.5f);
    EXPECT_EQ(instance.deliverRequests(), 1);
    EXPECT_TRUE(instance.touched("12")) << "held while the edit goes on";
    fixture_.automate(12, 0.75f);
    EXPECT_EQ(fixture_.askHost(audioMasterEndEdit, 12), 1);
    EXPECT_EQ(instance.deliverRequests(), 2);
    EXPECT_FALSE(instance.touched("12"));
    EXPECT_THAT(
        describeRequests(instance.delivered()),
        ::testing::ElementsAre("touch 12", "value 12 0.25", "value 12 0.5", "value 12 0.75", "release 12"));
    EXPECT_EQ(instance.value("12"), 0.75);
    EXPECT_EQ(probe().setParameterCalls[12], 0) << "the plug-in's own change is not sent back";

    // An index that names no parameter touches nothing and is refused.
    for (const VstInt32 index : {kFixtureParams, -1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(fixture_.askHost(audioMasterBeginEdit, index), 0);
        EXPECT_EQ(fixture_.askHost(audioMasterEndEdit, index), 0);
    }
    EXPECT_EQ(instance.deliverRequests(), 0);
}

class OstinarParametersTest : public PlugshellTest {
protected:
    OstinarParametersTest() { tree_.placeOstinar(OSTINAR_SO); }
};

TEST_F(OstinarParametersTest, AHostChangeReachesTheInstrumentOnce) {
    tree_.writeLogConf("process debug\n");
    FakeAaxInstance& instance = tree_.newInstance();
    ASSERT_EQ(instance.automate("12", 0.25), AAX_SUCCESS);
    EXPECT_EQ(instance.value("12"), 0.25);
    // The same value again finds the instrument already holding it.
    ASSERT_EQ(instance.automate("12", 0.25), AAX_SUCCESS);
    ASSERT_EQ(instance.automate("MasterBypassID", 1.0), AAX_SUCCESS);
    EXPECT_EQ(instance.deliverRequests(), 0);
    const std::vector<LogLine> log = tree_.finishLog();
    EXPECT_EQ(messagesStartingWith(log, "VST2> AddInputChangeForProcessing... "),
              std::vector<std::string>{"VST2> AddInputChangeForProcessing... 12 0.25"});
}

}  // namespace
}  // namespace ostinar::test
