// The updater's small facilities: listener order and membership, the scope
// timer's units and log line, and the MD5 digest of a file.

#include "updater/events.h"
#include "updater/file_checksum.h"
#include "updater/timing.h"
#include "updater_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace Corvane {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using UpdateManager::ProductChangedEvent;

struct Recorder : IEventListener<ProductChangedEvent> {
    Recorder(std::vector<const Recorder*>& calls) : calls(calls) {}
    void OnEvent(const ProductChangedEvent& event) override {
        calls.push_back(this);
        skus.push_back(event.sku);
    }
    std::vector<const Recorder*>& calls;
    std::vector<std::string> skus;
};

TEST(EventSourceTest, NotifiesEachListenerOnceInAddressOrder) {
    std::vector<const Recorder*> calls;
    std::array<Recorder, 3> listeners{Recorder(calls), Recorder(calls), Recorder(calls)};
    EventSource<ProductChangedEvent> source;
    source.Notify({"none", "soft"});
    EXPECT_TRUE(calls.empty());

    // Added out of order, one of them twice, and a null entry.
    source.AddListener(&listeners[2]);
    source.AddListener(&listeners[0]);
    source.AddListener(&listeners[2]);
    source.AddListener(nullptr);
    source.Notify({"OST-1", "soft"});
    EXPECT_EQ(calls, (std::vector<const Recorder*>{&listeners[0], &listeners[2]}));
    EXPECT_EQ(listeners[2].skus, std::vector<std::string>{"OST-1"});

    // One removal undoes the double add; absent listeners are ignored.
    calls.clear();
    source.RemoveListener(&listeners[2]);
    source.RemoveListener(&listeners[1]);
    source.Notify({"OST-2", "soft"});
    EXPECT_EQ(calls, std::vector<const Recorder*>{&listeners[0]});
}

class TimingTest : public ostinar::test::UpdaterTest {};

TEST_F(TimingTest, ReportsWholeUnitsAndLogsItsScope) {
    {
        CTiming micros("micro scope", false);
        CTiming millis("ProcessProductInfo", true);
        EXPECT_EQ(micros.UnitName(), "micros");
        EXPECT_EQ(millis.UnitName(), "ms");
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        const std::int64_t elapsedMicros = micros.Elapsed();
        const std::int64_t elapsedMillis = millis.Elapsed();
        EXPECT_GE(elapsedMicros, 15000);
        EXPECT_LT(elapsedMicros, 15000 + 2000000);  // a busy machine may add to the sleep
        EXPECT_GE(elapsedMillis, 15);
        EXPECT_LE(elapsedMillis, elapsedMicros / 1000 + 1);
    }
    const std::string log = finishLog();
    EXPECT_THAT(log, MatchesRegex("(.|\n)*\\| timing +\\| notice \\| micro scope : [0-9]+ micros\n(.|\n)*"));
    EXPECT_THAT(log,
                MatchesRegex("(.|\n)*\\| timing +\\| notice \\| ProcessProductInfo : [0-9]+ ms\n(.|\n)*"));
}

class FileChecksumTest : public ostinar::test::TempFolderTest {};

TEST_F(FileChecksumTest, DigestsWholeFilesAcrossBlocks) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"empty", 0}, {"one block", 8192}, {"two blocks", 8193}, {"three blocks", 3 * 8192 - 1}};
    for (const auto& [name, size] : cases) {
        const std::string bytes = ostinar::test::servedBytes(size, unsigned(size));
        ostinar::test::writeBytes(temp_ / name, bytes);
        EXPECT_EQ(FileChecksum(temp_ / name), ostinar::test::md5Of(bytes)) << name;
    }
    EXPECT_EQ(FileChecksum(temp_ / "empty"), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(FileChecksumTest, MissingOrUnreadableFileHasNoDigest) {
    EXPECT_EQ(FileChecksum(temp_ / "missing"), "");
    EXPECT_EQ(FileChecksum(temp_), "");  // a folder holds no bytes to digest
}

}  // namespace
}  // namespace Corvane
