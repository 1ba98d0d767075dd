// The shared repository of configurations in a private data folder.
#include "controlmap/control_map_repository.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <atomic>
#include <filesystem>
#include <string>
#include <set>
#include <thread>
#include <vector>

#include "controlmap/configuration_ids.h"
#include "controlmap/configurations_file.h"
#include "controlmap/xml_file.h"
#include "tests/presets/capturing_logger.h"
#include "support/fault_shim.h"
#include "support/process_test_support.h"
#include "support/temp_folder.h"
#include "tests/controlmap/repository_fixture.h"

namespace ostinar {
namespace {

using test::ControlMapRepositoryTest;
using test::juceFile;
using test::Repository;

// The files are taken in the order of their names, so "a" keeps the contested 3 and "b" moves to
// the smallest id nobody holds, 0.
TEST_F(ControlMapRepositoryTest, TwoFilesWithOneIdEndUpWithThatIdAndTheSmallestFreeOne) {
    writeMap("a", " id=\"3\"");
    writeMap("b", " id=\"3\"");
    Repository::Reference repository = open();
    ASSERT_EQ(repository->names(), (std::vector<juce::String>{"a", "b"}));
    EXPECT_EQ(repository->get("a")->getId(), 3);
    EXPECT_EQ(repository->get("b")->getId(), 0);
    // The name is the file's, not the one inside it.
    EXPECT_EQ(repository->get("a")->getName(), "a");
    // The lookup by id follows the new id, and an id without an owner gives an empty name instead
    // of an error.
    EXPECT_EQ(repository->nameOfId(0), "b");
    EXPECT_EQ(repository->nameOfId(7), "");
}

// A fresh id is none that a file of the folder holds, so a file read later
// keeps the id a project may have stored.
TEST_F(ControlMapRepositoryTest, FilesWithoutIdsAfterTheFirstGetFreshOnes) {
    writeMap("a", "");
    writeMap("b", "");
    writeMap("c", " id=\"0\"");
    Repository::Reference repository = open();
    // The first file without an id stays at -1. The second needs a real one and gets 1, because 0
    // belongs to "c", although "c" comes later in the order of names.
    EXPECT_EQ(repository->get("a")->getId(), -1);
    EXPECT_EQ(repository->get("b")->getId(), 1);
    EXPECT_EQ(repository->get("c")->getId(), 0);
}

TEST_F(ControlMapRepositoryTest, TheDefaultIsTheNamedConfigurationElseTheFirstByName) {
    writeMap("b", " id=\"1\"");
    writeMap("a", " id=\"2\"");
    writeDefault("b");
    // The reference is a temporary that dies within this statement. That releases the repository,
    // so the default written next is read by a new scan and not hidden by a repository still in
    // memory.
    EXPECT_EQ(currentName(*std::make_unique<Repository::Reference>(open())), "b");
    writeDefault("gone");
    // No file is called "gone", so the first name wins: "a", although its id 2 is higher than the
    // id 1 of "b".
    EXPECT_EQ(currentName(*std::make_unique<Repository::Reference>(open())), "a");
}

TEST_F(ControlMapRepositoryTest, RemovingTheCurrentConfigurationPassesCurrentOn) {
    for (const char* name : {"A", "B", "C"}) writeMap(name, "");
    writeDefault("B");
    Repository::Reference repository = open();
    ASSERT_EQ(currentName(repository), "B");
    // Current passes to the next name in order, from "B" to "C". "C" is the last, so removing it
    // falls back to "A", and after "A" there is none.
    repository->remove("B");
    EXPECT_EQ(currentName(repository), "C");
    repository->remove("C");
    EXPECT_EQ(currentName(repository), "A");
    repository->remove("A");
    EXPECT_EQ(currentName(repository), "<none>");
    try {
        repository->remove("A");
        FAIL();
    } catch (const ControlMapNotFound& e) {
        EXPECT_STREQ(e.what(), "could not remove configuration, does not exists");
    }
    // Releases the only reference, which is what triggers the final save; until then the files are
    // still in the folder.
    repository.reset();
    // The files went at the final save; the default on disk stays what it was.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "B.xml"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "A.xml"));
    // With no current configuration left there is no name to store, so the save does not touch the
    // default.
    EXPECT_EQ(defaultOnDisk(), "B");
}

// The save at the close has to delete removed files before it writes added ones. In the other
// order the new "A.xml" would be deleted along with the old one.
TEST_F(ControlMapRepositoryTest, ARemovedNameAddedAgainIsWrittenAfterTheOldFileIsDeleted) {
    writeMap("A", " id=\"1\"", 7, 6);
    writeMap("B", " id=\"2\"", 7, 6);
    {
        // The block around this reference ends its life, so the checks after the block see the
        // folder as the final save left it.
        Repository::Reference repository = open();
        repository->remove("A");
        repository->remove("B");
        EXPECT_TRUE(std::filesystem::exists(folder_ / "A.xml")) << "nothing on disk changes before the end";
        ControlMap fresh(repository->nextFreeId(), "A");
        // Ties controller 8 to parameter 9, where the old file tied 7 to 6, so the two versions of
        // "A" can be told apart afterwards.
        fresh.assign(kControllerTypeCc, 8, 9);
        repository->add("A", fresh);
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "B.xml"));
    Repository::Reference repository = open();
    ASSERT_TRUE(repository->contains("A"));
    EXPECT_EQ(repository->get("A")->controllerOf(9), 8);
    // -1 means that no controller is tied to the parameter: nothing of the old file was merged
    // into the new map.
    EXPECT_EQ(repository->get("A")->controllerOf(6), -1);
}

TEST_F(ControlMapRepositoryTest, NamesThatCannotBeAFileOfTheFolderAreRefused) {
    Repository::Reference repository = open();
    repository->add("kept", ControlMap(1, "kept"));
    // 251 bytes and the four of ".xml" make 255, the longest file name that common file systems
    // take.
    const std::string longest(251, 'n');
    // Among these are names made only of blanks, including a no-break space and an ideographic
    // space, names with separators or control characters, and the noncharacter U+FFFF. The last
    // one has 251 characters but 252 bytes, since its final letter takes two, so it shows that the
    // limit counts bytes.
    const std::vector<std::string> refused = {"",
                                              " ",
                                              "   ",
                                              " \xc2\xa0\xe3\x80\x80",
                                              "../x",
                                              "a/b",
                                              "a\\b",
                                              "tab\there",
                                              "bell\x07",
                                              "x\xef\xbf\xbf",
                                              std::string(300, 'n'),
                                              longest + "n",
                                              std::string(250, 'n') + "\xc3\xa9"};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name.substr(0, 20));
        try {
            // The id 5 and the map itself are valid, so the name alone can be the cause of the
            // refusal.
            repository->add(juce::String::fromUTF8(name.c_str()), ControlMap(5, "x"));
            FAIL();
        } catch (const ControlMapInvalidName& e) {
            EXPECT_STREQ(e.what(), "could not add configuration, invalid name");
        }
    }
    EXPECT_EQ(repository->names(), std::vector<juce::String>{"kept"});
    repository->add(juce::String(longest), ControlMap(2, "y"));
    // Two dots with ".xml" behind them make "...xml", an ordinary file name that stays in the
    // folder, so this one is accepted while "../x" is not.
    repository->add("..", ControlMap(3, "z"));
    repository.reset();
    EXPECT_TRUE(std::filesystem::exists(folder_ / (longest + ".xml")));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "...xml"));
    // This is where "../x" would have been written had its separator been let through.
    EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "x.xml"));
}

