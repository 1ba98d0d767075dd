// The tree cache "kvbt.dat": what is written for a known library, and caches
// that must not be trusted.

#include "store_fixture.h"

#include <gmock/gmock.h>

namespace ostinar {
namespace {

using test::readBytes;
using ::testing::ElementsAre;

std::string record(const std::string& tag, const std::string& data) {
    return tag + char(data.size() >> 8) + char(data.size() & 0xFF) + data;
}

class TreeCacheTest : public test::StoreTest {
protected:
    std::string cacheBytes() const { return readBytes(dataPath() / "kvbt.dat"); }
    // A library with one user bank Keys/Main holding A and B.
    void putKeys() {
        putLibraryFile("P0/NomPreset", "Keys");
        putSubBank("P0", 0, "Main", {"A", "B"});
    }
    static std::string keysCache() {
        return record("ZORM", "0000") + record("NBBK", "01") + record("BANK", "Keys") +
               record("TYPE", "USER") + record("NBSB", "01") + record("SBNK", "Main") + record("NBPR", "02") +
               record("PRST", "A") + record("PRST", "B");
    }
};

TEST_F(TreeCacheTest, ReleaseWritesTheRecordsByteForByte) {
    putKeys();
    makeStore();
    EXPECT_EQ(cacheBytes(), keysCache());
}

TEST_F(TreeCacheTest, FactoryNameFilesGiveFactoryBanks) {
    putLibraryFile("P0/NomPreset", std::string("Brass FACTORY\0", 14));
    putSubBank("P0", 0, "Main", {"A"});
    auto store = makeStore();
    EXPECT_FALSE(store->isBankUser(0));
    store.reset();
    const std::string bytes = cacheBytes();
    EXPECT_NE(bytes.find(record("BANK", "Brass") + record("TYPE", "FACTORY")), std::string::npos);
}

TEST_F(TreeCacheTest, ACacheIsTrustedOnlyAfterASessionMarker) {
    putKeys();
    // A cache naming other presets: read only when the session marker says
    // it was written at a clean release.
    std::string other = keysCache();
    other.replace(other.rfind(record("PRST", "B")), 7, record("PRST", "Z"));
    putFile("kvbt.dat", other);
    putFile("session.dat", "");
    auto trusted = makeStore();
    EXPECT_EQ(trusted->presetName(0, 0, 1), "Z");
    EXPECT_FALSE(hasDataFile("session.dat"));
    trusted.reset();
    putFile("kvbt.dat", other);
    EXPECT_EQ(makeStore()->presetName(0, 0, 1), "B");
}

TEST_F(TreeCacheTest, HostileCachesRebuildFromTheFolders) {
    putKeys();
    const std::string good = keysCache();
    std::string noBanks = good;
    noBanks.replace(noBanks.find(record("NBBK", "01")), 8, record("NBBK", "00"));
    std::string otherTag = good;
    otherTag.replace(otherTag.find("NBBK"), 4, "XXXX");
    std::string longRecord = good;
    longRecord.replace(longRecord.find(record("BANK", "Keys")) + 4, 2, "\xFF\xFF");
    const std::string cutInPreset = good.substr(0, good.size() - 1);
    std::string zeroPresets = good;
    zeroPresets.replace(zeroPresets.find(record("NBPR", "02")), 8, record("NBPR", "-3"));
    struct Case {
        const char* what;
        std::string bytes;
    };
    for (const Case& c :
         {Case{"no banks", noBanks}, Case{"other tag", otherTag}, Case{"length 0xFFFF", longRecord},
          Case{"cut inside PRST", cutInPreset}, Case{"negative count", zeroPresets}, Case{"empty", ""}}) {
        putFile("kvbt.dat", c.bytes);
        putFile("session.dat", "");
        auto store = makeStore();
        EXPECT_EQ(store->bankCount(), 1) << c.what;
        EXPECT_EQ(store->presetCount(0, 0), 2) << c.what;
        EXPECT_EQ(store->presetName(0, 0, 1), "B") << c.what;
        store.reset();
        EXPECT_EQ(cacheBytes(), good) << c.what;
    }
}

TEST_F(TreeCacheTest, AnEmptyLevelNeverLoadsFromTheCache) {
    putLibraryFile("P0/NomPreset", "Keys");
    makeStore();
    EXPECT_EQ(cacheBytes(), record("ZORM", "0000") + record("NBBK", "01") + record("BANK", "Keys") +
                                record("TYPE", "USER") + record("NBSB", "00"));
    putFile("session.dat", "");
    auto store = makeStore();
    EXPECT_THAT(bankNames(*store), ElementsAre("Keys"));
    EXPECT_EQ(store->subBankCount(0), 0);
}

}  // namespace
}  // namespace ostinar
