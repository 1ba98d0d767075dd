// The hosted plug-in's state carried in Plugshell's own chunk, and the
// values of all parameters in the chunk every effect keeps: saved, moved
// between instances and restored; records of any size or content restored
// without harm.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/aax/parameter_chunk.h"
#include "plugshell/plugshell_config.h"
#include "tests/plugshell/plugshell_test_support.h"

namespace ostinar::test {
namespace {

constexpr std::int32_t kTailBytes = 60;

const SavedChunk* findChunk(const std::vector<SavedChunk>& chunks, AAX_CTypeID id) {
    for (const SavedChunk& chunk : chunks)
        if (chunk.id == id) return &chunk;
    return nullptr;
}

class OstinarStateTest : public PlugshellTest {
protected:
    OstinarStateTest() { tree_.placeOstinar(OSTINAR_SO); }
};

TEST_F(OstinarStateTest, TheStateMovesBetweenInstancesByteForByte) {
    FakeAaxInstance& first = tree_.newInstance();
    std::int32_t count = 0;
    ASSERT_EQ(first.effect().GetNumberOfChunks(&count), AAX_SUCCESS);
    ASSERT_EQ(count, 2);
    AAX_CTypeID ids[2] = {};
    first.effect().GetChunkIDFromIndex(0, &ids[0]);
    first.effect().GetChunkIDFromIndex(1, &ids[1]);
    EXPECT_EQ(ids[0], AAX_CEffectParameters::kParameterValuesChunkID);
    EXPECT_EQ(ids[1], cWrapper_ProductID);

    const std::vector<SavedChunk> fresh = first.saveChunks();
    ASSERT_EQ(first.automate("12", 0.25), AAX_SUCCESS);
    ASSERT_EQ(first.automate("40", 0.9), AAX_SUCCESS);
    const std::vector<SavedChunk> saved = first.saveChunks();
    const SavedChunk* state = findChunk(saved, cWrapper_ProductID);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->data.size(), 3452u);
    // The tail the size counts beyond the plug-in's own bytes is zero.
    EXPECT_THAT(std::vector<std::uint8_t>(state->data.end() - kTailBytes, state->data.end()),
                ::testing::Each(0));
    EXPECT_NE(state->data, findChunk(fresh, cWrapper_ProductID)->data);

