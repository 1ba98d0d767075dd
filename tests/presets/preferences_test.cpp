#include "presets/preferences.h"
#include "presets/preference_lines.h"
#include "capturing_logger.h"
#include "presets_test_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ostinar {
namespace {

namespace fs = std::filesystem;
using test::CapturingLogger;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

juce::File toJuceFile(const fs::path& path) { return juce::File(juce::String::fromUTF8(path.c_str())); }

class PreferencesTest : public test::DataFolderTest {
protected:
    ~PreferencesTest() override { destroyPreferences(); }

    fs::path prefsPath() const { return dataPath() / "Ostinar.prefs"; }

    // A private store on the preferences file of the test's data folder.
    std::unique_ptr<jucePreferencesManagerImplementation> loadedStore() {
        auto store = std::make_unique<jucePreferencesManagerImplementation>();
        store->loadFromFile(preferencesFileInDataFolder());
        return store;
    }

    // Waits until the file holds something, or gives up after a long while.
    // Returns the moment the content was first seen.
    Clock::time_point waitForContent(const fs::path& path) {
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < giveUp) {
            if (!test::readBytes(path).empty()) return Clock::now();
            std::this_thread::sleep_for(milliseconds(1));
        }
        ADD_FAILURE() << "the preferences were never saved";
        return Clock::now();
    }
};

TEST_F(PreferencesTest, FileLivesInTheDataFolderAndIsCreatedEmptyWithItsFolder) {
    EXPECT_EQ(preferencesFileInDataFolder(), toJuceFile(prefsPath()));

    const fs::path deep = temp_ / "not" / "yet" / "Ostinar.prefs";
    jucePreferencesManagerImplementation store;
    store.loadFromFile(toJuceFile(deep));
    ASSERT_TRUE(fs::is_regular_file(deep));
    EXPECT_EQ(fs::file_size(deep), 0u);
    EXPECT_EQ(store.getAllProperties().size(), 0);
    EXPECT_EQ(store.getIntValue(kWindowHeightPreference, 646), 646);
}

TEST_F(PreferencesTest, ValuesAreWrittenAsKeyColonValueLinesWithCrLfAndReadBack) {
    {
        auto store = loadedStore();
        store->setValue(kWindowHeightPreference, 646);
        store->setValue(kConfigImportedPreference, true);
        EXPECT_TRUE(store->saveIfNeeded());
        EXPECT_EQ(test::readBytes(prefsPath()), "windowheight:646\r\nconfigimported:1\r\n");
    }
    auto again = loadedStore();
    EXPECT_EQ(again->getIntValue(kWindowHeightPreference, 0), 646);
    EXPECT_TRUE(again->getBoolValue(kConfigImportedPreference, false));
    EXPECT_EQ(again->getAllProperties().size(), 2) << "CR LF line ends leave no stray keys";
}

TEST_F(PreferencesTest, KeysAreComparedWithoutRegardToCase) {
    putFile("Ostinar.prefs", "WindowHeight:700\r\n");
    auto store = loadedStore();
    EXPECT_EQ(store->getIntValue("windowheight", 0), 700);
    EXPECT_TRUE(store->containsKey("WINDOWHEIGHT"));

    store->setValue("windowHEIGHT", 800);
    ASSERT_TRUE(store->saveIfNeeded());
    const std::string saved = test::readBytes(prefsPath());
    EXPECT_EQ(saved.find("700"), std::string::npos);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1) << "one key, one line: " << saved;
    EXPECT_EQ(loadedStore()->getIntValue("windowheight", 0), 800);
}

