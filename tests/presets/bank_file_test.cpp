// Bank files: a bank folder exported in each type and imported again, and
// hostile files that must end in their code with nothing new on disk.

#include "tests/support/warning_dialogs.h"
#include "capturing_logger.h"
#include "library_fixture.h"
#include "presets/bank.h"
#include "presets/file_dialogs.h"
#include "presets/file_io.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ostinar {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;
using Records = std::vector<std::pair<std::string, std::string>>;

std::string record(std::string_view tag, std::string_view data) {
    std::string bytes(tag);
    bytes.push_back(char(data.size() >> 8));
    bytes.push_back(char(data.size() & 0xFF));
    return bytes.append(data);
}

std::string recordsText(const Records& records) {
    std::string bytes;
    for (const auto& [tag, data] : records) bytes += record(tag, data);
    return bytes;
}

// The records of a file, parsed here on their own terms.
Records parseRecords(const std::string& bytes) {
    Records records;
    for (std::size_t at = 0; at + 6 <= bytes.size();) {
        const std::size_t length = std::size_t(static_cast<unsigned char>(bytes[at + 4])) * 256 +
                                   static_cast<unsigned char>(bytes[at + 5]);
        records.emplace_back(bytes.substr(at, 4), bytes.substr(at + 6, length));
        at += 6 + length;
    }
    return records;
}

constexpr const char* kSoftParameters =
    "Nom du fichier      : Pads\n"
    "Nom de la banque    : Warm\n"
    "Nom de l'instrument : Soft\n"
    "@ATTR author=me\n"
    "# a comment\n"
    "VOLUME_VCA1 5.000000e-001\n"
    "INPUT_VCA1 OUT_OSC1_SAW\n"
    "TUNE_OSC1 12\n"
    "TUNE_OSC1 34\n";
constexpr const char* kHeaderOnly =
    "Nom du fichier      : Pads\nNom de la banque    : x\nNom de l'instrument : y\n";

const Records kSoftRecords = {{"PRST", "Soft"},       {"NBPA", "05"},           {"PARA", "@ATTR"},
                              {"PARV", "author=me"},  {"PARA", "VOLUME_VCA1"},  {"PARV", "5.000000e-001"},
                              {"PARA", "INPUT_VCA1"}, {"PARV", "OUT_OSC1_SAW"}, {"PARA", "TUNE_OSC1"},
                              {"PARV", "12"},         {"PARA", "TUNE_OSC1"},    {"PARV", "34"}};

