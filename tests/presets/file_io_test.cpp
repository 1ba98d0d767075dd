// The file object: opening, bytes, saving, folders, listings and dialogs, all
// inside a private data folder.

#include "presets/file_dialogs.h"
#include "presets/file_io.h"
#include "presets/preset_store_settings.h"
#include "presets_test_support.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace ostinar {
namespace {

namespace fs = std::filesystem;
using test::DataFolderTest;
using test::readBytes;

// Shared base for the file object tests. The settings are a member because make() passes their
// address: they then outlive every file object that a test body creates.
class FileIoTest : public DataFolderTest {
protected:
    // The extension has to be set before a test body runs, since the choosers fall back to it when
    // they get a null extension.
    FileIoTest() { settings_.setFileExtension(kPluginFileExtension); }

    std::unique_ptr<CCPFileIO> make() { return createFileIO(&settings_); }

    // Lists files and folders alike, hidden ones included, so a leftover temporary file shows up
    // in the comparison. The iterator throws when the folder is missing, so call it only on
    // folders that exist.
    std::set<std::string> namesIn(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    PresetStoreSettings settings_{"Ostinar", "ZORM"};
};

TEST_F(FileIoTest, ObjectIsClosedUntilOpenedAndClosingTwiceReportsNoStream) {
    putFile("save/NomPreset", "Pads");
    auto file = make();
    EXPECT_EQ(file->state(), kFileStateClosed);
    // Closing without a stream has a result code of its own, so it can be told apart both from a
    // good close and from a failed save.
    EXPECT_EQ(file->close(), kCloseWithoutStream);
    ASSERT_EQ(file->open("save\\NomPreset", "rb"), kFileOk);
    EXPECT_EQ(file->state(), kFileStateOpen);
    EXPECT_EQ(file->close(), kFileOk);
    EXPECT_EQ(file->state(), kFileStateClosed);
    EXPECT_EQ(file->close(), kCloseWithoutStream);
}

TEST_F(FileIoTest, OpeningWhatIsNoReadableFileFails) {
    // P0 is a folder, so it can be opened neither for reading nor for writing.
    fs::create_directories(dataPath() / "save" / "P0");
    auto file = make();
    EXPECT_EQ(file->open("save\\missing", "r"), kFileCannotOpen);
    EXPECT_EQ(file->open("save\\P0", "r"), kFileCannotOpen);
    EXPECT_EQ(file->open("save\\P0", "wb"), kFileCannotOpen);
    // Opening for writing does not create missing parent folders; a caller has to create them
    // first.
    EXPECT_EQ(file->open("nofolder\\file", "w"), kFileCannotOpen);
    EXPECT_EQ(file->open(nullptr, "r"), kFileCannotOpen);
    EXPECT_EQ(file->open("save", nullptr), kFileCannotOpen);
    EXPECT_EQ(file->openAbsolute("", "r"), kFileCannotOpen);
    // None of the failed attempts may leave the object half open.
    EXPECT_EQ(file->state(), kFileStateClosed);
}

// What cannot be opened because it is not there, told from what is there.
TEST_F(FileIoTest, OnlyWhatIsNotThereIsAbsent) {
    putFile("save/controlMidi", "VOLUME_VCA1 7\n");
    putFile("save/a file", "x");
    fs::create_directories(dataPath() / "save" / "P0");
    // The link itself exists but its target does not. It counts as absent because the link is
    // followed.
    fs::create_symlink(dataPath() / "save" / "gone", dataPath() / "save" / "dangling");
    struct Case {
        const char* path;
        bool absent;
    };
    auto file = make();
    // A path below a plain file is absent too, as nothing can exist there. The refused paths
    // `..\outside` and the empty one answer false: a path that may not be looked at is no proof
    // that something is missing, and a caller must not take it for a first run.
    for (const Case& c :
         {Case{"save\\missing", true}, Case{"nofolder\\file", true}, Case{"save\\a file\\below", true},
          Case{"save\\dangling", true}, Case{"save\\controlMidi", false}, Case{"save\\P0", false},
          Case{"..\\outside", false}, Case{"", false}})
        EXPECT_EQ(file->isAbsent(c.path), c.absent) << c.path;
    EXPECT_FALSE(file->isAbsent(nullptr));
}

TEST_F(FileIoTest, ReadGivesTheCountUntilTooFewBytesRemain) {
    putFile("data.bin", "ABCDEFG");
    auto file = make();
    ASSERT_EQ(file->open("data.bin", "rb"), kFileOk);
    char buffer[8] = {};
    EXPECT_FALSE(file->atEnd());
    // The arguments are buffer, item size and item count, and the result is the number of whole
    // items. Four of the seven bytes go here, leaving three.
    EXPECT_EQ(file->read(buffer, 4, 1), 1);
    EXPECT_EQ(std::string(buffer, 4), "ABCD");
    int position = -1;
    ASSERT_EQ(file->tell(&position), kFileOk);
    EXPECT_EQ(position, 4);
    // Three bytes cannot fill an item of four, so the result is the end code and not a count of
    // zero.
    EXPECT_EQ(file->read(buffer, 4, 1), kEndOfInput);
    EXPECT_TRUE(file->atEnd());
    // Seeking counts from the start of the file and works again after the end was reached. From
    // offset 1, three items of two bytes take exactly the remaining six.
    ASSERT_EQ(file->seek(1), kFileOk);
    EXPECT_EQ(file->read(buffer, 2, 3), 3);
    EXPECT_EQ(std::string(buffer, 6), "BCDEFG");
    EXPECT_EQ(file->read(nullptr, 4, 1), kNoInputOrBuffer);
    EXPECT_EQ(file->seek(-1), kFileOpFailed);
    EXPECT_EQ(file->write("x", 1, 1), kFileOpFailed) << "a file opened for reading takes no writes";
    file->close();
    // On a closed object read answers with the missing input code, while tell and seek give the
    // general failure.
    EXPECT_EQ(file->read(buffer, 1, 1), kNoInputOrBuffer);
    EXPECT_EQ(file->tell(&position), kFileOpFailed);
    EXPECT_EQ(file->seek(0), kFileOpFailed);
}

TEST_F(FileIoTest, WritingReplacesTheOldFileOnlyWhenClosedComplete) {
    putFile("save/P0/NomPreset", "OldName and more bytes than the new content");
    auto file = make();
    ASSERT_EQ(file->open("save\\P0\\NomPreset", "w"), kFileOk);
    // Unlike read, write returns a status and not an item count. The two writes add 3 and 5 bytes,
    // so the new file has 8, the last one a zero.
    ASSERT_EQ(file->write("New", 1, 3), kFileOk);
    ASSERT_EQ(file->write("Name\0", 5, 1), kFileOk);
    // Flushing must not put the new content in place; only close does that.
    file->flush();
    EXPECT_EQ(readBytes(dataPath() / "save/P0/NomPreset"), "OldName and more bytes than the new content")
        << "a reader meanwhile still finds the complete old file";
    ASSERT_EQ(file->close(), kFileOk);
    // The explicit length keeps the final zero in the comparison; a plain literal would stop
    // before it.
    EXPECT_EQ(readBytes(dataPath() / "save/P0/NomPreset"), std::string("NewName\0", 8));
    EXPECT_EQ(namesIn(dataPath() / "save/P0"), std::set<std::string>{"NomPreset"})
        << "no temporary file is left";
}

TEST_F(FileIoTest, FailedSaveIsReportedAndLeavesWhatWasThere) {
    auto file = make();
    ASSERT_EQ(file->open("save\\Parametres", "wb"), kFileCannotOpen) << "the folder does not exist yet";
    fs::create_directories(dataPath() / "save");
    ASSERT_EQ(file->open("save\\Parametres", "wb"), kFileOk);
    // The item is 33 bytes long, the whole line with its line end but without the literal's
    // terminator.
    ASSERT_EQ(file->write("TEMPS_ATTAQUE_VCA1 5.000000e-001\n", 33, 1), kFileOk);
    // Something else puts a folder with content where the file was to go.
    putFile("save/Parametres/keep", "precious");
    // The new file takes its name only at close, so this is where the obstacle shows. A caller who
    // ignores the result of close would miss a lost save.
    EXPECT_EQ(file->close(), kOutputFailed);
    // A failed close still releases the object, so it can be opened again.
    EXPECT_EQ(file->state(), kFileStateClosed);
    EXPECT_EQ(readBytes(dataPath() / "save/Parametres/keep"), "precious");
    // The temporary file has to go on the failure path as well, leaving only the folder that got
    // in the way.
    EXPECT_EQ(namesIn(dataPath() / "save"), std::set<std::string>{"Parametres"});
}

TEST_F(FileIoTest, WriteRefusesWithoutStreamOrData) {
    // The data folder has to exist before the open below, which would not create it.
    fs::create_directories(dataPath());
    auto file = make();
    EXPECT_EQ(file->write("x", 1, 1), kFileOpFailed);
    ASSERT_EQ(file->open("out.bin", "wb"), kFileOk);
    EXPECT_EQ(file->write(nullptr, 1, 1), kNoInputOrBuffer);
    // Zero bytes are asked for, so the null pointer is never needed and the call succeeds.
    EXPECT_EQ(file->write(nullptr, 0, 5), kFileOk);
    // Size times count does not fit in size_t: SIZE_MAX times 2 would wrap to SIZE_MAX - 1. The
    // call has to be refused before anything is read from the one-character literal.
    EXPECT_EQ(file->write("x", SIZE_MAX, 2), kFileOpFailed);
    // Refused calls do not spoil the save: the file still closes well and ends up empty.
    EXPECT_EQ(file->close(), kFileOk);
    EXPECT_EQ(readBytes(dataPath() / "out.bin"), "");
}

TEST_F(FileIoTest, DestroyingAnOpenWriterStillSavesItsFile) {
    fs::create_directories(dataPath());
    {
        auto file = make();
        ASSERT_EQ(file->open("kvbt.dat", "wb"), kFileOk);
        // There is no close() here on purpose. The end of the scope destroys the object, and that
        // has to finish the save just as close() would.
        file->write("ZORM", 4, 1);
    }
    EXPECT_EQ(readBytes(dataPath() / "kvbt.dat"), "ZORM");
}

TEST_F(FileIoTest, AbsolutePathsAcceptBackslashes) {
    putFile("autoload/Pads.kvb", "BANK");
    std::string folder;
    auto file = make();
    ASSERT_EQ(file->dataFolderPath(folder), kFileOk);
    EXPECT_EQ(fs::path(folder), dataPath());
    // The folder comes back with forward slashes and the rest is added with backslashes, so one
    // path mixes both kinds.
    ASSERT_EQ(file->openAbsolute((folder + "\\autoload\\Pads.kvb").c_str(), "rb"), kFileOk);
    char word[kWordBufferSize];
    ASSERT_EQ(file->readWord(word, sizeof word), kFileOk);
    EXPECT_STREQ(word, "BANK");
}

TEST_F(FileIoTest, RelativePathsAndNamesCannotLeaveTheDataFolder) {
    putFile("save/P0/NomPreset", "Pads");
    writeOutside("secret", "outside");
    auto file = make();
    // The list covers parent steps with either slash, an absolute path, a `.` step and a control
    // byte. The `.` path would reach an existing file if it were tidied up instead of refused. The
    // last literal is split because `\x010` would be read as a single escape of value 0x10.
    for (const char* path :
         {"..\\secret", "save\\..\\..\\secret", "/etc/passwd", "save/../../secret", "save\\P0\\.\\NomPreset",
          "save\\P\x01"
          "0"}) {
        EXPECT_EQ(file->open(path, "r"), kFileCannotOpen) << path;
        EXPECT_EQ(file->open(path, "w"), kFileCannotOpen) << path;
        EXPECT_EQ(file->deleteFile(path), kFileOpFailed) << path;
        EXPECT_EQ(file->deleteFolder(path), kFileOpFailed) << path;
        EXPECT_EQ(file->countFiles(path), kFileOpFailed) << path;
    }
    // A name has to be exactly one step, so separators of both kinds, dot names, the empty name
    // and control characters are refused, for the old name of a rename as well as for the new one.
    for (const char* name : {"..", ".", "", "a/b", "a\\b", "line\nbreak", "..\\..\\escape"}) {
        EXPECT_EQ(file->createFolder("save", name), kFileOpFailed) << name;
        EXPECT_EQ(file->renameChild("save", "P0", name), kFileOpFailed) << name;
        EXPECT_EQ(file->renameChild("save", name, "P9"), kFileOpFailed) << name;
    }
    EXPECT_EQ(file->deleteFolder(""), kFileOpFailed) << "the data folder itself is never deleted";
    EXPECT_EQ(file->deleteFile(""), kFileOpFailed);
    EXPECT_EQ(readBytes(root_ / "secret"), "outside");
    EXPECT_EQ(readBytes(dataPath() / "save/P0/NomPreset"), "Pads");
    // Listing the root catches anything written beside the data folder, such as a file called
    // `escape`.
    EXPECT_EQ(namesIn(root_), (std::set<std::string>{"Corvane", "secret"}));
}

TEST_F(FileIoTest, FoldersAreCreatedRenamedAndDeleted) {
    auto file = make();
    ASSERT_EQ(file->createFolder("save\\P0\\B0", "I0"), kFileOk) << "missing parents are created";
    EXPECT_TRUE(fs::is_directory(dataPath() / "save/P0/B0/I0"));
    EXPECT_EQ(file->createFolder("save\\P0\\B0", "I0"), kFileOk) << "an existing folder is fine";
    putFile("save/P0/B0/I0/Parametres", "x");
    EXPECT_EQ(file->createFolder("save\\P0\\B0\\I0", "Parametres"), kFileOpFailed) << "a file holds the name";

    // Renaming in two steps through a free name takes the whole tree along, as the read below
    // shows at the new place.
    ASSERT_EQ(file->renameChild("save", "P0", "0"), kFileOk);
    ASSERT_EQ(file->renameChild("save", "0", "P1"), kFileOk);
    EXPECT_EQ(readBytes(dataPath() / "save/P1/B0/I0/Parametres"), "x");
    EXPECT_EQ(file->renameChild("save", "P0", "P2"), kFileOpFailed) << "no such entry";
    fs::create_directories(dataPath() / "save/P2");
    EXPECT_EQ(file->renameChild("save", "P2", "P1"), kFileOpFailed) << "an existing entry is never replaced";
    EXPECT_TRUE(fs::exists(dataPath() / "save/P1/B0/I0/Parametres"));

    EXPECT_EQ(file->deleteFile("save\\P1\\B0\\I0\\Parametres"), kFileOk);
    EXPECT_EQ(file->deleteFile("save\\P1\\B0\\I0\\Parametres"), kFileOk) << "already gone counts as deleted";
    putFile("save/P1/B0/I0/NomInstrument", "Lead");
    // P1 still holds B0, I0 and a file, so deleting a folder takes everything below it. As with
    // files, a second delete of the same path succeeds.
    EXPECT_EQ(file->deleteFolder("save\\P1"), kFileOk);
    EXPECT_FALSE(fs::exists(dataPath() / "save/P1"));
    EXPECT_EQ(file->deleteFolder("save\\P1"), kFileOk);
    EXPECT_EQ(file->moveFolder("save\\P2", "save\\P3"), kFileOk);
    EXPECT_EQ(file->moveFile("save\\P2", "save\\P3"), kFileOk);
    EXPECT_TRUE(fs::exists(dataPath() / "save/P2")) << "moves leave entries where they are";
}

// Room for `count` listed names.
struct ListedNames {
    // All buffers are allocated before the first pointer is taken; growing `storage` later would
    // move them and leave the pointers dangling. A copy of this object would also point into the
    // original's buffers, so pass it by reference. A negative count turns into a huge size and
    // throws.
    explicit ListedNames(int count) : storage(static_cast<std::size_t>(count)) {
        for (auto& buffer : storage) pointers.push_back(buffer.data());
    }
    // Gives the array of name pointers in the form the listing calls take; each pointer leads to
    // kListNameSize bytes.
    char** data() { return pointers.data(); }
    std::vector<std::array<char, kListNameSize>> storage;
    std::vector<char*> pointers;
};

TEST_F(FileIoTest, ListingsFillUpToMaxAndCountEverything) {
    // Five files, one of them hidden; hidden files are listed and counted like others.
    for (const char* name : {"a", "b", "c", "d", ".hidden"}) putFile(std::string("save/") + name, "x");
    fs::create_directories(dataPath() / "save/P0");
    fs::create_directories(dataPath() / "save/P1");
    auto file = make();

    std::array<std::array<char, kListNameSize>, 2> storage{};
    std::array<char*, 2> names{storage[0].data(), storage[1].data()};
    // The result is the number of entries found, not the number written: two names are filled in
    // but 5 comes back. A caller must limit its loop to its own max, or it reads past its array.
    EXPECT_EQ(file->listFiles("save", 2, names.data()), 5);
    std::set<std::string> expected{"a", "b", "c", "d", ".hidden"};
    // The order of a listing is not fixed, so the test asks only that both names are real and that
    // they differ.
    EXPECT_TRUE(expected.count(storage[0].data()) && expected.count(storage[1].data()));
    EXPECT_NE(std::string(storage[0].data()), std::string(storage[1].data()));

    EXPECT_EQ(file->countFiles("save"), 5);
    EXPECT_EQ(file->countFolders("save"), 2);
    EXPECT_EQ(file->countFolders("save\\P0"), 0);

    ListedNames all(10);
    char** const allNames = all.data();
    // Five files and two folders give 7, and ten buffers leave room for all of them.
    ASSERT_EQ(file->listAll("save", 10, allNames), 7);
    std::set<std::string> listed;
    for (int i = 0; i < 7; ++i) listed.insert(allNames[i]);
    expected.insert({"P0", "P1"});
    EXPECT_EQ(listed, expected);
    ASSERT_EQ(file->listFolders("save", 10, allNames), 2);
    EXPECT_EQ((std::set<std::string>{allNames[0], allNames[1]}), (std::set<std::string>{"P0", "P1"}));

    // A null array is refused when there would be names to store, whereas a max below zero needs
    // no array slot and just counts.
    EXPECT_EQ(file->listFiles("save", 2, nullptr), kNoInputOrBuffer);
    EXPECT_EQ(file->listFiles("save", -3, names.data()), 5) << "a negative max fills nothing";
    // A missing folder is a failure and not an empty listing, unlike P0 above, which exists and
    // counts 0.
    EXPECT_EQ(file->countFiles("nowhere"), kFileOpFailed);
    EXPECT_EQ(file->listFolders("nowhere", 2, names.data()), kFileOpFailed);
}

// Names no relative path can address as one step are not listed or counted: a backslash in them
// would address another entry where the name is joined to its folder.
TEST_F(FileIoTest, ListingsLeaveOutNamesNoPathCanAddress) {
    // The first two names contain a backslash and the third a control character. All are legal on
    // a Linux file system, so such entries can really be met.
    for (const std::string name : {"\\", "a\\b", "Icon\r"}) {
        fs::create_directories(dataPath() / "save" / name);
        putFile("save/" + name + "/inside", "x");
    }
    putFile("save/tail\\", "x");
    fs::create_directories(dataPath() / "save/P0");
    putFile("save/controlMidi", "x");
    auto file = make();

    // Only P0 and controlMidi remain. The counts have to leave out the same entries as the
    // listing, or a caller sizing its buffers by them would be off.
    EXPECT_EQ(file->countFolders("save"), 1);
    EXPECT_EQ(file->countFiles("save"), 1);
    ListedNames listed(10);
    char** const names = listed.data();
    ASSERT_EQ(file->listAll("save", 10, names), 2);
    EXPECT_EQ((std::set<std::string>{names[0], names[1]}), (std::set<std::string>{"P0", "controlMidi"}));
}

// A window system stand-in that answers as a user would.
class ScriptedDialogs : public FileDialogHost {
public:
    // Records what it was asked and returns the prepared choice; the unnamed second argument is
    // ignored.
    std::optional<std::string> chooseFileToOpen(const std::string& title, const std::string&,
                                                const std::string& patterns) override {
        lastTitle = title;
        lastPatterns = patterns;
        return choice;
    }
    std::optional<std::string> chooseFileToSave(const std::string& title, const std::string&,
                                                const std::string& patterns) override {
        lastTitle = title;
        lastPatterns = patterns;
        return choice;
    }
    bool askQuestion(const std::string& title, const std::string& message, const std::string& first,
                     const std::string& second) override {
        // Title, message and both button texts go into one string, so a single comparison covers
        // the whole question.
        questions.push_back(title + "|" + message + "|" + first + "|" + second);
        // True stands for the first button, false for the second.
        return replace;
    }
    void showWarning(const std::string& title, const std::string& message) override {
        warnings.push_back(title + "|" + message);
    }

