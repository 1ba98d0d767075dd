// The audio thread's changes take the writers' order only when it is free: while a
// writer holds it they are parked, and the writer sends them before it lets go;
// changes the engine's queue cannot take stay parked until it can. Run this file in
// the thread-sanitizer build too.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "apply_fixture.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::testing {
namespace {

// The recording engine behind a door: while closed, a writer's command waits in it.
class StallingSink final : public EngineCommandSink {
public:
    explicit StallingSink(RecordingCommandSink& inner) : inner_(inner) {}
    int32_t dispatch(ModuleMessage& message, ModuleCode code) override {
        std::unique_lock<std::mutex> lock(mutex_);
        stalled_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        return inner_.dispatch(message, code);
    }
    int32_t connect(int32_t out, int32_t in) override { return inner_.connect(out, in); }
    void unplugInput(int32_t in) override { inner_.unplugInput(in); }
    bool tryDispatch(const ModuleMessage& message, ModuleCode code) override {
        std::lock_guard<std::mutex> lock(mutex_);
        return inner_.tryDispatch(message, code);
    }
    bool tryConnect(int32_t out, int32_t in) override { return inner_.tryConnect(out, in); }
    bool tryUnplugInput(int32_t in) override { return inner_.tryUnplugInput(in); }
    int32_t getInputConnection(int32_t in) const override { return inner_.getInputConnection(in); }