TEST_F(ControlMapRepositoryTest, FilesThatCannotBeReadAreReportedOnceAndNeverListedTakenOrWritten) {
    struct Unreadable {
        std::string file;
        std::string bytes;
        std::string reason;
    };
    // The last entry is the properties file and not a map: it is reported and left alone in the
    // same way, but it blocks no configuration name.
    const std::vector<Unreadable> unreadable = {
        {"entity.xml", "<p>&<a>&#Xa;", "it refers to an entity other than the predefined five"},
        {"foreign.xml", "<preset name=\"x\" id=\"4\"/>", "it is no control map"},
        {"configurations.props", "<p>&<a>&#Xa;", "it refers to an entity other than the predefined five"},
    };
    for (const Unreadable& u : unreadable) test::writeBytes(folder_ / u.file, u.bytes);
    writeMap("good", " id=\"1\"");
    // Must exist before the folder is opened, because the scan is what reports the unreadable
    // files.
    test::CapturingLogger logger;
    {
        Repository::Reference repository = open();
        Repository::Reference second = Repository::getInstance();
        // Setting the same folder through a second reference must not report the files again; the
        // counts of 1 below would become 2.
        second->setFolder(juceFile(folder_));
        EXPECT_EQ(repository->names(), std::vector<juce::String>{"good"});
        EXPECT_EQ(currentName(repository), "good");
        // An unreadable file still occupies its name. If the add went through, the save at the
        // close would write over a file of the user's that could not be read.
        for (const char* taken : {"entity", "foreign"})
            EXPECT_THROW(repository->add(taken, ControlMap(repository->nextFreeId(), taken)),
                         ControlMapAlreadyExists)
                << taken;
        // Its name is taken for an add, yet for a removal it does not exist, so the file cannot be
        // deleted through the repository either.
        EXPECT_THROW(repository->remove("entity"), ControlMapNotFound);
        repository->add("new", ControlMap(repository->nextFreeId(), "new"));
    }
    for (const Unreadable& u : unreadable) {
        SCOPED_TRACE(u.file);
        // Compared byte for byte after the close, since the final save writes the readable maps
        // into the same folder.
        EXPECT_EQ(test::readBytes(folder_ / u.file), u.bytes);
        EXPECT_EQ(logger.countContaining("Cannot read " + (folder_ / u.file).string() + ": " + u.reason), 1);
    }
    // Three files and three messages: neither the good map nor the id counter was reported.
    EXPECT_EQ(logger.countContaining("Cannot read"), 3);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "new.xml"));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    // The exact listing also catches temporary files left behind by the save. The hidden entry is
    // the id counter.
    EXPECT_EQ(files, (std::vector<std::string>{".configuration-ids", "configurations.props", "entity.xml",
                                               "foreign.xml", "good.xml", "new.xml"}));
}