Records concat(std::initializer_list<Records> parts) {
    Records all;
    for (const Records& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

using test::WarningDialogs;

class BankFileTest : public test::LibraryFolderTest {
protected:
    // P0 "Pads": B0 "Warm" (Soft, and a name of two words), B1 "Cold" (three
    // presets of header lines only), no B2, a B3 behind the gap.
    void putFixtureBank() {
        putLibraryFile("P0/NomPreset", "Pads FACTORY");
        putSubBank("P0", 0, "Warm", {"Soft", "Two Words"});
        putLibraryFile("P0/B0/I0/Parametres", kSoftParameters);
        putLibraryFile("P0/B0/I1/Parametres", kHeaderOnly);
        putSubBank("P0", 1, "Cold", {"c0", "c1", "c2"});
        for (int p = 0; p < 3; ++p)
            putLibraryFile("P0/B1/I" + std::to_string(p) + "/Parametres", kHeaderOnly);
        putSubBank("P0", 3, "Hidden", {"h0"});
    }

    Records exported(int type, int bank, int subBank, int preset, int expected = 0) {
        const fs::path out = root_ / "out.kvb";
        auto file = createFileIO(&settings_);
        EXPECT_EQ(file->openAbsolute(out.c_str(), "wb"), kFileOk);
        Bank temporary(&settings_);
        EXPECT_EQ(temporary.exportFromFolder(file.get(), type, "save", bank, subBank, preset), expected);
        EXPECT_EQ(file->close(), kFileOk);
        return parseRecords(readBytes(out));
    }

    int imported(const std::string& bytes, std::string* name = nullptr) {
        const fs::path in = root_ / "in.kvb";
        writeBytes(in, bytes);
        auto file = createFileIO(&settings_);
        EXPECT_EQ(file->openAbsolute(in.c_str(), "rb"), kFileOk);
        Bank temporary(&settings_);
        const int result = temporary.importBankFile("save", file.get());
        file->close();
        if (name) *name = temporary.name();
        return result;
    }

    std::vector<std::string> bankFolders() { return entriesIn(""); }
};

const Records kWholeBank =
    concat({{{"ZORM", "0000"}, {"BANK", "Pads"}, {"NBSB", "02"}, {"SBNK", "Warm"}, {"NBPR", "02"}},
            kSoftRecords,
            {{"PRST", "Two"}, {"NBPA", "00"}, {"SBNK", "Cold"}, {"NBPR", "03"}},
            {{"PRST", "c0"}, {"NBPA", "00"}, {"PRST", "c1"}, {"NBPA", "00"}},
            {{"PRST", "c2"}, {"NBPA", "00"}}});

TEST_F(BankFileTest, ExportWritesTheRecordsOfEachType) {
    putFixtureBank();
    EXPECT_EQ(exported(kExportBank, 0, -1, -1), kWholeBank);
    EXPECT_EQ(exported(kExportSubBank, 0, 1, -1),
              concat({{{"ZORM", "0000"}, {"BANK", "Pads"}, {"NBSB", "01"}, {"SBNK", "Cold"}, {"NBPR", "03"}},
                      {{"PRST", "c0"}, {"NBPA", "00"}, {"PRST", "c1"}, {"NBPA", "00"}},
                      {{"PRST", "c2"}, {"NBPA", "00"}}}));
    EXPECT_EQ(exported(kExportPreset, 0, 0, 0),
              concat({{{"ZORM", "0000"}, {"BANK", "Pads"}, {"NBSB", "01"}, {"SBNK", "Warm"}, {"NBPR", "01"}},
                      kSoftRecords}));
    EXPECT_EQ(exported(3, 0, -1, -1), Records{}) << "an unknown type writes nothing";
    EXPECT_EQ(exported(kExportBank, 5, -1, -1, -1), Records{}) << "no such bank";
    EXPECT_EQ(exported(kExportPreset, 0, 0, 7, -1), Records{}) << "no such preset";
    EXPECT_EQ(exported(kExportPreset, 0, 0, -1, -1), Records{}) << "the preset type needs a preset";
}

TEST_F(BankFileTest, ImportWritesTheBankBackAsTheNextFolderWithTheSameContent) {
    putFixtureBank();
    const Records original = exported(kExportBank, 0, -1, -1);
    const std::string file = readBytes(root_ / "out.kvb");
    std::string name;
    ASSERT_EQ(imported(file, &name), 0);
    EXPECT_EQ(name, "Pads");
    EXPECT_EQ(readBytes(libraryPath("P1/NomPreset")), "Pads");
    EXPECT_EQ(
        readBytes(libraryPath("P1/B0/I0/Parametres")),
        "@ATTR author=me\nVOLUME_VCA1 5.000000e-001\nINPUT_VCA1 OUT_OSC1_SAW\nTUNE_OSC1 12\nTUNE_OSC1 34\n");
    EXPECT_EQ(readBytes(libraryPath("P1/B0/I1/Parametres")), "");
    EXPECT_EQ(exported(kExportBank, 1, -1, -1), original) << "names, counts and parameter lines survive";

    ASSERT_EQ(imported(file), 0);
    EXPECT_EQ(readBytes(libraryPath("P2/NomPreset")), "Pads") << "a second import takes the next folder";
}

TEST_F(BankFileTest, ABankWithoutItsFirstSubBankExportsNoneAndCannotBeImported) {
    putLibraryFile("P0/NomPreset", "Empty");
    putSubBank("P0", 1, "Behind", {"x"});
    const Records records = exported(kExportBank, 0, -1, -1);
    EXPECT_EQ(records, (Records{{"ZORM", "0000"}, {"BANK", "Empty"}, {"NBSB", "00"}}));
    EXPECT_EQ(imported(readBytes(root_ / "out.kvb")), kRecordCountOutOfRange);
    EXPECT_EQ(bankFolders(), std::vector<std::string>{"P0"});
}

TEST_F(BankFileTest, AnyHeaderTagIsAcceptedAndTextsBecomeWordsThatReadBack) {
    const std::string file = recordsText({{"KORG", "12"},
                                          {"BANK", "My Bank\n"},
                                          {"NBSB", "01"},
                                          {"SBNK", std::string("Sub\0Bank", 8)},
                                          {"NBPR", "1"},
                                          {"PRST", "Lead"},
                                          {"NBPA", "04"},
                                          {"PARA", "VOLUME_VCA1"},
                                          {"PARV", "0.5\nTUNE_OSC1 1"},
                                          {"PARA", std::string("A\0B", 3)},
                                          {"PARV", "x"},
                                          {"PARA", ""},
                                          {"PARV", "1"},
                                          {"PARA", "EMPTY"},
                                          {"PARV", ""}});
    std::string name;
    ASSERT_EQ(imported(file, &name), 0);
    EXPECT_EQ(name, "My_Bank_");
    EXPECT_EQ(readBytes(libraryPath("P0/NomPreset")), "My_Bank_");
    EXPECT_EQ(readBytes(libraryPath("P0/B0/NomBanque")), "Sub") << "a zero byte ends a text";
    EXPECT_EQ(readBytes(libraryPath("P0/B0/I0/Parametres")), "VOLUME_VCA1 0.5_TUNE_OSC1_1\nA x\n")
        << "no line of its own for the value's line break, no parameter without a word";
}

TEST_F(BankFileTest, HostileFilesEndInTheirCodeWithNothingNewOnDisk) {
    putLibraryFile("P0/NomPreset", "Mine");
    const std::string head = record("ZORM", "0000") + record("BANK", "B");
    struct Case {
        const char* what;
        std::string bytes;
        int expected;
    };
    const Case cases[] = {
        {"empty file", "", kRecordShort},
        {"header only", record("ZORM", "0000"), kRecordShort},
        {"tag not BANK", record("ZORM", "0000") + record("XXXX", "B") + record("NBSB", "01"),
         kFileCannotOpen},
        {"NBSB 00", head + record("NBSB", "00"), kRecordCountOutOfRange},
        {"NBSB no number", head + record("NBSB", "ab"), kRecordCountOutOfRange},
        {"NBPR 00", head + record("NBSB", "01") + record("SBNK", "s") + record("NBPR", "00"),
         kRecordCountOutOfRange},
        {"NBPA -1",
         head + record("NBSB", "01") + record("SBNK", "s") + record("NBPR", "01") + record("PRST", "p") +
             record("NBPA", "-1"),
         kRecordCountOutOfRange},
        {"three sub-banks in a file of two",
         head + record("NBSB", "03") +
             recordsText({{"SBNK", "a"}, {"NBPR", "01"}, {"PRST", "p"}, {"NBPA", "00"}}) +
             recordsText({{"SBNK", "b"}, {"NBPR", "01"}, {"PRST", "q"}, {"NBPA", "00"}}),
         kRecordShort},
        {"huge counts",
         head + record("NBSB", "2147483647") + record("SBNK", "a") + record("NBPR", "99999999999"),
         kRecordShort},
        {"length 0xFFFF in 20 bytes", std::string("ZORM\xFF\xFF", 6) + std::string(14, 'z'), kRecordTooLong},
        {"a 600-byte record", record("ZORM", "0000") + record("BANK", std::string(600, 'n')), kRecordTooLong},
        {"a 100 KB name", record("ZORM", "0000") + std::string("BANK\xFF\xFF", 6) + std::string(100000, 'n'),
         kRecordTooLong},
        {"cut inside a value",
         head + record("NBSB", "01") + record("SBNK", "s") + record("NBPR", "01") + record("PRST", "p") +
             record("NBPA", "01") + record("PARA", "K") +
             std::string("PARV\x00\x09"
                         "12",
                         8),
         kRecordShort},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(imported(c.bytes), c.expected) << c.what;
        EXPECT_EQ(bankFolders(), std::vector<std::string>{"P0"}) << c.what;
    }
}

TEST_F(BankFileTest, ACorruptedFileIsShownThroughTheDialogHostOrElseLogged) {
    const std::string file = record("ZORM", "0000") + record("XXXX", "B");
    {
        test::CapturingLogger logger;
        EXPECT_EQ(imported(file), kFileCannotOpen);
        EXPECT_EQ(logger.count("Import failed: Your file seems to be corrupted !"), 1);
    }
    WarningDialogs dialogs;
    setFileDialogHost(&dialogs);
    EXPECT_EQ(imported(file), kFileCannotOpen);
    setFileDialogHost(nullptr);
    EXPECT_EQ(dialogs.warnings, std::vector<std::string>{"Import failed|Your file seems to be corrupted !"});
}

TEST_F(BankFileTest, AnImportWhoseFoldersFailLeavesNoBankBehind) {
    putLibraryFile("P0/NomPreset", "Mine");
    // A stale folder at the next number, with a file where the sub-bank goes.
    putLibraryFile("P1/B0", "in the way");
    const std::string file = recordsText({{"ZORM", "0000"},
                                          {"BANK", "New"},
                                          {"NBSB", "01"},
                                          {"SBNK", "s"},
                                          {"NBPR", "01"},
                                          {"PRST", "p"},
                                          {"NBPA", "00"}});
    EXPECT_EQ(imported(file), kFileCannotOpen);
    EXPECT_FALSE(fs::exists(libraryPath("P1/NomPreset")));
    EXPECT_EQ(readBytes(libraryPath("P1/B0")), "in the way") << "what was there stays";
    EXPECT_EQ(Bank::firstFreeBankFolder(&settings_), 1);
}

TEST_F(BankFileTest, TheWriterStopsAtTheFirstRecordItCannotWrite) {
    const fs::path out = root_ / "long.kvb";
    auto file = createFileIO(&settings_);
    ASSERT_EQ(file->openAbsolute(out.c_str(), "wb"), kFileOk);
    Bank writer(&settings_);
    // An export of a bank without sub-banks, then the same bank again under
    // a name too long for a record.
    putLibraryFile("P0/NomPreset", "x");
    ASSERT_EQ(writer.exportFromFolder(file.get(), kExportBank, "save", 0, -1, -1), 0);
    writer.setName(std::string(513, 'n').c_str());
    EXPECT_EQ(writer.writeBankFile(), kRecordTooLong);
    ASSERT_EQ(file->close(), kFileOk);
    const Records records = parseRecords(readBytes(out));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records.back(), (std::pair<std::string, std::string>{"ZORM", "0000"}))
        << "nothing after the header of the second write";

    // A file opened for reading takes no writes: the first record fails.
    putFile("readonly.kvb", "");
    auto input = createFileIO(&settings_);
    ASSERT_EQ(input->open("readonly.kvb", "rb"), kFileOk);
    Bank failing(&settings_);
    EXPECT_EQ(failing.exportFromFolder(input.get(), kExportBank, "save", 0, -1, -1), kRecordWriteFailed);
}

}  // namespace
}  // namespace ostinar