TEST_F(PreferencesTest, LinesSplitAtTheirFirstColonAndEmptyKeysAreSkipped) {
    putFile("Ostinar.prefs",
            "a:b:c\n"
            "novalue\r\n"
            ":orphan\n"
            "\n"
            "\r\n"
            "dup:first\n"
            "DUP:second\n"
            "spaced : value \n");
    auto store = loadedStore();

    struct Expected {
        const char* key;
        const char* value;
    };
    const Expected table[] = {{"a", "b:c"}, {"novalue", ""}, {"dup", "second"}, {"spaced ", " value "}};
    for (const Expected& e : table) {
        EXPECT_TRUE(store->containsKey(e.key)) << e.key;
        EXPECT_EQ(store->getValue(e.key, "missing"), juce::String(e.value)) << e.key;
    }
    EXPECT_EQ(store->getAllProperties().size(), 4) << "no empty key from ':orphan' or the empty lines";
}

// The pairs a set comparing keys without regard to case holds after storing
// the file's lines one by one, the plain way.
std::vector<PreferencePair> storedOneByOne(const std::string& text) {
    juce::StringPairArray set(true);
    readPreferenceLines(text.data(), text.size(),
                        [&](const juce::String& key, const juce::String& value) { set.set(key, value); });
    std::vector<PreferencePair> pairs;
    for (int i = 0; i < set.size(); ++i) pairs.push_back({set.getAllKeys()[i], set.getAllValues()[i]});
    return pairs;
}