TEST_F(ControlMapRepositoryTest, AnAddedCopyTakesItsStoredNameAndSavesAreCopiesToo) {
    Repository::Reference repository = open();
    ControlMap map(4, "other");
    map.assign(kControllerTypeCc, 1, 2);
    repository->add("live", map);
    // The map was called "other" when it was added; the stored copy takes the name it is filed
    // under.
    EXPECT_EQ(repository->get("live")->getName(), "live");
    try {
        repository->add("live", map);
        FAIL();
    } catch (const ControlMapAlreadyExists& e) {
        EXPECT_STREQ(e.what(), "could not add configuration, already exists");
    }
    // Changes the caller's map only. The stored one is expected to have this tie after the save,
    // again under its stored name and not as "other".
    map.assign(kControllerTypeCc, 3, 4);
    repository->save("live", map);
    EXPECT_EQ(repository->get("live")->controllerOf(4), 3);
    EXPECT_EQ(repository->get("live")->getName(), "live");
    ControlMap* stored = repository->get("live");
    // Hands the repository its own stored map as the source. A save that cleared the target before
    // copying would lose the tie of controller 1 to parameter 2, and one that replaced the object
    // would leave `stored` dangling.
    repository->save("live", *stored);
    EXPECT_EQ(stored->controllerOf(2), 1);
    try {
        repository->save("missing", map);
        FAIL();
    } catch (const ControlMapNotFound& e) {
        EXPECT_STREQ(e.what(), "could not save configuration, does not exists");
    }
    // Added after the scan: no current yet.
    EXPECT_EQ(repository->current(), nullptr);
}

