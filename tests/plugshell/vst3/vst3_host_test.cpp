// The VST 3 hosting path against a fixture module of our own: identity and
// parameters, the state as component and controller state with sizes that
// must lie within the record, the MIDI input as events and parameter
// changes, changes from the AAX side, every AAX output channel written, the
// plug-in's edits as touched AAX parameters, its restarts, the processor's
// changes reaching the controller on the timer, the order of the quit, and
// the host application and unit handler as the plug-in sees them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include "platform/loader/dynamic_library.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "plugshell/algorithm_context.h"
#include "plugshell/plugshell_parameters.h"
#include "plugshell/vst3/fake_host_vst3.h"
#include "tests/plugshell/vst3/vst3_probe.h"
#include "tests/support/aax_host/fake_aax_host.h"
#include "tests/support/aax_host/fake_algorithm.h"
#include "tests/support/temp_folder.h"

namespace ostinar::test {
namespace {

using Steinberg::FUID;
using Steinberg::FUnknown;
using Steinberg::kInvalidArgument;
using Steinberg::kResultOk;
using Steinberg::Vst::Event;
using Steinberg::Vst::IAttributeList;
using Steinberg::Vst::IComponent;
using Steinberg::Vst::IHostApplication;
using Steinberg::Vst::IMessage;
using Steinberg::Vst::kIoChanged;
using Steinberg::Vst::kMidiCCAssignmentChanged;

constexpr int kFrames = 128;

// One AAX block's context, built by hand.
struct Block {
    Block() {
        for (int c = 0; c < kInputChannels; ++c) inputPointers[c] = inputs[std::size_t(c)].data();
        for (int c = 0; c < kOutputChannels; ++c) outputPointers[c] = outputs[std::size_t(c)].data();
        context = Plugshell_AlgorithmContext{&bypass,       &rate,          &midiIn, &midiOut, &transportNode,
                                             inputPointers, outputPointers, &frames, nullptr};
    }
    float rate = 48000.0f;
    std::int32_t bypass = 0;
    std::int32_t frames = kFrames;
    FakeTransport transport;
    FakeMidiNode midiIn;
    FakeMidiNode midiOut;
    FakeMidiNode transportNode{&transport};
    std::vector<std::vector<float>> inputs =
        std::vector<std::vector<float>>(kInputChannels, std::vector<float>(kFrames));
    std::vector<std::vector<float>> outputs =
        std::vector<std::vector<float>>(kOutputChannels, std::vector<float>(kFrames, 7.0f));
    float* inputPointers[kInputChannels];
    float* outputPointers[kOutputChannels];
    Plugshell_AlgorithmContext context;
};

class Vst3HostTest : public ::testing::Test {
protected:
    Vst3HostTest() {
        module_.Load(VST3_FIXTURE_SO);
        Vst3Probe& p = probe();
        p.~Vst3Probe();
        new (&p) Vst3Probe{};
        p.programStepCount = 7;
        p.outputChannels = 2;
        p.cutoffController = 74;
    }
    Vst3Probe& probe() {
        return *reinterpret_cast<Vst3ProbeProc>(module_.GetFunction("vst3_fixture_probe"))();
    }
    std::unique_ptr<CFakeHostVST3> startHost() {
        auto host = std::make_unique<CFakeHostVST3>(nullptr, VST3_FIXTURE_SO);
        host->Start();
        host->SetupProcessing();
        return host;
    }
    // The plug-in tells its host, as its editor or its processor would.
    std::int32_t tellHost(Vst3HandlerCall call, std::uint32_t idOrFlags, double value = 0.0) {
        return reinterpret_cast<Vst3TellHostProc>(module_.GetFunction("vst3_fixture_tell_host"))(
            call, idOrFlags, value);
    }
    void hostContexts(void** component, void** controller) {
        reinterpret_cast<Vst3HostContextsProc>(module_.GetFunction("vst3_fixture_host_contexts"))(component,
                                                                                                  controller);
    }
    // The controller's settings so far, from whatever thread made them.
    std::vector<Vst3Probe::Change> controllerSets() {
        std::lock_guard<std::mutex> lock(probe().controllerLock);
        return std::vector<Vst3Probe::Change>(probe().controllerSets,
                                              probe().controllerSets + probe().controllerSetCount);
    }
    static void setBytes(Vst3Bytes& into, std::vector<std::uint8_t> bytes) {
        into.size = int(bytes.size());
        std::memcpy(into.bytes, bytes.data(), bytes.size());
    }
    static std::vector<std::uint8_t> bytesOf(const Vst3Bytes& from) {
        return std::vector<std::uint8_t>(from.bytes, from.bytes + from.size);
    }

