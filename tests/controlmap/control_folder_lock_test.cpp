// Another process holds the control folder's lock and does not let go (it
// hangs, or was stopped half way through its close). A start beside it ends
// within the lock's patience, reading the maps without the lock; a Save As
// that waits for the folder meanwhile never holds up the controller values
// of the audio path; and what changed here reaches the disk at the close,
// once the other process has let go.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "controlmap/control_folder_lock.h"
#include "controlmap/control_map_state.h"
#include "support/process_test_support.h"
#include "tests/controlmap/repository_fixture.h"
#include "tests/presets/capturing_logger.h"

namespace ostinar {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What the audio path hands the plug-in: the time of every value.
class TimedSink : public ControlMapHandler {
public:
    void setMappedParameter(ParameterId, float) override { times.push_back(Clock::now()); }
    float getMappedParameter(ParameterId) override { return 0.0f; }
    std::vector<Clock::time_point> times;
};

class HeldFolderLockTest : public test::ControlMapRepositoryTest {};

TEST_F(HeldFolderLockTest, AStartBesideAHungHolderEndsInTimeAndControllerValuesFlowWhileSaveAsWaits) {
    writeMap("base", " id=\"0\"", 7, 6);
    std::optional<ControlFolderLock> held;
    test::ActorProcess holder({[&] {
                                   held.emplace(folder_);
                                   return held->held();
                               },
                               [&] {
                                   held.reset();
                                   return true;
                               }});
    ASSERT_TRUE(holder.step());
    // Past the patience, an older build would still wait: the holder lets
    // go then, so that the test ends either way.
    const auto giveUpAfter = kControlFolderPatienceMs + 3s;
    bool released = false;
    test::CapturingLogger log;
    {
        ControlMapState state;
        const Clock::time_point started = Clock::now();
        state.repository().setFolder(test::juceFile(folder_));
        EXPECT_LT(Clock::now() - started, kControlFolderPatienceMs + 1s);
        EXPECT_EQ(state.configurationNames(), std::vector<juce::String>{"base"}) << "read without the lock";
        EXPECT_EQ(log.countContaining("read without the folder's lock"), 1);

        state.selectConfiguration("base");
        std::atomic<bool> waiting{true};
        bool refused = false;
        const Clock::time_point asked = Clock::now();
        std::thread saveAs([&] {
            try {
                state.saveCurrentAs("copy");
            } catch (const ControlMapNoFreeId&) {
                refused = true;
            }
            waiting = false;
        });
        TimedSink sink;
        float value = 0.0f;
        while (waiting) {
            if (!released && Clock::now() - asked > giveUpAfter) {
                released = holder.step();
            }
            // A controller that keeps moving: every tick glides and sends a value.
            state.handleControlValue(kControllerTypeCc, 7, value);
            value = value < 0.5f ? 1.0f : 0.0f;
            state.tick(&sink);
            std::this_thread::sleep_for(1ms);
        }
        saveAs.join();
        const Clock::duration waited = Clock::now() - asked;
        EXPECT_TRUE(refused) << "no id can be kept apart from the holder's";
        EXPECT_GT(waited, kControlFolderPatienceMs / 2);
        EXPECT_LT(waited, kControlFolderPatienceMs + 1s);
        ASSERT_GE(sink.times.size(), 2u);
        Clock::duration longestGap{};
        for (std::size_t i = 1; i < sink.times.size(); ++i)
            longestGap = std::max(longestGap, sink.times[i] - sink.times[i - 1]);
        EXPECT_LT(longestGap, 250ms) << "the values stopped while Save As waited";

        if (!released) released = holder.step();
        state.assign(kControllerTypeCc, 8, 9);
    }
    EXPECT_EQ(holder.finish(), 0);
    test::Repository::Reference repository = open();
    EXPECT_EQ(repository->get("base")->controllerOf(9), 8)
        << "the tie made meanwhile is written at the close";
}

}  // namespace
}  // namespace ostinar