    // Holds the path the user picks; without a value the user has cancelled.
    std::optional<std::string> choice;
    bool replace = false;
    std::string lastTitle, lastPatterns;
    std::vector<std::string> questions;
    std::vector<std::string> warnings;
};

// Puts the scripted dialogs in place for one test. The host is shared by the whole process, so it
// is set back to null in the destructor, whose body runs before `dialogs_` is destroyed. Without
// that the next test would call into a dead object.
class FileDialogTest : public FileIoTest {
protected:
    FileDialogTest() { setFileDialogHost(&dialogs_); }
    ~FileDialogTest() override { setFileDialogHost(nullptr); }
    ScriptedDialogs dialogs_;
};

TEST_F(FileIoTest, WithoutAWindowSystemEveryDialogIsCancelled) {
    // Built on the plain fixture, this test needs a null host, and so relies on every dialog test
    // having removed its own.
    ASSERT_EQ(fileDialogHost(), nullptr);
    auto file = make();
    EXPECT_EQ(file->exportChooser("Pads", nullptr), kFileOpFailed);
    EXPECT_EQ(file->importChooser(nullptr, nullptr, nullptr), kFileOpFailed);
    EXPECT_EQ(file->state(), kFileStateClosed);
}

TEST_F(FileDialogTest, ExportForcesTheExtensionAndAsksBeforeReplacing) {
    // The user picks a `.txt` name, and the chooser has to swap the ending rather than append a
    // second one.
    dialogs_.choice = (root_ / "MyBank.txt").string();
    auto file = make();
    // On success the chooser leaves the file open for writing, so the caller goes on with write
    // and close.
    ASSERT_EQ(file->exportChooser("Pads", nullptr), kFileOk);
    EXPECT_EQ(dialogs_.lastTitle, "Please select the file you want to export...");
    EXPECT_EQ(dialogs_.lastPatterns, ".kvb");
    file->write("BANK", 4, 1);
    ASSERT_EQ(file->close(), kFileOk);
    EXPECT_EQ(readBytes(root_ / "MyBank.kvb"), "BANK");
    EXPECT_FALSE(fs::exists(root_ / "MyBank.txt"));
    EXPECT_TRUE(dialogs_.questions.empty());

    dialogs_.replace = false;
    // The user still picks MyBank.txt, yet the question names MyBank.kvb. The extension is
    // therefore forced before the check for an existing file; the other way round, the bank would
    // be overwritten unasked.
    EXPECT_EQ(file->exportChooser("Pads", nullptr), kFileOpFailed);
    ASSERT_EQ(dialogs_.questions.size(), 1u);
    EXPECT_EQ(
        dialogs_.questions[0],
        "MyBank.kvb already exists. Do you want to replace it ?|A file or folder with the same name already "
        "exists. Replacing it will overwrite its contents.|Replace|Cancel");
    EXPECT_EQ(readBytes(root_ / "MyBank.kvb"), "BANK");

    dialogs_.replace = true;
    // An extension that is passed in takes the place of the one from the settings.
    ASSERT_EQ(file->exportChooser("Pads", ".kvb2"), kFileOk);
    file->close();
    EXPECT_TRUE(fs::exists(root_ / "MyBank.kvb2"));

    dialogs_.choice.reset();
    EXPECT_EQ(file->exportChooser("Pads", nullptr), kFileOpFailed);
}

TEST_F(FileDialogTest, ImportOffersBothGenerationsOfTheExtension) {
    test::writeBytes(root_ / "Pads.kvb", "BANK");
    dialogs_.choice = (root_ / "Pads.kvb").string();
    auto file = make();
    // The passed extension comes first in the patterns and the one from the settings second. With
    // a null extension only the latter is left. The third argument leaves no trace in the title.
    ASSERT_EQ(file->importChooser(nullptr, ".kvb2", "ignored"), kFileOk);
    EXPECT_EQ(dialogs_.lastTitle, "Please select the file you want to import...");
    EXPECT_EQ(dialogs_.lastPatterns, "*.kvb2;*.kvb");
    char tag[4];
    EXPECT_EQ(file->read(tag, 4, 1), 1);
    file->close();
    ASSERT_EQ(file->importChooser(nullptr, nullptr, nullptr), kFileOk);
    EXPECT_EQ(dialogs_.lastPatterns, "*.kvb");
    file->close();
    dialogs_.choice = (root_ / "missing.kvb").string();
    // A chosen file that cannot be opened and a cancelled dialog give different codes, so a caller
    // can warn about the first and stay silent about the second.
    EXPECT_EQ(file->importChooser(nullptr, nullptr, nullptr), kFileCannotOpen);
    dialogs_.choice.reset();
    EXPECT_EQ(file->importChooser(nullptr, nullptr, nullptr), kFileOpFailed);
}

}  // namespace
}  // namespace ostinar
