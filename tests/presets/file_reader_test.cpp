// The word, number and line reader over untrusted files: every fixture is
// written to a private data folder and read back through a file object.

#include "presets/file_io.h"
#include "presets/preset_store_settings.h"
#include "presets/std_file_io.h"
#include "presets_test_support.h"

#include <cmath>
#include <cstring>
#include <map>
#include <limits>
#include <vector>

namespace ostinar {
namespace {

using test::DataFolderTest;

class FileReaderTest : public DataFolderTest {
protected:
    // Takes a string_view so that fixtures may hold zero bytes. The check is EXPECT because ASSERT
    // returns without a value and cannot be used in a function that returns one.
    std::unique_ptr<CCPFileIO> openFixture(std::string_view bytes) {
        putFile("save/fixture", bytes);
        auto file = createFileIO(&settings_);
        EXPECT_EQ(file->open("save\\fixture", "rt"), kFileOk);
        return file;
    }

    std::vector<std::string> allWords(std::string_view bytes) {
        auto file = openFixture(bytes);
        std::vector<std::string> words;
        char word[kWordBufferSize];
        // The limit ends the test if the reader never reports the end; the surplus words then fail
        // the caller's comparison instead of hanging the run.
        for (int guard = 0; guard < 1000; ++guard) {
            int result = file->readWord(word, sizeof word);
            if (result != kFileOk) {
                EXPECT_EQ(result, kEndOfInput);
                // At the end the buffer is emptied, so a caller cannot take the previous word for
                // a new one.
                EXPECT_STREQ(word, "");
                break;
            }
            words.emplace_back(word);
        }
        return words;
    }