TEST(PreferencePairs, EachKeyOnceInTheOrderOfItsFirstLineWithTheValueOfItsLast) {
    std::string grown;
    for (int i = 0; i < 3000; ++i)
        grown += (i % 2 ? "windowheight:" : "CONFIGIMPORTED:") + std::to_string(i) + "\n";
    const struct {
        const char* name;
        std::string text;
        std::vector<PreferencePair> pairs;
        bool pairsKnown = true;  // else only the set's own answer counts
    } cases[] = {
        {"empty", "", {}},
        {"one key in three spellings",
         "WindowHeight:1\nwindowheight:2\nWINDOWHEIGHT:3\n",
         {{"WindowHeight", "3"}}},
        {"interleaved keys", "a:1\nb:1\nA:2\nc:1\nB:2\n", {{"a", "2"}, {"b", "2"}, {"c", "1"}}},
        {"a later line empties the value", "a:full\na\n", {{"a", ""}}},
        {"non-ASCII values",
         "Café:crème\nCAFé:brûlée\n",
         {{juce::String::fromUTF8("Café"), juce::String::fromUTF8("brûlée")}}},
        // Which letters past ASCII have a case is the locale's: only the set's own answer counts.
        {"non-ASCII keys", "\xc3\x89t\xc3\xa9:1\n\xc3\xa9t\xc3\xa9:x\n\xc3\xa9T\xc3\x89:2\n", {}, false},
        {"a file grown by repeating its lines",
         grown,
         {{"CONFIGIMPORTED", "2998"}, {"windowheight", "2999"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pairs = distinctPreferencePairs(c.text.data(), c.text.size(), kMaxPreferenceKeys);
        ASSERT_TRUE(pairs);
        EXPECT_EQ(*pairs, storedOneByOne(c.text)) << "as the set itself would hold them";
        if (c.pairsKnown) {
            EXPECT_EQ(*pairs, c.pairs);
        }
    }
}

TEST(PreferencePairs, MoreDifferentKeysThanAllowedGiveNothing) {
    std::string text = "same:0\n";
    for (int i = 0; i < 4; ++i) text += "key" + std::to_string(i) + ":v\nSAME:" + std::to_string(i) + "\n";
    EXPECT_EQ(distinctPreferencePairs(text.data(), text.size(), 5)->size(), 5u);
    EXPECT_FALSE(distinctPreferencePairs(text.data(), text.size(), 4)) << "five keys, four allowed";
}

// A save puts this store's own changes since it read the file over what the
// file holds now: another process's keys, and its changes of keys this store
// left alone, stay.
TEST(PreferencePairs, ASaveMergesTheChangesMadeHereIntoWhatTheFileHoldsNow) {
    using Pairs = std::vector<PreferencePair>;
    struct Case {
        const char* what;
        Pairs onDisk, base, mine, expected;
    };
    const std::vector<Case> cases = {
        {"a key another process added stays",
         {{"a", "1"}, {"c", "3"}},
         {{"a", "1"}},
         {{"a", "1"}, {"b", "2"}},
         {{"a", "1"}, {"c", "3"}, {"b", "2"}}},
        {"a key changed here takes this value", {{"a", "5"}}, {{"a", "1"}}, {{"a", "2"}}, {{"a", "2"}}},
        {"a key changed elsewhere only keeps that value",
         {{"a", "5"}},
         {{"a", "1"}},
         {{"a", "1"}},
         {{"a", "5"}}},
        {"a key removed here goes",
         {{"a", "1"}, {"b", "2"}},
         {{"a", "1"}, {"b", "2"}},
         {{"a", "1"}},
         {{"a", "1"}}},
        {"a key removed elsewhere stays gone",
         {{"a", "1"}},
         {{"a", "1"}, {"b", "2"}},
         {{"a", "1"}, {"b", "2"}},
         {{"a", "1"}}},
        {"keys compare without regard to case",
         {{"windowheight", "600"}},
         {},
         {{"WindowHeight", "700"}},
         {{"windowheight", "700"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mergedPreferencePairs(c.onDisk, c.base, c.mine), c.expected) << c.what;
}

// Two processes' stores on one file, each saving its own change: both stay,
// and each store then holds the other's too.
TEST_F(PreferencesTest, ASaveKeepsTheKeysAnotherProcessSavedMeanwhile) {
    putFile("Ostinar.prefs", "windowheight:600\r\n");
    auto first = loadedStore();
    auto second = loadedStore();
    first->setValue(kConfigImportedPreference, true);
    ASSERT_TRUE(first->saveIfNeeded());
    second->setValue(kWindowHeightPreference, 700);
    ASSERT_TRUE(second->saveIfNeeded());
    EXPECT_EQ(test::readBytes(prefsPath()), "windowheight:700\r\nconfigimported:1\r\n");
    EXPECT_TRUE(second->getBoolValue(kConfigImportedPreference, false));
    first->setValue("theme", "dark");
    ASSERT_TRUE(first->saveIfNeeded());
    EXPECT_EQ(test::readBytes(prefsPath()), "windowheight:700\r\nconfigimported:1\r\ntheme:dark\r\n");
}

TEST_F(PreferencesTest, FileDamagedBeyondTheCapsIsNotUsedAndNeverWrittenOver) {
    std::string manyKeys;
    for (std::size_t i = 0; i <= kMaxPreferenceKeys; ++i) manyKeys += "key" + std::to_string(i) + ":1\n";
    const std::string line = "windowheight:512\n";
    std::string atSizeCap(kMaxPreferencesFileBytes - kMaxPreferencesFileBytes % line.size(), '\n');
    for (std::size_t at = 0; at + line.size() <= atSizeCap.size(); at += line.size())
        atSizeCap.replace(at, line.size(), line);
    atSizeCap.resize(kMaxPreferencesFileBytes, '\n');
    const struct {
        const char* name;
        std::string text;
        bool read;
    } cases[] = {
        {"as many keys as allowed", manyKeys.substr(manyKeys.find('\n') + 1), true},
        {"one key more", manyKeys, false},
        {"as large as allowed", atSizeCap, true},
        {"one byte larger", atSizeCap + "\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putFile("Ostinar.prefs", c.text);
        {
            jucePreferencesManagerImplementation store;
            store.getAllProperties().set("earlier", "kept");
            store.loadFromFile(preferencesFileInDataFolder());
            EXPECT_EQ(store.getValue("earlier"), "kept") << "a load only adds to the set";
            EXPECT_EQ(store.containsKey("key1") || store.containsKey(kWindowHeightPreference), c.read);
            store.setValue(kConfigImportedPreference, true);
            EXPECT_EQ(store.saveIfNeeded(), c.read);
            if (c.read) continue;
            EXPECT_EQ(test::readBytes(prefsPath()), c.text) << "the user's file stays as it was";

            // Mended by the user, the file is read by the next load and written again.
            putFile("Ostinar.prefs", "windowheight:600\n");
            store.loadFromFile(preferencesFileInDataFolder());
            EXPECT_TRUE(store.saveIfNeeded()) << "the change was still pending";
        }
        auto again = loadedStore();
        EXPECT_EQ(again->getIntValue(kWindowHeightPreference, 0), 600);
        EXPECT_TRUE(again->getBoolValue(kConfigImportedPreference, false));
        EXPECT_EQ(again->getValue("earlier"), "kept");
    }
}

TEST_F(PreferencesTest, DamagedFileLoadsWhatCanBeReadAndSavesCleanly) {
    std::string damaged = "windowheight:512\n";
    damaged += std::string("junk\0junk\n", 10);
    damaged += std::string(300000, 'k') + ":long\n";
    damaged += "\xff\xfe:\xc3\n";
    damaged += "configimported:1";  // no final line end
    putFile("Ostinar.prefs", damaged);

    auto store = loadedStore();
    EXPECT_EQ(store->getIntValue(kWindowHeightPreference, 0), 512);
    EXPECT_EQ(store->getValue(juce::String::repeatedString("k", 300000)), "long");
    EXPECT_TRUE(store->getBoolValue(kConfigImportedPreference, false))
        << "the last line counts without a line end";

    store->setValue(kWindowHeightPreference, 600);
    ASSERT_TRUE(store->saveIfNeeded());
    auto again = loadedStore();
    EXPECT_EQ(again->getIntValue(kWindowHeightPreference, 0), 600);
    EXPECT_TRUE(again->getBoolValue(kConfigImportedPreference, false));
}

TEST_F(PreferencesTest, LinesThatAreNotUtf8AreSkippedAndTheLinesAroundThemRead) {
    // Each damaged line sits between two good ones; the sanitizer build checks
    // that no byte outside the file is read.
    const std::string damagedLines[] = {
        std::string("\xfd\x30\x77\x3a\x30\xff", 6),
        "\xc3",
        "key\xe2\x82:value",
        "k:\xf0\x9f\x98",
        "\xed\xa0\x80:surrogate",
        "\xc0\xaf:overlong",
        "\xf8\x88\x80\x80\x80:five",
    };
    for (const std::string& damaged : damagedLines) {
        putFile("Ostinar.prefs", "windowheight:512\n" + damaged + "\nconfigimported:1\n");
        auto store = loadedStore();
        EXPECT_EQ(store->getIntValue(kWindowHeightPreference, 0), 512);
        EXPECT_TRUE(store->getBoolValue(kConfigImportedPreference, false));
        EXPECT_EQ(store->getAllProperties().size(), 2) << "nothing is read from the damaged line";
    }
    putFile("Ostinar.prefs", "caf\xc3\xa9:cr\xc3\xa8me\r");
    EXPECT_EQ(loadedStore()->getValue(juce::String::fromUTF8("caf\xc3\xa9")),
              juce::String::fromUTF8("cr\xc3\xa8me"));
}

TEST_F(PreferencesTest, LoadingAndReadingExistingValuesScheduleNoSave) {
    // LF line ends on disk would become CR LF with any save.
    const std::string original = "windowheight:700\nconfigimported:1\n";
    putFile("Ostinar.prefs", original);
    {
        auto store = loadedStore();
        EXPECT_EQ(store->getValueWithDefault(kWindowHeightPreference, "646"), "700");
        store->setValue(kConfigImportedPreference, "1");     // the same value is no change
        store->loadFromFile(preferencesFileInDataFolder());  // every new instance loads again
        EXPECT_TRUE(store->saveIfNeeded());
        std::this_thread::sleep_for(milliseconds(400));
    }
    EXPECT_EQ(test::readBytes(prefsPath()), original);
}

TEST_F(PreferencesTest, MissingValueWithDefaultIsStoredAndSaved) {
    auto store = loadedStore();
    EXPECT_EQ(store->getValueWithDefault(kWindowHeightPreference, "646"), "646");
    EXPECT_TRUE(store->containsKey(kWindowHeightPreference));
    store.reset();
    EXPECT_EQ(test::readBytes(prefsPath()), "windowheight:646\r\n");
}

TEST_F(PreferencesTest, ChangeIsSavedAboutThreeHundredMillisecondsLater) {
    auto store = loadedStore();
    const Clock::time_point changed = Clock::now();
    store->setValue(kWindowHeightPreference, 646);
    const Clock::time_point written = waitForContent(prefsPath());
    EXPECT_GE(written - changed, milliseconds(300));
    EXPECT_LT(written - changed, milliseconds(3000));
    EXPECT_EQ(test::readBytes(prefsPath()), "windowheight:646\r\n");
}

TEST_F(PreferencesTest, BurstOfChangesIsSavedOnceAfterTheLastOne) {
    auto store = loadedStore();
    store->setValue("first", 1);
    std::this_thread::sleep_for(milliseconds(40));
    store->setValue("second", 2);
    std::this_thread::sleep_for(milliseconds(40));
    const Clock::time_point last = Clock::now();
    store->setValue("third", 3);
    // An earlier save (one counted from the first change) would show here
    // before 300 ms after the last change.
    const Clock::time_point written = waitForContent(prefsPath());
    EXPECT_GE(written - last, milliseconds(300));
    EXPECT_EQ(test::readBytes(prefsPath()), "first:1\r\nsecond:2\r\nthird:3\r\n");
}

TEST_F(PreferencesTest, PendingChangeIsSavedWhenTheStoreIsDestroyed) {
    auto* shared = getPreferences();
    ASSERT_NE(shared, nullptr);
    shared->loadFromFile(preferencesFileInDataFolder());
    shared->setValue(kConfigImportedPreference, true);
    destroyPreferences();
    EXPECT_EQ(test::readBytes(prefsPath()), "configimported:1\r\n");

    auto* fresh = getPreferences();
    ASSERT_NE(fresh, nullptr);
    fresh->loadFromFile(preferencesFileInDataFolder());
    EXPECT_TRUE(fresh->getBoolValue(kConfigImportedPreference, false));
}

TEST_F(PreferencesTest, FailedSaveIsReportedAndRetried) {
    // A file where the maker's folder should be: nothing below it can be
    // created, whatever the user's rights.
    writeOutside("Corvane", "in the way");
    CapturingLogger logger;
    {
        auto store = loadedStore();
        EXPECT_EQ(store->getAllProperties().size(), 0);
        store->setValue(kWindowHeightPreference, 646);
        EXPECT_FALSE(store->saveIfNeeded());
        EXPECT_FALSE(store->saveIfNeeded()) << "the change is still unsaved";
        EXPECT_EQ(store->getIntValue(kWindowHeightPreference, 0), 646) << "the value stays in memory";
    }
    EXPECT_EQ(logger.count("Cannot save preferences file"), 1)
        << "the destruction tried once more and said so";

    jucePreferencesManagerImplementation noFile;
    noFile.setValue("key", 1);
    EXPECT_FALSE(noFile.saveIfNeeded()) << "a store without a file cannot save";
}

TEST_F(PreferencesTest, ParallelFirstUsesShareOneStore) {
    constexpr int kThreads = 8;
    std::atomic<bool> go{false};
    std::vector<jucePreferencesManagerImplementation*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            jucePreferencesManagerImplementation* store = getPreferences();
            seen[std::size_t(t)] = store;
            store->loadFromFile(preferencesFileInDataFolder());
            store->setValue("thread" + juce::String(t), t);
        });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();

    ASSERT_NE(seen[0], nullptr);
    for (jucePreferencesManagerImplementation* store : seen) EXPECT_EQ(store, seen[0]);
    destroyPreferences();

    auto reloaded = loadedStore();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(reloaded->getIntValue("thread" + juce::String(t), -1), t);
}

}  // namespace
}  // namespace ostinar