    DynamicLibrary module_;  // keeps the fixture and its probe loaded
};

TEST_F(Vst3HostTest, TheAudioModuleClassIsFoundAndItsParametersRead) {
    auto host = startHost();
    ASSERT_NE(host->Loader(), nullptr);
    EXPECT_TRUE(host->Loader()->IsReady());
    EXPECT_EQ(host->GetVendor(), "CORVANE");
    EXPECT_EQ(host->GetVersion(), "1.2.3");
    EXPECT_EQ(host->GetUniqueID(), 0);
    EXPECT_EQ(host->GetParameterCount(), int(kVst3FixtureParams));
    std::string name;
    float value = -1.0f;
    EXPECT_TRUE(host->GetParameterInfo(kBendParam, name, value));
    EXPECT_EQ(name, "Bend");
    EXPECT_EQ(value, 0.25f);
    EXPECT_FALSE(host->GetParameterInfo(kHiddenParam, name, value));
    // Without an AAX controller the rate is the default one.
    EXPECT_EQ(probe().sampleRate, 44100.0);
    EXPECT_EQ(probe().activeEventBus, 1);
    // The controller started from the component's state.
    EXPECT_EQ(probe().controllerComponentStates, 1);
    host->Quit();
    EXPECT_EQ(probe().terminated, 2);
}

TEST_F(Vst3HostTest, TheStateIsComponentThenControllerAndRestoresOnlyWhenItsSizesHold) {
    auto host = startHost();
    setBytes(probe().componentState, {1, 2, 3, 4, 5});
    setBytes(probe().controllerState, {9, 8, 7});
    std::int32_t size = 0;
    ASSERT_TRUE(host->GetState(size, nullptr, 0));
    EXPECT_EQ(size, 5 + 3 + 60);
    std::vector<std::uint8_t> record(std::size_t(size), 0xEE);
    EXPECT_FALSE(host->GetState(size, record.data(), size - 1)) << "no room";
    ASSERT_TRUE(host->GetState(size, record.data(), size));
    const std::vector<std::uint8_t> expected = {5, 0, 0, 0, 1, 2, 3, 4, 5, 3, 0, 0, 0, 9, 8, 7};
    EXPECT_EQ(std::vector<std::uint8_t>(record.begin(), record.begin() + 16), expected);
    EXPECT_THAT(std::vector<std::uint8_t>(record.begin() + 16, record.end()), ::testing::Each(0));

    const int componentSets = probe().componentSetStates;
    ASSERT_TRUE(host->SetState(std::uint32_t(size), record.data()));
    EXPECT_EQ(probe().componentSetStates, componentSets + 1);
    EXPECT_EQ(bytesOf(probe().lastComponentSet), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(bytesOf(probe().lastControllerComponentSet), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(bytesOf(probe().lastControllerSet), (std::vector<std::uint8_t>{9, 8, 7}));

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"shorter than two sizes", {0, 0, 0, 0, 0, 0, 0}},
        {"a component size past the end", {200, 0, 0, 0, 1, 2, 0, 0, 0, 0}},
        {"a controller size past the end", {1, 0, 0, 0, 7, 40, 0, 0, 0, 1, 2}},
        {"a huge component size", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"a huge controller size", {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before =
            probe().componentSetStates + probe().controllerSetStates + probe().controllerComponentStates;
        EXPECT_FALSE(host->SetState(std::uint32_t(c.bytes.size()), c.bytes.data()));
        EXPECT_EQ(
            probe().componentSetStates + probe().controllerSetStates + probe().controllerComponentStates,
            before);
    }
    // Sizes that exactly fill the record are taken.
    const std::vector<std::uint8_t> exact = {1, 0, 0, 0, 42, 0, 0, 0, 0};
    EXPECT_TRUE(host->SetState(std::uint32_t(exact.size()), exact.data()));
    EXPECT_EQ(bytesOf(probe().lastComponentSet), (std::vector<std::uint8_t>{42}));
    EXPECT_EQ(probe().lastControllerSet.size, 0);
}

struct ExpectedChange {
    std::uint32_t id;
    std::int32_t offset;
    double value;
};

TEST_F(Vst3HostTest, MidiBecomesEventsAndMappedParameterChanges) {
    auto host = startHost();
    Block block;
    block.midiIn.setPackets({
        midiPacket(0, 0x90, 60, 127, true),  // note on, live
        midiPacket(5, 0x81, 62, 0),          // note off, channel 2
        midiPacket(6, 0xA0, 60, 64),         // poly pressure
        midiPacket(10, 0xB0, 74, 127),       // mapped controller: cutoff
        midiPacket(11, 0xB3, 1, 0),          // mapped controller on channel 4: mod wheel
        midiPacket(12, 0xB0, 20, 99),        // unmapped controller: nothing
        midiPacket(20, 0xE0, 0x7F, 0x7F),    // bend, highest
        midiPacket(30, 0xD0, 127, 0),        // channel after-touch
        midiPacket(40, 0xC0, 3, 0),          // program 3 of 7 steps
        midiPacket(41, 0xC0, 9, 0),          // program past the steps: nothing
        midiPacket(42, 0xF8, 0, 0),          // clock: nothing
    });
    host->Process(block.context);

    ASSERT_EQ(probe().eventCount, 3);
    const Vst3Probe::Received& on = probe().events[0];
    EXPECT_EQ(on.type, Event::kNoteOnEvent);
    EXPECT_EQ(on.pitch, 60);
    EXPECT_EQ(on.value, 1.0f);
    EXPECT_EQ(on.flags, Event::kIsLive);
    const Vst3Probe::Received& off = probe().events[1];
    EXPECT_EQ(off.type, Event::kNoteOffEvent);
    EXPECT_EQ(off.channel, 1);
    EXPECT_EQ(off.offset, 5);
    EXPECT_EQ(off.flags, 0);
    const Vst3Probe::Received& pressure = probe().events[2];
    EXPECT_EQ(pressure.type, Event::kPolyPressureEvent);
    EXPECT_FLOAT_EQ(pressure.value, 64.0f / 127.0f);

    const ExpectedChange expected[] = {
        {kCutoffParam, 10, 1.0},   {kModWheelParam, 11, 0.0},      {kBendParam, 20, 1.0},
        {kPressureParam, 30, 1.0}, {kProgramParam, 40, 3.0 / 7.0},
    };
    ASSERT_EQ(probe().changeCount, int(std::size(expected)));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(probe().changes[i].id, expected[i].id);
        EXPECT_EQ(probe().changes[i].offset, expected[i].offset);
        EXPECT_DOUBLE_EQ(probe().changes[i].value, expected[i].value);
    }
    // The controller hears of them at the timer's next tick.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int heard = 0;
    while (heard < int(std::size(expected)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard<std::mutex> lock(probe().controllerLock);
        heard = probe().controllerSetCount;
    }
    EXPECT_EQ(heard, int(std::size(expected)));

    // The processor's output reached the main pair; every stem is zero.
    for (int c = 0; c < kOutputChannels; ++c)
        EXPECT_THAT(block.outputs[std::size_t(c)], ::testing::Each(c < 2 ? 0.25f : 0.0f)) << "channel " << c;
}

TEST_F(Vst3HostTest, AProgramParameterWithoutStepsTakesNoProgramChange) {
    probe().programStepCount = 0;
    auto host = startHost();
    Block block;
    block.midiIn.setPackets({midiPacket(0, 0xC0, 0, 0), midiPacket(1, 0xC0, 5, 0)});
    host->Process(block.context);
    EXPECT_EQ(probe().changeCount, 0);
}

TEST_F(Vst3HostTest, ChangesFromTheAaxSideReachTheNextBlock) {
    auto host = startHost();
    Block block;
    host->AddInputChangeForProcessing(kCutoffParam, 0.5);
    host->AddInputChangeForProcessing(kBendParam, 0.1);
    host->AddInputChangeForProcessing(kBendParam, 0.2);  // the later one wins
    host->Process(block.context);
    ASSERT_EQ(probe().changeCount, 2);
    EXPECT_EQ(probe().changes[0].id, std::uint32_t(kCutoffParam));
    EXPECT_EQ(probe().changes[0].value, 0.5);
    EXPECT_EQ(probe().changes[1].id, std::uint32_t(kBendParam));
    EXPECT_EQ(probe().changes[1].value, 0.2);
    host->Process(block.context);
    EXPECT_EQ(probe().changeCount, 2) << "taken once";
}

// Output channels from `from` on of the block that are not all `value`.
std::vector<int> channelsNotAt(const Block& block, int from, float value) {
    std::vector<int> out;
    for (int c = from; c < kOutputChannels; ++c)
        if (std::any_of(block.outputs[std::size_t(c)].begin(), block.outputs[std::size_t(c)].end(),
                        [value](float x) { return x != value; }))
            out.push_back(c);
    return out;
}

// Channels 0 to `rendered` - 1 hold the fixture's level, the others zero.
void expectRenderedChannels(const Block& block, int rendered) {
    for (int c = 0; c < rendered; ++c)
        EXPECT_THAT(block.outputs[std::size_t(c)], ::testing::Each(0.25f)) << "channel " << c;
    EXPECT_THAT(channelsNotAt(block, rendered, 0.0f), ::testing::IsEmpty());
}

// The VST 3 path under an AAX instance of its own, in a private home.
class Vst3AaxTest : public Vst3HostTest {
protected:
    Vst3AaxTest()
        : temp_(makeTempFolder()),
          data_("XDG_DATA_HOME", (temp_ / "data").c_str()),
          config_("XDG_CONFIG_HOME", (temp_ / "config").c_str()),
          home_("HOME", (temp_ / "home").c_str()) {}
    ~Vst3AaxTest() override {
        instance_.reset();
        std::error_code error;
        std::filesystem::remove_all(temp_, error);
    }
    FakeAaxInstance& instance() {
        if (!instance_)
            instance_ = std::make_unique<FakeAaxInstance>(new Plugshell_Parameters("vst3", VST3_FIXTURE_SO));
        return *instance_;
    }
    IFakeHost& host() { return *static_cast<Plugshell_Parameters&>(instance().effect()).GetFakeHost(); }

    std::filesystem::path temp_;
    ScopedEnv data_;
    ScopedEnv config_;
    ScopedEnv home_;
    std::unique_ptr<FakeAaxInstance> instance_;
};

TEST_F(Vst3AaxTest, AnEditOfThePlugInTouchesTheAaxParameterAroundItsChanges) {
    ASSERT_EQ(instance().initResult(), AAX_SUCCESS);
    ASSERT_NE(static_cast<Plugshell_Parameters&>(instance().effect()).GetFakeHost(), nullptr);
    EXPECT_EQ(tellHost(Vst3HandlerCall::BeginEdit, kCutoffParam), kResultOk);
    EXPECT_EQ(tellHost(Vst3HandlerCall::PerformEdit, kCutoffParam, 0.2), kResultOk);
    EXPECT_EQ(tellHost(Vst3HandlerCall::PerformEdit, kCutoffParam, 0.4), kResultOk);
    EXPECT_EQ(instance().deliverRequests(), 3);
    EXPECT_TRUE(instance().touched("0")) << "held while the edit goes on";
    EXPECT_EQ(tellHost(Vst3HandlerCall::PerformEdit, kCutoffParam, 0.6), kResultOk);
    EXPECT_EQ(tellHost(Vst3HandlerCall::EndEdit, kCutoffParam), kResultOk);
    EXPECT_EQ(instance().deliverRequests(), 2);
    EXPECT_FALSE(instance().touched("0"));
    EXPECT_THAT(describeRequests(instance().delivered()),
                ::testing::ElementsAre("touch 0", "value 0 0.2", "value 0 0.4", "value 0 0.6", "release 0"));
    EXPECT_EQ(instance().value("0"), 0.6);

    // The edit's latest value reaches the processor at the next block.
    Block block;
    host().Process(block.context);
    ASSERT_EQ(probe().changeCount, 1);
    EXPECT_EQ(probe().changes[0].id, std::uint32_t(kCutoffParam));
    EXPECT_EQ(probe().changes[0].value, 0.6);

    // An id the plug-in never listed is refused and touches nothing.
    for (const Vst3HandlerCall call :
         {Vst3HandlerCall::BeginEdit, Vst3HandlerCall::PerformEdit, Vst3HandlerCall::EndEdit})
        EXPECT_EQ(tellHost(call, 99, 0.5), kInvalidArgument);
    EXPECT_EQ(instance().deliverRequests(), 0);
}

// A plug-in finds the unit handler behind its component handler; the host
// takes its notifications and nothing follows from them on the AAX side or
// in the plug-in.
TEST_F(Vst3AaxTest, UnitNotificationsAreTakenAndChangeNothing) {
    ASSERT_EQ(instance().initResult(), AAX_SUCCESS);
    ASSERT_NE(static_cast<Plugshell_Parameters&>(instance().effect()).GetFakeHost(), nullptr);
    instance().deliverRequests();
    const int activations = std::atomic_ref<int>(probe().activations).load();
    const int deactivations = std::atomic_ref<int>(probe().deactivations).load();
    const std::size_t controllerSetsBefore = controllerSets().size();
    struct Case {
        const char* what;
        Vst3HandlerCall call;
        std::uint32_t unitOrList;
        double program;
    };
    const Case cases[] = {
        {"the root unit selected", Vst3HandlerCall::UnitSelection, Steinberg::Vst::kRootUnitId, 0.0},
        {"another unit selected", Vst3HandlerCall::UnitSelection, 3, 0.0},
        {"one program of a list changed", Vst3HandlerCall::ProgramListChange, 1, 5.0},
        {"a whole list changed", Vst3HandlerCall::ProgramListChange, 1,
         double(Steinberg::Vst::kAllProgramInvalid)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tellHost(c.call, c.unitOrList, c.program), kResultOk);
    }
    EXPECT_EQ(instance().deliverRequests(), 0);
    EXPECT_EQ(std::atomic_ref<int>(probe().activations).load(), activations);
    EXPECT_EQ(std::atomic_ref<int>(probe().deactivations).load(), deactivations);
    EXPECT_EQ(controllerSets().size(), controllerSetsBefore);
}

TEST_F(Vst3HostTest, ARestartForNewBusesRedoesThemAndOneForNewControllersTheMidiTables) {
    auto host = startHost();
    Block block;
    host->Process(block.context);
    expectRenderedChannels(block, 2);
    const int busQueries = probe().outputBusQueries;
    EXPECT_EQ(probe().activations, 1);
    EXPECT_EQ(probe().processingStarts, 1);

    probe().outputChannels = 6;
    EXPECT_EQ(tellHost(Vst3HandlerCall::Restart, kIoChanged), kResultOk);
    EXPECT_EQ(probe().deactivations, 1);
    EXPECT_EQ(probe().activations, 2);
    EXPECT_GT(probe().outputBusQueries, busQueries) << "the buses are asked for again";
    EXPECT_EQ(probe().activeEventBus, 1);
    Block after;
    host->Process(after.context);
    expectRenderedChannels(after, 6);
    EXPECT_EQ(probe().processingStarts, 2) << "processing starts again";

    probe().cutoffController = 71;
    EXPECT_EQ(host->Loader()->MappedParameter(0, 71), -1) << "not before the plug-in says so";
    EXPECT_EQ(tellHost(Vst3HandlerCall::Restart, kMidiCCAssignmentChanged), kResultOk);
    for (const int channel : {0, 15}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(host->Loader()->MappedParameter(channel, 71), std::int32_t(kCutoffParam));
        EXPECT_EQ(host->Loader()->MappedParameter(channel, 74), -1);
        EXPECT_EQ(host->Loader()->MappedParameter(channel, 1), std::int32_t(kModWheelParam));
    }
    EXPECT_EQ(probe().deactivations, 1) << "new controllers leave the buses alone";
    Block midi;
    midi.midiIn.setPackets({midiPacket(3, 0xB0, 74, 127), midiPacket(4, 0xB0, 71, 127)});
    probe().changeCount = 0;
    host->Process(midi.context);
    ASSERT_EQ(probe().changeCount, 1);
    EXPECT_EQ(probe().changes[0].id, std::uint32_t(kCutoffParam));
    EXPECT_EQ(probe().changes[0].offset, 4);
}

TEST_F(Vst3HostTest, ARestartAskedFromInsideTheRenderIsDoneByTheTimerAfterTheBlock) {
    auto host = startHost();
    probe().outputChannels = 4;
    probe().restartFromProcess = kIoChanged;
    Block block;
    host->Process(block.context);  // returns: the render never waits for its own end
    EXPECT_EQ(probe().restartAnswer, kResultOk);
    expectRenderedChannels(block, 2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::atomic_ref<int>(probe().activations).load() < 2 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(std::atomic_ref<int>(probe().deactivations).load(), 1);
    ASSERT_EQ(std::atomic_ref<int>(probe().activations).load(), 2);
    Block after;
    host->Process(after.context);
    expectRenderedChannels(after, 4);
}

TEST_F(Vst3HostTest, ARestartAskedWhileOneIsRedoneIsDoneByTheTimer) {
    auto host = startHost();
    probe().cutoffController = 71;
    probe().restartFromActivation = kMidiCCAssignmentChanged;
    EXPECT_EQ(tellHost(Vst3HandlerCall::Restart, kIoChanged), kResultOk);
    EXPECT_EQ(probe().restartAnswer, kResultOk);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (host->Loader()->MappedParameter(0, 71) == -1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(host->Loader()->MappedParameter(0, 71), std::int32_t(kCutoffParam));
}

// What the processor reports in a block reaches the controller at the
// timer's next tick, on the timer's thread: each parameter's latest point,
// once; an id the plug-in never listed goes nowhere.
TEST_F(Vst3HostTest, TheProcessorsChangesReachTheControllerOnTheTimersThread) {
    auto host = startHost();
    Vst3Probe& p = probe();
    const Vst3Probe::Change reported[] = {
        {kCutoffParam, 0, 0.3},
        {kCutoffParam, 64, 0.7},  // the later point of the block is the one that counts
        {kBendParam, 10, 0.9},
        {99, 0, 0.5},  // an id the plug-in never listed
    };
    std::copy(std::begin(reported), std::end(reported), p.outputChanges);
    p.outputChangeCount = int(std::size(reported));
    Block block;
    host->Process(block.context);

    const ExpectedChange expected[] = {{kCutoffParam, 0, 0.7}, {kBendParam, 0, 0.9}};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (controllerSets().size() < std::size(expected) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Three more ticks: nothing else arrives, and a block that reports
    // nothing sends nothing again.
    host->Process(block.context);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const std::vector<Vst3Probe::Change> sets = controllerSets();
    ASSERT_EQ(sets.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sets[i].id, expected[i].id);
        EXPECT_EQ(sets[i].value, expected[i].value);
    }
    std::lock_guard<std::mutex> lock(p.controllerLock);
    EXPECT_EQ(p.controllerSetsOnRenderThread, 0);
}

// The timer stops before anything else: a tick between the switch-off and
// its stop would set the controller, or redo a pending restart and switch
// the plug-in on again, while it is being taken down. A change pending for
// the controller and a slow switch-off give such a tick its chance.
TEST_F(Vst3HostTest, QuitStopsTheTimerThenSwitchesOffDisconnectsTerminatesAndFrees) {
    auto host = startHost();
    probe().outputChanges[0] = {kCutoffParam, 0, 0.5};
    probe().outputChangeCount = 1;
    Block block;
    host->Process(block.context);
    probe().deactivationMs = 200;
    std::atomic_ref<int>(probe().printLifecycle).store(1);
    ::testing::internal::CaptureStdout();
    host->Quit();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    std::atomic_ref<int>(probe().printLifecycle).store(0);

    std::vector<std::string> calls;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("fixture ", 0) == 0 || line == "Delete") calls.push_back(line);
    // The timer's tick may have come before the quit began.
    if (!calls.empty() && calls.front() == "fixture controller set") calls.erase(calls.begin());
    EXPECT_THAT(calls, ::testing::ElementsAre("fixture processing off", "fixture deactivated", "Delete",
                                              "fixture component disconnected",
                                              "fixture controller disconnected", "fixture handler cleared",
                                              "fixture controller terminated", "fixture component terminated",
                                              "fixture controller destroyed", "fixture processor destroyed"))
        << printed;
    void* component = &block;
    void* controller = &block;
    hostContexts(&component, &controller);
    EXPECT_EQ(component, nullptr);
    EXPECT_EQ(controller, nullptr);
}

// The plug-in's view of its host: one host application for both halves,
// which names nothing and makes the message and attribute-list objects
// that the halves send each other, and nothing else.
TEST_F(Vst3HostTest, TheHostApplicationMakesMessagesAndAttributeListsAndNamesNothing) {
    auto host = startHost();
    void* component = nullptr;
    void* controller = nullptr;
    hostContexts(&component, &controller);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(controller, component);
    IHostApplication* application = nullptr;
    ASSERT_EQ(static_cast<FUnknown*>(component)->queryInterface(IHostApplication::iid,
                                                                reinterpret_cast<void**>(&application)),
              kResultOk);
    ASSERT_NE(application, nullptr);
    Steinberg::Vst::String128 name{};
    EXPECT_NE(application->getName(name), kResultOk);
    EXPECT_EQ(name[0], 0);

    auto make = [application](const FUID& classId, const FUID& interfaceId, void** made) {
        Steinberg::TUID cid;
        Steinberg::TUID iid;
        classId.toTUID(cid);
        interfaceId.toTUID(iid);
        return application->createInstance(cid, iid, made);
    };
    void* made = nullptr;
    ASSERT_EQ(make(IMessage::iid, IMessage::iid, &made), kResultOk);
    auto* message = static_cast<IMessage*>(made);
    message->setMessageID("levels");
    EXPECT_STREQ(message->getMessageID(), "levels");
    ASSERT_NE(message->getAttributes(), nullptr);
    EXPECT_EQ(message->getAttributes()->setInt("peak", 7), kResultOk);
    Steinberg::int64 peak = 0;
    EXPECT_EQ(message->getAttributes()->getInt("peak", peak), kResultOk);
    EXPECT_EQ(peak, 7);
    message->release();

    ASSERT_EQ(make(IAttributeList::iid, IAttributeList::iid, &made), kResultOk);
    auto* list = static_cast<IAttributeList*>(made);
    EXPECT_EQ(list->setFloat("gain", 0.5), kResultOk);
    double gain = 0.0;
    EXPECT_EQ(list->getFloat("gain", gain), kResultOk);
    EXPECT_EQ(gain, 0.5);
    list->release();

    struct Refusal {
        const char* what;
        FUID classId;
        FUID interfaceId;
    };
    const Refusal refusals[] = {
        {"a class the host does not make", IComponent::iid, IComponent::iid},
        {"a message asked for as an attribute list", IMessage::iid, IAttributeList::iid},
        {"an attribute list asked for as a message", IAttributeList::iid, IMessage::iid},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        made = &peak;
        EXPECT_NE(make(r.classId, r.interfaceId, &made), kResultOk);
        EXPECT_EQ(made, nullptr);
    }
    EXPECT_EQ(make(IMessage::iid, IMessage::iid, nullptr), kInvalidArgument);
}

TEST_F(Vst3HostTest, AMissingModuleGivesAnEmptyHost) {
    CFakeHostVST3 host(nullptr, "/nonexistent/Ostinar.vst3.so");
    host.Start();
    EXPECT_EQ(host.GetVendor(), "");
    EXPECT_EQ(host.GetVersion(), "");
    EXPECT_EQ(host.GetParameterCount(), -1);
    std::int32_t size = 0;
    EXPECT_FALSE(host.GetState(size, nullptr, 0));
    Block block;
    host.Process(block.context);
    for (int c = 0; c < kOutputChannels; ++c)
        EXPECT_THAT(block.outputs[std::size_t(c)], ::testing::Each(0.0f));
}

}  // namespace
}  // namespace ostinar::test