TEST_F(ControlMapRepositoryTest, UnknownNamesShareOneUnnamedConfigurationThatIsNeverListedOrWritten) {
    Repository::Reference repository = open();
    ControlMap* unnamed = repository->get("nobody");
    // Both unknown names yield the same object, so callers get a usable map instead of null, but
    // what one of them changes in it the other sees.
    EXPECT_EQ(repository->get("somebody else"), unnamed);
    EXPECT_EQ(unnamed->getId(), -1);
    EXPECT_TRUE(unnamed->getName().isEmpty());
    // A tie gives the shared map content worth saving, so the empty folder at the end shows that
    // it is left out on purpose and not for being blank.
    unnamed->assign(kControllerTypeCc, 1, 1);
    EXPECT_TRUE(repository->names().empty());
    repository.reset();
    // With no configuration of its own the repository writes nothing, neither a properties file
    // nor an id counter.
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

// Asking for an id reserves it at once, before any map uses it. Two callers that both ask before
// they add therefore get different ids.
TEST_F(ControlMapRepositoryTest, HandedOutIdsAreNotHandedOutAgainUntilAnAddWithThemFails) {
    writeMap("a", " id=\"0\"");
    Repository::Reference repository = open();
    const int first = repository->nextFreeId();
    const int second = repository->nextFreeId();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // Uses 2 while 1 is still out, so the next id is 3: a reserved id is passed over even though
    // no map holds it yet.
    repository->add("b", ControlMap(second, "b"));
    EXPECT_EQ(repository->nextFreeId(), 3);
    // The name "a" exists already, so this add fails and gives up its id 1, which is the smallest
    // free one again for the next call.
    EXPECT_THROW(repository->add("a", ControlMap(first, "a")), ControlMapAlreadyExists);
    EXPECT_EQ(repository->nextFreeId(), first);
}

TEST_F(ControlMapRepositoryTest, TheLastReleaseWritesEveryConfigurationAndTheDefaultKeepingOtherKeys) {
    writeMap("b", " id=\"1\"");
    // Holds a plain value, the default and a value that is an XML element. Saving the default
    // rewrites this file, and the two other keys have to come through in their own forms.
    test::writeBytes(folder_ / "configurations.props",
                     "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"theme\" val=\"dark\"/>"
                     "<VALUE name=\"default\" val=\"b\"/><VALUE name=\"layout\"><grid rows=\"2\"/></VALUE>"
                     "</PROPERTIES>");
    {
        Repository::Reference first = open();
        Repository::Reference second = Repository::getInstance();
        EXPECT_EQ(first.get(), second.get());
        ControlMap map(first->nextFreeId(), "a");
        map.assign(kControllerTypeNrpn, 130, 12);
        first->add("a", map);
        // One of two references goes. The save belongs to the last one, so "a.xml" must not appear
        // yet.
        first.reset();
        EXPECT_FALSE(std::filesystem::exists(folder_ / "a.xml")) << "one reference is still out";
    }
    // The end of the block released the second reference, and with it the repository was saved.
    EXPECT_EQ(Repository::liveReferences(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "a.xml"));
    const juce::File props = juceFile(folder_ / "configurations.props");
    EXPECT_EQ(defaultOnDisk(), "b");
    EXPECT_EQ(readConfigurationsProperty(props, "theme"), "dark");
    // A value held as an element reads back as the text of that element.
    EXPECT_EQ(readConfigurationsProperty(props, "layout"), "<grid rows=\"2\"/>");

    Repository::Reference again = open();
    EXPECT_EQ(again->names(), (std::vector<juce::String>{"a", "b"}));
    // Reads the tie from the file the close wrote: type, controller and lower end all have to
    // survive the trip.
    EXPECT_EQ(again->get("a")->typeOf(12), kControllerTypeNrpn);
    EXPECT_EQ(again->get("a")->entryMin(kControllerTypeNrpn, 130, 12), 0.0f);
}

TEST_F(ControlMapRepositoryTest, AValueHeldAsXmlReadsAsThatXmlOnOneLineWhateverItHolds) {
    // Text, then an element with children of its own: the shape the library's
    // single-line writer cannot write.
    const std::string value = "<grid>rows <b><c x=\"&amp;\"/></b></grid>";
    test::writeBytes(folder_ / "configurations.props",
                     "<PROPERTIES><VALUE name=\"layout\">" + value + "</VALUE></PROPERTIES>");
    const juce::String read =
        readConfigurationsProperty(juceFile(folder_ / "configurations.props"), "layout");
    EXPECT_FALSE(read.containsAnyOf("\r\n")) << read;
    const std::string text = read.toStdString();
    // The text may be spaced differently from the original, so both are parsed and compared as
    // trees. The false passed below makes the order of attributes count as well.
    const ParsedXml again = parseGuardedXml(text.data(), text.size());
    const ParsedXml original = parseGuardedXml(value.data(), value.size());
    ASSERT_TRUE(again) << again.problem;
    EXPECT_TRUE(again.root->isEquivalentTo(original.root.get(), false)) << text;
}

TEST_F(ControlMapRepositoryTest, AnEmptyFolderHasNoCurrentAndLeavesTheDefaultAlone) {
    const std::string props = "<PROPERTIES><VALUE name=\"default\" val=\"Z\"/></PROPERTIES>";
    // The stored default names a configuration that has no file. It must outlive a session that
    // finds no maps, in case the file turns up later.
    test::writeBytes(folder_ / "configurations.props", props);
    Repository::Reference repository = open();
    EXPECT_EQ(repository->current(), nullptr);
    repository.reset();
    // Equal bytes show that the file was not rewritten at all, not even with the same content in
    // another layout.
    EXPECT_EQ(test::readBytes(folder_ / "configurations.props"), props);
}

TEST_F(ControlMapRepositoryTest, WithoutAFolderConfigurationsLiveInMemoryOnly) {
    // Takes away the folder the fixture made, so the repository opens with no folder set and has
    // nowhere to read from or write to.
    std::filesystem::remove_all(folder_);
    Repository::Reference repository = open();
    EXPECT_EQ(repository->getFolder(), juce::File());
    repository->add("a", ControlMap(0, "a"));
    EXPECT_TRUE(repository->contains("a"));
    repository.reset();
    // The close must not create the missing folder in order to save "a".
    EXPECT_FALSE(std::filesystem::exists(folder_));
}

TEST_F(ControlMapRepositoryTest, InstancesComeAndGoOnTwoThreadsWhileAThirdAddsConfigurations) {
    writeMap("base", " id=\"0\"");
    std::atomic<bool> stop{false};
    auto comeAndGo = [&] {
        for (int i = 0; i < 200; ++i) {
            // Each pass takes a reference and drops it at the end of the pass. Whenever no other
            // thread holds one, that drop is the last release and the next pass scans the folder
            // again, so saves and scans run in between the adds.
            Repository::Reference repository = open();
            // The pointer is used while this thread holds its reference, which keeps the
            // repository alive.
            if (ControlMap* current = repository->current()) (void)current->getId();
            (void)repository->names();
        }
    };
    // The adder stops on its own after a while: every id it takes is reserved in the folder until
    // the last instance goes, each take reads the folder, and a mutex that is not fair may leave
    // the other two threads waiting behind it until it does.
    constexpr int kMostAdds = 400;
    std::thread adder([&] {
        for (int i = 0; !stop && i < kMostAdds; ++i) {
            // The adder also takes a new reference each time, so a map it added earlier may since
            // have been saved, dropped from memory and read back from the folder.
            Repository::Reference repository = open();
            const juce::String name = "added " + juce::String(i);
            repository->add(name, ControlMap(repository->nextFreeId(), name));
            (void)repository->get(name)->getId();
        }
    });
    std::thread one(comeAndGo), two(comeAndGo);
    one.join();
    two.join();
    stop = true;
    adder.join();
    // All references of the threads are gone by now, so this one shows what the folder holds.
    Repository::Reference repository = open();
    EXPECT_TRUE(repository->contains("base"));
    EXPECT_TRUE(repository->contains("added 0"));
    // Every configuration kept its own id.
    std::set<int> ids;
    for (const juce::String& name : repository->names()) ids.insert(repository->get(name)->getId());
    // A set drops duplicates, so the sizes agree only if no two configurations share an id.
    EXPECT_EQ(ids.size(), repository->names().size());
}

// Two processes on one control folder make configurations at the same time;
// each writes its own when it lets the repository go. No id is given twice,
// and the configuration an older project stored by id is still found by it.
TEST_F(ControlMapRepositoryTest, ConfigurationsMadeByTwoProcessesAtOnceNeverShareAnId) {
    writeMap("old", " id=\"4\"");
    constexpr int kEach = 6;
    const int failed = test::runAtOnce(2, [this] {
        // The process id keeps the names of the two apart, so only the ids can collide.
        const std::string process = std::to_string(::getpid());
        // Goes out of scope when the lambda returns, and that release writes this process's six
        // maps.
        Repository::Reference repository = open();
        for (int i = 0; i < kEach; ++i) {
            const juce::String name(process + "-" + std::to_string(i));
            repository->add(name, ControlMap(repository->nextFreeId(), name));
        }
        // The other's are there too when it was done before this one opened.
        const std::size_t count = repository->names().size();
        // Seven names if the other process had not saved when this one opened: its own six and
        // "old". Thirteen if it had. A number in between would mean that a half-finished save was
        // read.
        return repository->contains("old") && (count == kEach + 1 || count == 2 * kEach + 1);
    });
    ASSERT_EQ(failed, 0);
    // The ids as the files hold them, before a scan could mend a clash.
    std::vector<MapFile> files;
    ASSERT_NO_FATAL_FAILURE(readMapFiles(files));
    std::map<int, std::string> owners = idOwners(files);
    // Six maps from each process and "old" make 13, so neither close removed or replaced the files
    // of the other.
    EXPECT_EQ(files.size(), std::size_t(2 * kEach + 1));
    EXPECT_EQ(owners[4], "old");
    Repository::Reference repository = open();
    // Opening the folder must leave the ids of the files as they are: each is still found under
    // the name that held it on disk.
    for (const auto& [id, name] : owners) EXPECT_EQ(repository->nameOfId(id).toStdString(), name) << id;
}

TEST_F(ControlMapRepositoryTest, TheIdCountReadsOnlyAsDigitsAndAnUnreadableOneCountsFromTheKnownIds) {
    // One newline may follow the digits, as in "7\n", but not two. 2147483647 is the largest int;
    // one more is refused instead of wrapping round.
    const std::vector<std::pair<std::string, std::optional<int>>> counts = {
        {"7\n", 7},
        {"0", 0},
        {"2147483647", INT_MAX},
        {"", std::nullopt},
        {"2147483648", std::nullopt},
        {"-1", std::nullopt},
        {" 7", std::nullopt},
        {"12a", std::nullopt},
        {"7\n\n", std::nullopt},
        {"\n", std::nullopt},
        {std::string(40, '1'), std::nullopt},
    };
    for (const auto& [text, count] : counts) EXPECT_EQ(parseConfigurationIdCount(text), count) << text;

    const auto counter = folder_ / kConfigurationIdsFileName;
    // A count of 9 is used as it stands. "garbage" holds no count, so the id 0 of map "a" decides
    // and the next is 1. The largest int leaves no room to count on, and the same fallback gives
    // 1.
    const std::vector<std::pair<std::string, int>> starts = {{"9\n", 9}, {"garbage", 1}, {"2147483647", 1}};
    for (const auto& [text, expected] : starts) {
        SCOPED_TRACE(text);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        writeMap("a", " id=\"0\"");
        test::writeBytes(counter, text);
        Repository::Reference repository = open();
        // At the end of ids, or with a count that holds none, the folder's
        // own ids still decide.
        EXPECT_EQ(repository->nextFreeId(), expected);
        // After handing out 9 the counter reads "10\n", and after the garbage start "2\n". What it
        // holds after the largest int is left open here.
        if (text != "2147483647") {
            EXPECT_EQ(test::readBytes(counter), std::to_string(expected + 1) + "\n");
        }
    }
}

// Two processes on one folder, A opened first and closed last: what B saved
// or deleted in between stands, and A's own changes to the files B changed
// are dropped (and logged), never written over B's.
TEST_F(ControlMapRepositoryTest, AnotherProcessesSaveAndDeleteSurviveTheCloseOfOneThatOpenedFirst) {
    // Each map starts with one controller tied to parameter 6. The edits below use parameters 9
    // and 12, so every tie shows who made it.
    writeMap("M1", " id=\"0\"", 7, 6);
    writeMap("M2", " id=\"1\"", 8, 6);
    writeMap("M3", " id=\"2\"", 9, 6);
    writeDefault("M1");
    // Each actor is a process of its own with its own copy of this variable, so A's and B's
    // references never mix.
    std::optional<Repository::Reference> held;
    const auto close = [&held] {
        held.reset();
        return true;
    };
    test::ActorProcess a({[&] {
                              held.emplace(open());
                              return (*held)->names().size() == 3;
                          },
                          [&] {
                              // A edits the map B saves and the one B deletes, and one of its own.
                              for (const char* name : {"M1", "M2", "M3"}) {
                                  // Edits a copy and saves it back. This only changes A's memory;
                                  // the folder is untouched until A closes.
                                  ControlMap edited(*(*held)->get(name));
                                  edited.assign(kControllerTypeCc, 40, 12);
                                  (*held)->save(name, edited);
                              }
                              return true;
                          },
                          close});
    test::ActorProcess b({[&] {
                              held.emplace(open());
                              // B ties controller 30 to parameter 9 in M1, where A will tie 40 to
                              // 12, and removes M2, which A will edit as well.
                              ControlMap edited(*(*held)->get("M1"));
                              edited.assign(kControllerTypeCc, 30, 9);
                              (*held)->save("M1", edited);
                              (*held)->remove("M2");
                              return true;
                          },
                          close});
    // The order is the point: A opens, B opens and edits, A edits, B closes, A closes. A's edits
    // therefore rest on files that have changed on disk by the time A writes.
    ASSERT_TRUE(a.step());
    ASSERT_TRUE(b.step());
    ASSERT_TRUE(a.step());
    ASSERT_TRUE(b.step());
    ASSERT_TRUE(a.step());
    EXPECT_EQ(a.finish(), 0);
    EXPECT_EQ(b.finish(), 0);

    Repository::Reference repository = open();
    EXPECT_EQ(repository->names(), (std::vector<juce::String>{"M1", "M3"})) << "M2 stays deleted";
    EXPECT_EQ(repository->get("M1")->controllerOf(9), 30) << "B's assignment is kept";
    // A's map is dropped as a whole and not merged with B's, although the two edits concern
    // different parameters.
    EXPECT_EQ(repository->get("M1")->controllerOf(12), -1) << "A's edit of a map B saved is dropped";
    EXPECT_EQ(repository->get("M3")->controllerOf(12), 40) << "A's edit of a map nobody else touched is kept";
    EXPECT_EQ(defaultOnDisk(), "M1");
}

// While A holds a new map it has not written (id 2), the counter is lost,
// damaged, unreadable or in the way: B's new map still gets another id, and
// so does one A makes after it.
TEST_F(ControlMapRepositoryTest, IdsStayUniqueWhateverTheCounterHoldsWhileAnotherProcessHoldsAnUnsavedMap) {
    const auto counter = folder_ / kConfigurationIdsFileName;
    // Each entry spoils the counter in its own way. "counted back" is the one that still reads as
    // a valid count, 0, so the number in the file cannot be the only source of the next id.
    const std::vector<std::pair<std::string, std::function<void()>>> damages = {
        {"deleted", [&] { std::filesystem::remove(counter); }},
        {"corrupted", [&] { test::writeBytes(counter, "x9"); }},
        {"counted back", [&] { test::writeBytes(counter, "0\n"); }},
        {"unreadable", [&] { std::filesystem::permissions(counter, std::filesystem::perms::none); }},
        {"a link it cannot be opened through",
         [&] {
             std::filesystem::remove(counter);
             // The link points to a path in the temporary folder where nothing has been created.
             std::filesystem::create_symlink(temp_ / "elsewhere", counter);
         }},
        {"a folder",
         [&] {
             std::filesystem::remove(counter);
             std::filesystem::create_directory(counter);
         }},
    };
    for (const auto& [mode, damage] : damages) {
        SCOPED_TRACE(mode);
        // Starts over for each kind of damage, since the one before may have left a link or a
        // folder where the counter belongs.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        writeMap("M0", " id=\"0\"");
        writeMap("M1", " id=\"1\"");
        // The counter holds the next id to hand out. With 0 and 1 on the two maps, A is given 2.
        test::writeBytes(counter, "2\n");
        std::optional<Repository::Reference> held;
        int aId = -1, bId = -1, aLaterId = -1;
        // Returns true for a refusal as well, so a step fails only on an unexpected exception;
        // whether a map was really made has to be checked elsewhere.
        const auto make = [&held](const char* name, int& id) {
            try {
                id = (*held)->nextFreeId();
                (*held)->add(name, ControlMap(id, name));
                return true;
            } catch (const ControlMapNoFreeId&) {
                return true;  // refused with its message: never a duplicate
            }
        };
        // The ids travel back as exit statuses of one step each.
        test::ActorProcess a({[&] {
                                  held.emplace(open());
                                  // Makes sure that A holds exactly 2, the id the files are asked
                                  // about at the end.
                                  return make("A new", aId) && aId == 2;
                              },
                              [&] {
                                  // The result is ignored because a refusal is acceptable here. If
                                  // the map is made, its id must differ from all the others.
                                  make("A later", aLaterId);
                                  held.reset();
                                  return true;
                              }});
        // From here A holds id 2 in memory only: no map file shows it, and the counter that does
        // is about to be damaged.
        ASSERT_TRUE(a.step());
        damage();
        // B opens, makes its map and closes before A goes on, so A's later map has to avoid an id
        // that A never saw being given out.
        EXPECT_EQ(test::inChild([&] {
                      held.emplace(open());
                      make("B new", bId);
                      held.reset();
                      return true;
                  }),
                  0);
        ASSERT_TRUE(a.step());
        EXPECT_EQ(a.finish(), 0);
        // The ids as the files hold them.
        std::vector<MapFile> files;
        ASSERT_NO_FATAL_FAILURE(readMapFiles(files));
        std::map<int, std::string> owners = idOwners(files);
        EXPECT_EQ(owners[2], "A new");
        // Any id will do for B, but the map must exist: this is the check that does not let a
        // refusal pass.
        EXPECT_TRUE(std::any_of(owners.begin(), owners.end(), [](const auto& owner) {
            return owner.second == "B new";
        })) << "B's map was made";
    }
}

// Two processes at once, round after round, each making a map, saving it
// and deleting the maps of the round before: after every round the folder
// holds exactly the two maps of that round, with ids of their own, and the
// counter has moved on by two. OSTINAR_CONTROL_STRESS_ROUNDS sets the
// number of rounds (a short run here; a long one by hand).
TEST_F(ControlMapRepositoryTest, TwoProcessesMakingSavingAndDeletingMapsRoundAfterRoundLoseNone) {
    const char* asked = std::getenv("OSTINAR_CONTROL_STRESS_ROUNDS");
    // A setting that atoi cannot read as a number gives 0, and then no round is run.
    const int rounds = asked != nullptr ? std::atoi(asked) : 40;
    const auto counter = folder_ / kConfigurationIdsFileName;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string prefix = "r" + std::to_string(round) + "-";
        // The dash ends the number, so "r1-" does not match the maps of round 10. In round 0 the
        // prefix is "r-1-", which no map has.
        const std::string previous = "r" + std::to_string(round - 1) + "-";
        // Both processes scan the same old maps and both try to delete them, so either may find at
        // its close that a file has already gone.
        const int failed = test::runAtOnce(2, [&] {
            Repository::Reference repository = open();
            const juce::String name(prefix + std::to_string(::getpid()));
            ControlMap map(repository->nextFreeId(), name);
            map.assign(kControllerTypeCc, 7, 6);
            repository->add(name, map);
            // Saves the map straight after adding it, before it has a file, so the close has an
            // added and a saved map under one name to write once.
            repository->save(name, map);
            for (const juce::String& old : repository->names())
                if (old.startsWith(juce::String(previous))) repository->remove(old);
            return true;
        });
        ASSERT_EQ(failed, 0);
        std::vector<MapFile> files;
        ASSERT_NO_FATAL_FAILURE(readMapFiles(files));
        std::set<int> ids;
        for (const MapFile& file : files) {
            // A map left over from an earlier round, whose deletion was lost, would show here by
            // its prefix.
            EXPECT_EQ(file.name.rfind(prefix, 0), 0u) << file.name;
            ids.insert(file.id);
        }
        ASSERT_EQ(files.size(), 2u);
        ASSERT_EQ(ids.size(), 2u);
        // Each round takes two ids and none is used again after its map is deleted: the counter
        // reads 2 after round 0 and 80 after round 39.
        ASSERT_EQ(test::readBytes(counter), std::to_string(2 * (round + 1)) + "\n");
    }
}

}  // namespace
}  // namespace ostinar