    PresetStoreSettings settings_{"Ostinar", "ZORM"};
};

struct WordCase {
    const char* label;
    // A std::string and not a char pointer, because some cases contain zero bytes and need an
    // explicit length.
    std::string bytes;
    std::vector<std::string> words;
};

TEST_F(FileReaderTest, WordsAreRunsOfPrintableAsciiUpToLowercaseZ) {
    // A word runs over the bytes from `!` to `z`. The four characters after `z`, which are `{`,
    // `|`, `}` and `~`, separate words just like spaces, control bytes and bytes above 127. In the
    // second case both accented letters are two such high bytes each, so only the `t` between them
    // is left.
    const std::vector<WordCase> cases = {
        {"two words", "My Bank", {"My", "Bank"}},
        {"utf-8 letters separate", "\xC3\x89t\xC3\xA9", {"t"}},
        {"terminating zero", std::string("Pads\0", 5), {"Pads"}},
        {"zero inside the text", std::string("A\0B", 3), {"A", "B"}},
        {"braces, bar and tilde separate", "a{b|c}d~e", {"a", "b", "c", "d", "e"}},
        {"only spaces", "   \t  ", {}},
        {"empty file", "", {}},
        {"crlf lines", "KEY 1.5\r\nNEXT 2\r\n", {"KEY", "1.5", "NEXT", "2"}},
        {"no final line end", "KEY 1.5\nLAST 0.25", {"KEY", "1.5", "LAST", "0.25"}},
        {"punctuation is part of a word", "@ATTR color=red!", {"@ATTR", "color=red!"}},
        {"control bytes separate",
         "a\x01\x7f"
         "b\x1b"
         "c",
         {"a", "b", "c"}},
    };
    for (const WordCase& c : cases) EXPECT_EQ(allWords(c.bytes), c.words) << c.label;
}

TEST_F(FileReaderTest, OverlongWordIsCutToTheBufferAndStillCountsAsOneWord) {
    std::string longWord(5000, 'x');
    auto file = openFixture(longWord + " VALUE");
    char small[8];
    // The filler has no zero byte, so the string can only end where the reader itself wrote the
    // terminator: seven letters and a zero in eight bytes.
    std::memset(small, '#', sizeof small);
    ASSERT_EQ(file->readWord(small, sizeof small), kFileOk);
    EXPECT_STREQ(small, "xxxxxxx");
    ASSERT_EQ(file->readWord(small, sizeof small), kFileOk);
    EXPECT_STREQ(small, "VALUE") << "the cut word's tail must not become a word of its own";
    EXPECT_EQ(file->readWord(small, sizeof small), kEndOfInput);
}

TEST_F(FileReaderTest, WordReaderRefusesMissingBufferAndClosedObject) {
    auto closed = createFileIO(&settings_);
    char word[kWordBufferSize];
    EXPECT_EQ(closed->readWord(word, sizeof word), kFileOpFailed);
    auto file = openFixture("word");
    EXPECT_EQ(file->readWord(nullptr, 16), kFileOpFailed);
    // A size of zero leaves no room even for the terminator, so it is refused.
    EXPECT_EQ(file->readWord(word, 0), kFileOpFailed);
    float value = 0;
    int number = 0;
    EXPECT_EQ(closed->readFloat(&value), kFileOpFailed);
    EXPECT_EQ(closed->readLineAsInt(&number), kFileOpFailed);
    EXPECT_EQ(file->readFloat(nullptr), kFileOpFailed);
    EXPECT_EQ(file->readLineAsInt(nullptr), kFileOpFailed);
}

struct FloatCase {
    const char* word;
    float expected;
};

TEST_F(FileReaderTest, NumbersReadAsDecimalsWhateverTheirForm) {
    // The longest valid decimal prefix counts: `7e+` gives 7, and `3.25,5` gives 3.25 because a
    // comma is no decimal point. Words without such a prefix give 0 with a good result, as do
    // `nan`, `inf` and their variants; `0x10` stops after its first zero. Too large values are
    // clamped to the largest float of their sign, too small ones become 0. The result is therefore
    // always finite.
    const std::vector<FloatCase> cases = {
        {"5.000000e-001", 0.5f},
        {"5.000000e-01", 0.5f},
        {"1.5e-05", 1.5e-5f},
        {"1.5e-005", 1.5e-5f},
        {"-2.5E+002", -250.0f},
        {"+3", 3.0f},
        {"0.25", 0.25f},
        {".75", 0.75f},
        {"12.", 12.0f},
        {"7e", 7.0f},
        {"7e+", 7.0f},
        {"1.5abc", 1.5f},
        {"3.25,5", 3.25f},
        {"abc", 0.0f},
        {"-", 0.0f},
        {"nan", 0.0f},
        {"NaN", 0.0f},
        {"inf", 0.0f},
        {"-infinity", 0.0f},
        {"0x10", 0.0f},
        {"1e-60", 0.0f},
        {"0e999999999999", 0.0f},
        {"1e60", std::numeric_limits<float>::max()},
        {"-1e99999", -std::numeric_limits<float>::max()},
    };
    std::string bytes;
    for (const FloatCase& c : cases) bytes += std::string(c.word) + "\n";
    auto file = openFixture(bytes);
    for (const FloatCase& c : cases) {
        // The start value matches no expected one, so a read that reports success without storing
        // anything is caught.
        float value = 99.0f;
        ASSERT_EQ(file->readFloat(&value), kFileOk) << c.word;
        EXPECT_TRUE(std::isfinite(value)) << c.word;
        EXPECT_FLOAT_EQ(value, c.expected) << c.word;
    }
    float untouched = 42.0f;
    EXPECT_EQ(file->readFloat(&untouched), kEndOfInput);
    // At the end the number is left as it was, in contrast to readWord, which empties its buffer.
    // A caller can keep a default this way.
    EXPECT_EQ(untouched, 42.0f);
}

TEST_F(FileReaderTest, LastNumberBeforeTheEndOfTheFileIsNotLost) {
    // The four endings are none, a line feed, a carriage return with line feed, and a single zero
    // byte. Reaching the end while reading a word must not be reported until the next read.
    for (const std::string& ending : std::vector<std::string>{"", "\n", "\r\n", std::string("\0", 1)}) {
        auto file = openFixture("KEY 0.125" + ending);
        char key[kWordBufferSize];
        float value = 0;
        ASSERT_EQ(file->readWord(key, sizeof key), kFileOk);
        ASSERT_EQ(file->readFloat(&value), kFileOk) << "ending of " << ending.size() << " bytes";
        EXPECT_EQ(value, 0.125f);
        EXPECT_EQ(file->readWord(key, sizeof key), kEndOfInput);
    }
}

TEST_F(FileReaderTest, OverlongNumberWordKeepsItsExponent) {
    // A long mantissa must not push the exponent out of what is converted.
    std::string word = "1." + std::string(1000, '0') + "e-005";
    // The word has 1007 characters. Cut before its exponent it would read as 1 instead of 0.00001.
    // The 2 behind it shows that the whole word was consumed.
    auto file = openFixture(word + " 2");
    float value = 0;
    ASSERT_EQ(file->readFloat(&value), kFileOk);
    EXPECT_FLOAT_EQ(value, 1e-5f);
    ASSERT_EQ(file->readFloat(&value), kFileOk);
    EXPECT_EQ(value, 2.0f);
}

struct LineIntCase {
    std::string bytes;
    std::vector<int> results;  // values read in turn; kEndOfInput where the read must fail
};

TEST_F(FileReaderTest, LinesReadAsIntegers) {
    // The end code doubles as the marker for a failing read, so no case may expect that same
    // number as a value.
    const int end = kEndOfInput;
    // Each read takes one whole line: in `  42 rest` the text after the number is dropped with it.
    // A line without a number gives 0, and numbers out of range are clamped to the limits of int.
    // An empty line gives the end code but is consumed, so `\n5\n` still yields 5 next; that code
    // alone does not prove that the file is finished.
    const std::vector<LineIntCase> cases = {
        {"12\n-7\n+3\n", {12, -7, 3, end}},
        {"  42 rest\n", {42, end}},
        {"12\r\n34\r\n", {12, 34, end}},
        {"99", {99, end}},
        {"\n5\n", {end, 5, end}},
        {"word\n", {0, end}},
        {"99999999999999999999\n-99999999999999999999\n",
         {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), end}},
    };
    for (const LineIntCase& c : cases) {
        auto file = openFixture(c.bytes);
        for (int expected : c.results) {
            int value = -1;
            int result = file->readLineAsInt(&value);
            if (expected == end) {
                EXPECT_EQ(result, kEndOfInput) << c.bytes;
            } else {
                EXPECT_EQ(result, kFileOk) << c.bytes;
                EXPECT_EQ(value, expected) << c.bytes;
            }
        }
    }
}

TEST_F(FileReaderTest, SkipLineConsumesTheRestOfItsLineAndKeepsTheText) {
    auto file = openFixture("Nom du fichier      : Pads\r\nKEY 1\n# comment without end");
    char word[kWordBufferSize];
    ASSERT_EQ(file->readWord(word, sizeof word), kFileOk);
    EXPECT_STREQ(word, "Nom");
    // Far smaller than the line on purpose: the skip must neither stop after four bytes nor cut
    // the text it keeps.
    char buffer[4];
    // The refused call must not consume anything, since the next one still has to find the rest of
    // the first line.
    EXPECT_EQ(file->skipLine(sizeof buffer, nullptr), kNoInputOrBuffer);
    ASSERT_EQ(file->skipLine(sizeof buffer, buffer), kFileOk);
    // The kept text is read through the concrete class, so the cast has to succeed before it is
    // used.
    auto* concrete = dynamic_cast<CStdFileIO*>(file.get());
    ASSERT_NE(concrete, nullptr);
    // The space after `Nom` and the carriage return are gone, while the run of spaces inside the
    // text stays.
    EXPECT_EQ(concrete->lastSkippedLine(), "du fichier      : Pads");
    ASSERT_EQ(file->readWord(word, sizeof word), kFileOk);
    EXPECT_STREQ(word, "KEY");
    ASSERT_EQ(file->skipLine(sizeof buffer, buffer), kFileOk);
    ASSERT_EQ(file->readWord(word, sizeof word), kFileOk);
    EXPECT_STREQ(word, "#");
    // A last line without a line end still counts as skipped; only the call after it reports the
    // end.
    ASSERT_EQ(file->skipLine(sizeof buffer, buffer), kFileOk);
    EXPECT_EQ(file->skipLine(sizeof buffer, buffer), kEndOfInput);
}

TEST_F(FileReaderTest, SkippingAfterAWordAloneOnItsLineKeepsTheNextLine) {
    for (const char* bytes : {"#\nKEY 0.5\n", "#\r\nKEY 0.5\n", "# old comment\nKEY 0.5"}) {
        auto file = openFixture(bytes);
        char word[kWordBufferSize];
        ASSERT_EQ(file->readWord(word, sizeof word), kFileOk);
        ASSERT_STREQ(word, "#");
        // This works only if readWord leaves the line end unread. Had it taken the `\n` after `#`,
        // the skip would swallow `KEY 0.5`. The word buffer can serve as the skip buffer because
        // its content is no longer needed.
        ASSERT_EQ(file->skipLine(sizeof word, word), kFileOk);
        ASSERT_EQ(file->readWord(word, sizeof word), kFileOk);
        EXPECT_STREQ(word, "KEY") << bytes;
    }
}

// Pairs of a key and a number, the way the preset parameter file is read,
// from a file that went through careless hands.
TEST_F(FileReaderTest, DamagedKeyValueFileYieldsEveryPairItStillHolds) {
    // The damage is an unknown key, a key of 100000 letters, a `nan`, a zero byte after a key, a
    // word in place of a number and a missing last line end. Each line still has to give two
    // words, or every later key and number would swap roles. The explicit length of 20 keeps the
    // zero byte in its line.
    std::string bytes =
        "Nom du fichier      : Bank\r\n"
        "TEMPS_ATTAQUE_VCA1 5.000000e-001\r\n"
        "UNKNOWN_KEY_FROM_A_NEWER_VERSION 1.0\n" +
        std::string(100000, 'Q') + " 3\n" + std::string("NIVEAU_SUSTAIN_VCA1 nan\n") +
        std::string("RATE_LFO1\0 2.5e-005\n", 20) + "RATE_LFO2 garbage\n" + "BOUCLAGE_VCA1 7.5e-01";
    auto file = openFixture(bytes);
    std::map<std::string, float> values;
    char key[kWordBufferSize];
    ASSERT_EQ(file->readWord(key, sizeof key), kFileOk);
    ASSERT_STREQ(key, "Nom");
    char skipBuffer[kWordBufferSize];
    ASSERT_EQ(file->skipLine(sizeof skipBuffer, skipBuffer), kFileOk);
    while (file->readWord(key, sizeof key) == kFileOk) {
        float value = -1.0f;
        // A key at the very end without a number is dropped, not stored with the start value.
        if (file->readFloat(&value) != kFileOk) break;
        // A key that occurs twice would keep its last value.
        values[key] = value;
    }
    // The count has to be checked before the lookups below, because operator[] on a map adds a
    // missing key.
    EXPECT_EQ(values.size(), 7u);
    EXPECT_EQ(values["TEMPS_ATTAQUE_VCA1"], 0.5f);
    EXPECT_EQ(values["UNKNOWN_KEY_FROM_A_NEWER_VERSION"], 1.0f);
    // The long key is stored under as many letters as fit in the buffer beside the terminator, and
    // its number is still the 3 that followed the full word.
    EXPECT_EQ(values[std::string(kWordBufferSize - 1, 'Q')], 3.0f);
    EXPECT_EQ(values["NIVEAU_SUSTAIN_VCA1"], 0.0f);
    EXPECT_FLOAT_EQ(values["RATE_LFO1"], 2.5e-5f);
    EXPECT_EQ(values["RATE_LFO2"], 0.0f);
    EXPECT_EQ(values["BOUCLAGE_VCA1"], 0.75f);
}

}  // namespace
}  // namespace ostinar