    FakeAaxInstance& second = tree_.newInstance();
    ASSERT_EQ(second.restoreChunks(saved), AAX_SUCCESS);
    EXPECT_EQ(second.value("12"), 0.25);
    EXPECT_EQ(second.value("40"), 0.9);
    const std::vector<SavedChunk> moved = second.saveChunks();
    ASSERT_EQ(moved.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(moved[i].id, saved[i].id);
        EXPECT_EQ(moved[i].data, saved[i].data) << "chunk " << i;
    }
}

TEST_F(OstinarStateTest, AnyRecordRestoresWithoutHarm) {
    FakeAaxInstance& instance = tree_.newInstance();
    const std::vector<SavedChunk> before = instance.saveChunks();
    std::mt19937 random(7);
    const auto garbage = [&random](std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        for (auto& byte : bytes) byte = std::uint8_t(random());
        return bytes;
    };
    struct Case {
        const char* what;
        std::int32_t fSize;
        std::size_t held;
        AAX_Result result;
    };
    const Case cases[] = {
        {"empty", 0, 0, AAX_ERROR_MALFORMED_CHUNK},
        {"shorter than the tail", 59, 59, AAX_ERROR_MALFORMED_CHUNK},
        {"a negative size", -1, 16, AAX_ERROR_MALFORMED_CHUNK},
        {"the tail alone", 60, 60, AAX_SUCCESS},
        {"a little garbage", 61, 61, AAX_SUCCESS},
        {"garbage of the right size", 3452, 3452, AAX_SUCCESS},
        {"huge garbage", 1 << 22, 1 << 22, AAX_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(instance.restoreChunk(cWrapper_ProductID, c.fSize, garbage(c.held)), c.result);
        const std::vector<SavedChunk> after = instance.saveChunks();
        EXPECT_EQ(findChunk(after, cWrapper_ProductID)->data.size(), 3452u);
        std::int32_t count = 0;
        instance.effect().GetNumberOfParameters(&count);
        EXPECT_EQ(count, 345);
    }
    // A good record still restores what was saved.
    ASSERT_EQ(instance.restoreChunks(before), AAX_SUCCESS);
    const std::vector<SavedChunk> restored = instance.saveChunks();
    EXPECT_EQ(findChunk(restored, cWrapper_ProductID)->data, findChunk(before, cWrapper_ProductID)->data);
}

class FixtureStateTest : public PlugshellTest {
protected:
    FixtureStateTest() : fixture_(OWN_FIXTURE_SO) {
        tree_.placeOstinar(OWN_FIXTURE_SO);
        std::memset(static_cast<void*>(&fixture_.probe()), 0, sizeof(FixtureProbe));
    }
    FixtureHandle fixture_;
};

TEST_F(FixtureStateTest, AStateOfNBytesIsSavedAsNPlusTheTailAndRestoredAsExactlyN) {
    FakeAaxInstance& instance = tree_.newInstance();
    FixtureProbe& probe = fixture_.probe();
    for (std::int32_t n : {0, 1, 100, kFixtureChunkCapacity}) {
        SCOPED_TRACE(n);
        probe.chunkSize = n;
        for (std::int32_t i = 0; i < n; ++i) probe.chunk[i] = std::uint8_t(i * 7 + 1);
        std::uint32_t size = 0;
        ASSERT_EQ(instance.effect().GetChunkSize(cWrapper_ProductID, &size), AAX_SUCCESS);
        EXPECT_EQ(size, std::uint32_t(n + kTailBytes));
        const std::vector<SavedChunk> chunks = instance.saveChunks();
        const SavedChunk* saved = findChunk(chunks, cWrapper_ProductID);
        ASSERT_NE(saved, nullptr);
        ASSERT_EQ(saved->data.size(), std::size_t(n + kTailBytes));
        EXPECT_TRUE(std::equal(probe.chunk, probe.chunk + n, saved->data.begin()));
        EXPECT_THAT(std::vector<std::uint8_t>(saved->data.begin() + n, saved->data.end()),
                    ::testing::Each(0));

        const int calls = probe.setChunkCalls;
        ASSERT_EQ(instance.restoreChunk(cWrapper_ProductID, std::int32_t(saved->data.size()), saved->data),
                  AAX_SUCCESS);
        EXPECT_EQ(probe.setChunkCalls, calls + 1);
        EXPECT_EQ(probe.lastSetChunkSize, n);
        EXPECT_TRUE(std::equal(probe.chunk, probe.chunk + n, probe.lastSetChunk));
    }
}

TEST_F(FixtureStateTest, ARecordShorterThanItsTailNeverReachesThePlugin) {
    FakeAaxInstance& instance = tree_.newInstance();
    FixtureProbe& probe = fixture_.probe();
    for (std::int32_t fSize : {-100000, -1, 0, 1, 59}) {
        SCOPED_TRACE(fSize);
        EXPECT_EQ(instance.restoreChunk(cWrapper_ProductID, fSize, std::vector<std::uint8_t>(64, 0xAB)),
                  AAX_ERROR_MALFORMED_CHUNK);
    }
    EXPECT_EQ(probe.setChunkCalls, 0);
    // Another chunk's restore leaves the instance out of its setting state.
    EXPECT_EQ(instance.restoreChunk(0x12345678, 64, std::vector<std::uint8_t>(64)),
              AAX_ERROR_INVALID_CHUNK_ID);
}

TEST_F(FixtureStateTest, AStateThatOutgrewTheHostsRecordIsRefusedNotCut) {
    FakeAaxInstance& instance = tree_.newInstance();
    fixture_.probe().chunkSize = 100;
    ChunkRecord record(100 + kTailBytes - 1);
    EXPECT_EQ(instance.effect().GetChunk(cWrapper_ProductID, record.get()), AAX_ERROR_CHUNK_TOO_SMALL);
    EXPECT_EQ(record.get()->fSize, 100 + kTailBytes - 1);
}

TEST_F(FixtureStateTest, ParameterValuesMoveBetweenInstancesAndABrokenRecordChangesNothing) {
    FakeAaxInstance& first = tree_.newInstance();
    first.automate("MasterBypassID", 1.0);
    first.automate("3", 0.75);
    const std::vector<SavedChunk> chunks = first.saveChunks();
    const SavedChunk values = *findChunk(chunks, AAX_CEffectParameters::kParameterValuesChunkID);
    tree_.endInstances();

    FakeAaxInstance& second = tree_.newInstance();
    const int calls = fixture_.probe().setParameterCalls[3];
    ASSERT_EQ(second.restoreChunks({values}), AAX_SUCCESS);
    EXPECT_EQ(second.value("MasterBypassID"), 1.0);
    EXPECT_EQ(second.value("3"), 0.75);
    // A restored value is a change the plug-in hears about.
    EXPECT_EQ(fixture_.probe().setParameterCalls[3], calls + 1);
    EXPECT_EQ(fixture_.probe().values[3], 0.75f);

    std::vector<std::uint8_t> broken = values.data;
    broken.pop_back();
    EXPECT_EQ(second.restoreChunk(values.id, std::int32_t(broken.size()), broken), AAX_ERROR_MALFORMED_CHUNK);
    second.automate("3", 0.5);
    EXPECT_EQ(second.restoreChunk(values.id, std::int32_t(broken.size()), broken), AAX_ERROR_MALFORMED_CHUNK);
    EXPECT_EQ(second.value("3"), 0.5);
}

TEST(ParameterChunkTest, ReadsWhatWasWrittenAndRefusesEveryOtherShape) {
    const std::vector<ParameterChunkEntry> entries = {{"MasterBypassID", 1.0}, {"0", 0.25}, {"343", -0.0}};
    const std::vector<std::uint8_t> good = WriteParameterChunk(entries);
    const auto read = ReadParameterChunk(good.data(), good.size());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ((*read)[i].id, entries[i].id);
        EXPECT_EQ(std::memcmp(&(*read)[i].value, &entries[i].value, sizeof(double)), 0);
    }

    const auto with = [&good](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case refused[] = {
        {"nothing", {}},
        {"a header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 7)},
        {"another magic", with(0, 'X')},
        {"more entries than bytes", with(4, 4)},
        {"a huge count", with(7, 0xFF)},
        {"fewer entries than bytes", with(4, 2)},
        {"an empty id", with(8, 0)},
        {"an id running past the end", with(8, 0xFF)},
        {"a last value cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"bytes after the last entry",
         [&good] {
             std::vector<std::uint8_t> bytes = good;
             bytes.push_back(0);
             return bytes;
         }()},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ReadParameterChunk(c.bytes.data(), c.bytes.size()));
    }
    EXPECT_FALSE(ReadParameterChunk(nullptr, 16));
}

}  // namespace
}  // namespace ostinar::test