    void waitUntilStalled() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return stalled_; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    RecordingCommandSink& inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stalled_ = false;
    bool open_ = false;
};

void noteOn(ModuleMessage& m) {
    m.note = 64;
    m.velocity = 90;
    m.selector = 3;
}

TEST(ApplyAudioOrder, ChangesMadeWhileAWriterHoldsTheOrderAreSentByItBeforeItLetsGo) {
    ProgramRecord record;
    std::memset(&record, 0, sizeof record);
    ModuleMessage message{};
    RecordingCommandSink recorded;
    StallingSink sink(recorded);
    RecordingHost host;
    ParameterApplier applier(record, message, sink, host);

    std::thread writer([&] { applier.setParameter(param::VOLUME_VCA1, 0.5f); });
    sink.waitUntilStalled();
    // The audio thread's calls return while the writer is stuck inside its command.
    std::atomic<bool> audioDone{false};
    std::thread audio([&] {
        applier.setParameterFromAudio(param::PAD1_X, 0.75f);
        applier.sendEventFromAudio(ModuleCode::Note, noteOn);
        applier.sendParkedFromAudio();
        audioDone.store(true);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!audioDone.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(audioDone.load()) << "the audio thread waited for the writer";
    EXPECT_TRUE(recorded.events().empty());
    EXPECT_EQ(record.value(param::PAD1_X), 0.75f);  // the value itself is stored at once
    sink.open();
    writer.join();
    audio.join();

    // The writer's own commands, then what was parked, in the order it was parked.
    const auto cmds = recorded.commands();
    ASSERT_GE(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].code, ModuleCode::Vca1Level);
    const auto& pads = cmds[cmds.size() - 2];
    const auto& note = cmds.back();
    EXPECT_EQ(pads.code, ModuleCode::Pads);
    EXPECT_EQ(pads.message.modAmount1, 0.75f);
    EXPECT_EQ(note.code, ModuleCode::Note);
    EXPECT_EQ(note.message.note, 64);
    EXPECT_EQ(note.message.velocity, 90);
    EXPECT_EQ(note.message.selector, 3);
    for (std::size_t i = 0; i + 2 < cmds.size(); ++i) {
        EXPECT_NE(cmds[i].code, ModuleCode::Pads);
        EXPECT_NE(cmds[i].code, ModuleCode::Note);
    }
}

class ApplyAudioRefused : public ApplyTest {};

TEST_F(ApplyAudioRefused, ChangesTheQueueCannotTakeWaitInOrderAndAButtonPressIsNotLost) {
    engine.refuseTries(true);
    applier.setParameterFromAudio(param::PAD1_X, 0.25f);
    applier.sendEventFromAudio(ModuleCode::Note, noteOn);
    applier.setParameterFromAudio(param::ON_LFO_SEQUENCEUR, 1.0f);
    applier.sendParkedFromAudio();
    EXPECT_TRUE(engine.events().empty());

    engine.refuseTries(false);
    applier.sendParkedFromAudio();
    std::vector<ModuleCode> codes;
    for (const auto& c : commands()) codes.push_back(c.code);
    // In the order they were parked, the button's press still to come.
    EXPECT_EQ(codes, (std::vector<ModuleCode>{ModuleCode::Pads, ModuleCode::Note, ModuleCode::SequencerRun}));
    engine.clear();
    applier.sendParkedFromAudio();
    applier.setParameterFromAudio(param::ON_LFO_SEQUENCEUR, 1.0f);
    EXPECT_TRUE(engine.events().empty());  // pressed once, sent once
}

// The writers' order held by another thread until let go: meanwhile every change from the audio
// thread (this one) is parked.
class HeldOrder {
public:
    explicit HeldOrder(ParameterApplier& applier)
        : holder_([this, &applier] {
              std::lock_guard<std::mutex> order(applier.writersLock());
              std::unique_lock<std::mutex> lock(mutex_);
              held_ = true;
              changed_.notify_all();
              changed_.wait(lock, [this] { return letGo_; });
          }) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    ~HeldOrder() { letGo(); }
    HeldOrder(const HeldOrder&) = delete;
    HeldOrder& operator=(const HeldOrder&) = delete;

    void letGo() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            letGo_ = true;
        }
        changed_.notify_all();
        if (holder_.joinable()) holder_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool letGo_ = false;
    std::thread holder_;
};

// One change from the audio thread, and what it sends: a note (its number), the pitch bend or the
// modulation wheel (the stored value).
struct AudioChange {
    ModuleCode code;
    float value;
};

void makeFromAudio(ParameterApplier& applier, const AudioChange& change) {
    switch (change.code) {
        case ModuleCode::Note:
            applier.sendEventFromAudio(ModuleCode::Note, [&](ModuleMessage& m) {
                m.note = static_cast<int32_t>(change.value);
                m.velocity = 90;
            });
            return;
        case ModuleCode::PitchBend:
            return applier.setParameterFromAudio(kPitchBendWheel, change.value);
        case ModuleCode::ModWheel:
            return applier.setParameterFromAudio(kModulationWheel, change.value);
        default:
            FAIL() << "no such change in this table";
    }
}

// What a command carries, read the same way as AudioChange::value.
AudioChange sentChange(const RecordingCommandSink::Event& command) {
    switch (command.code) {
        case ModuleCode::Note:
            return {command.code, static_cast<float>(command.message.note)};
        case ModuleCode::PitchBend:
            return {command.code, (command.message.pitchBend + 1.0f) * 0.5f};
        case ModuleCode::ModWheel:
            return {command.code, command.message.modWheel};
        default:
            return {command.code, -1.0f};
    }
}

std::vector<AudioChange> sentChanges(const std::vector<RecordingCommandSink::Event>& commands) {
    std::vector<AudioChange> sent;
    for (const auto& c : commands) sent.push_back(sentChange(c));
    return sent;
}

bool operator==(const AudioChange& a, const AudioChange& b) { return a.code == b.code && a.value == b.value; }

std::ostream& operator<<(std::ostream& out, const AudioChange& c) {
    return out << "{code " << static_cast<int32_t>(c.code) << ", " << c.value << "}";
}

struct ParkedOrderCase {
    const char* what;
    std::vector<AudioChange> made;
    std::vector<AudioChange> sent;
};

constexpr ModuleCode kNote = ModuleCode::Note;
constexpr ModuleCode kBend = ModuleCode::PitchBend;
constexpr ModuleCode kWheel = ModuleCode::ModWheel;

const ParkedOrderCase kParkedOrderCases[] = {
    {"a bend after a note", {{kNote, 60}, {kBend, 0.75f}}, {{kNote, 60}, {kBend, 0.75f}}},
    {"a bend before a note", {{kBend, 0.25f}, {kNote, 60}}, {{kBend, 0.25f}, {kNote, 60}}},
    {"the wheel between two notes, the bend after both",
     {{kNote, 60}, {kWheel, 0.5f}, {kNote, 64}, {kBend, 0.75f}},
     {{kNote, 60}, {kWheel, 0.5f}, {kNote, 64}, {kBend, 0.75f}}},
    // A parameter parked twice is sent once, with the value stored last: at its latest place, so
    // nothing the host sent after a note reaches the engine before the note.
    {"a bend parked again after a note",
     {{kBend, 0.25f}, {kNote, 60}, {kBend, 0.75f}},
     {{kNote, 60}, {kBend, 0.75f}}},
    {"a bend swept after a note, then a second note",
     {{kNote, 60}, {kBend, 0.5f}, {kBend, 0.625f}, {kBend, 0.75f}, {kNote, 62}},
     {{kNote, 60}, {kBend, 0.75f}, {kNote, 62}}},
    {"bend and wheel crossing notes",
     {{kWheel, 0.25f}, {kBend, 0.25f}, {kNote, 60}, {kWheel, 0.5f}, {kNote, 62}, {kBend, 0.75f}},
     {{kNote, 60}, {kWheel, 0.5f}, {kNote, 62}, {kBend, 0.75f}}},
};

class ApplyAudioParked : public ApplyTest {};

TEST_F(ApplyAudioParked, ChangesParkedWhileTheOrderIsHeldReachTheEngineInTheOrderTheyWereMade) {
    for (const ParkedOrderCase& c : kParkedOrderCases) {
        SCOPED_TRACE(c.what);
        engine.clear();
        HeldOrder held(applier);
        for (const AudioChange& change : c.made) makeFromAudio(applier, change);
        applier.sendParkedFromAudio();  // the order is still held: nothing goes
        EXPECT_TRUE(engine.events().empty());
        held.letGo();
        applier.sendParkedFromAudio();
        EXPECT_EQ(sentChanges(commands()), c.sent);
        engine.clear();
        applier.sendParkedFromAudio();
        EXPECT_TRUE(engine.events().empty()) << "sent twice";
    }
}

TEST_F(ApplyAudioParked, AFullParkingLosesOnlyTheEventsPastItsRoomAndNeverAParameter) {
    constexpr int kEvents = static_cast<int>(AudioParking::kEventCapacity);
    HeldOrder held(applier);
    for (int i = 0; i <= kEvents; ++i) makeFromAudio(applier, {kNote, static_cast<float>(i % 128)});
    makeFromAudio(applier, {kBend, 0.75f});
    held.letGo();
    applier.sendParkedFromAudio();

    std::vector<AudioChange> expected;
    for (int i = 0; i < kEvents; ++i) expected.push_back({kNote, static_cast<float>(i % 128)});
    expected.push_back({kBend, 0.75f});
    EXPECT_EQ(sentChanges(commands()), expected);
}

TEST_F(ApplyAudioParked, ParametersMovedSoOftenThatNoRoomIsLeftToMoveThemKeepTheirPlacesAndNothingIsLost) {
    HeldOrder held(applier);
    // Each change of one moves it behind the other's: thousands of places left behind.
    for (int i = 1; i <= 4000; ++i) {
        makeFromAudio(applier, {kBend, static_cast<float>(i) / 8192.0f});
        makeFromAudio(applier, {kWheel, static_cast<float>(i) / 8192.0f});
    }
    makeFromAudio(applier, {kNote, 60});
    makeFromAudio(applier, {kBend, 0.75f});
    applier.setParameterFromAudio(param::PAD1_X, 0.25f);
    makeFromAudio(applier, {kNote, 62});
    held.letGo();
    applier.sendParkedFromAudio();

    const auto cmds = commands();
    const auto sent = sentChanges(cmds);
    ASSERT_EQ(sent.size(), 5u);
    // The bend and the wheel once each, with their last values; what came new after them in order.
    const std::vector<AudioChange> first(sent.begin(), sent.begin() + 2);
    const AudioChange bend{kBend, 0.75f}, wheel{kWheel, 4000.0f / 8192.0f};
    EXPECT_TRUE((first == std::vector<AudioChange>{bend, wheel}) ||
                (first == std::vector<AudioChange>{wheel, bend}))
        << ::testing::PrintToString(first);
    EXPECT_EQ(sent[2], (AudioChange{kNote, 60}));
    EXPECT_EQ(cmds[3].code, ModuleCode::Pads);
    EXPECT_EQ(cmds[3].message.modAmount1, 0.25f);
    EXPECT_EQ(sent[4], (AudioChange{kNote, 62}));

    // The parking is whole again: a bend after a note goes after it.
    engine.clear();
    HeldOrder again(applier);
    makeFromAudio(applier, {kNote, 64});
    makeFromAudio(applier, {kBend, 0.5f});
    again.letGo();
    applier.sendParkedFromAudio();
    EXPECT_EQ(sentChanges(commands()), (std::vector<AudioChange>{{kNote, 64}, {kBend, 0.5f}}));
}

}  // namespace
}  // namespace ostinar::testing
