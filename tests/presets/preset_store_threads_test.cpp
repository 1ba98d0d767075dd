// The shared store read from two threads while a third changes it: names
// come back whole, counts never name a missing entry (run under the thread
// sanitizer build to see races).

#include "store_fixture.h"

#include <atomic>
#include <thread>

namespace ostinar {
namespace {

class PresetStoreThreadsTest : public test::StoreTest {};

TEST_F(PresetStoreThreadsTest, ReadersSeeWholeNamesWhileATreeChanges) {
    putBank(0, "A", {"a1", "a2"});
    putBank(1, "B", {"b1"});
    for (const char* name : {"running1", "running2"}) putMarker(name);
    auto store = makeStore();
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    auto reader = [&] {
        while (!done) {
            const int all = store->bankCount();
            for (int b = 0; b <= all; ++b) {
                const std::string bank = store->bankName(b);
                if (bank.empty()) ++bad;
                for (int s = 0; s < store->subBankCount(b); ++s)
                    for (int p = 0; p < store->presetCount(b, s); ++p)
                        if (store->presetName(b, s, p).empty()) ++bad;
            }
        }
    };
    std::thread first(reader), second(reader);
    for (int round = 0; round < 5; ++round) {
        std::string bank = "T", subBank = "S", preset = "P";
        ASSERT_EQ(store->addBank(bank, subBank, preset), 0);
        std::string more = "Q";
        ASSERT_EQ(store->addPreset(more, store->indexOfBank(bank), 0), 0);
        putFile("modified" + std::to_string(store->instanceNumber()), "");
        ASSERT_EQ(store->pollForChanges(), 0);
        ASSERT_EQ(store->removeBank(store->indexOfBank(bank)), 0);
    }
    done = true;
    first.join();
    second.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(store->bankCount(), 2);
}

}  // namespace
}  // namespace ostinar
