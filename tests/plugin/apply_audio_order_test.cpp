// The audio thread's changes take the writers' order only when it is free: while a
// writer holds it they are parked, and the writer sends them before it lets go;
// changes the engine's queue cannot take stay parked until it can. Run this file in
// the thread-sanitizer build too.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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

    // The writer's own commands, then what was parked: parameters, then events.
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
    // Parameters first (the button among them, its press still to come), then the events.
    EXPECT_EQ(codes, (std::vector<ModuleCode>{ModuleCode::Pads, ModuleCode::SequencerRun, ModuleCode::Note}));
    engine.clear();
    applier.sendParkedFromAudio();
    applier.setParameterFromAudio(param::ON_LFO_SEQUENCEUR, 1.0f);
    EXPECT_TRUE(engine.events().empty());  // pressed once, sent once
}

}  // namespace
}  // namespace ostinar::testing
