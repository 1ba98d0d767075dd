// Tagged records written and read through a file object in a private data
// folder, byte for byte.

#include "presets/chunk_stream.h"
#include "presets/file_io.h"
#include "presets/preset_store_settings.h"
#include "presets_test_support.h"

#include <climits>
#include <cstring>
#include <string>

namespace ostinar {
namespace {

using test::DataFolderTest;
using test::readBytes;

std::string bytes(std::initializer_list<unsigned char> list) { return std::string(list.begin(), list.end()); }

class ChunkStreamTest : public DataFolderTest {
protected:
    ChunkStreamTest() { std::filesystem::create_directories(dataPath()); }

    // Writes what `write` puts through a stream and returns the file's bytes.
    template <typename Write>
    std::string written(Write write) {
        auto file = createFileIO(&settings_);
        EXPECT_EQ(file->open("records", "wb"), kFileOk);
        ChunkStream stream;
        EXPECT_EQ(stream.attach(file.get()), kFileOk);
        write(stream);
        EXPECT_EQ(file->close(), kFileOk);
        return readBytes(dataPath() / "records");
    }

    std::unique_ptr<CCPFileIO> openRecords(std::string_view content) {
        putFile("records", content);
        auto file = createFileIO(&settings_);
        EXPECT_EQ(file->open("records", "rb"), kFileOk);
        return file;
    }

    PresetStoreSettings settings_{"Ostinar", "ZORM"};
};

TEST_F(ChunkStreamTest, RecordsAreTagLengthHighByteFirstAndData) {
    struct Case {
        const char* tag;
        std::string data;
        std::string expected;
    };
    const Case cases[] = {
        {"NBSB", "05", bytes({0x4E, 0x42, 0x53, 0x42, 0x00, 0x02, 0x30, 0x35})},
        {"BANK ", "", bytes({'B', 'A', 'N', 'K', 0x00, 0x00})},
        {"AB", "x", bytes({'A', 'B', 0x00, 0x00, 0x00, 0x01, 'x'})},
        {"PARV", std::string(300, 'v'), bytes({'P', 'A', 'R', 'V', 0x01, 0x2C}) + std::string(300, 'v')},
        {"PARV", std::string(512, 'w'), bytes({'P', 'A', 'R', 'V', 0x02, 0x00}) + std::string(512, 'w')},
    };
    for (const Case& c : cases) {
        const std::string file = written([&](ChunkStream& stream) {
            EXPECT_EQ(stream.setTag(c.tag), kFileOk);
            EXPECT_EQ(stream.setData(c.data.data(), c.data.size()), kFileOk);
            EXPECT_EQ(stream.writeRecord(), kFileOk);
        });
        EXPECT_EQ(file, c.expected) << c.tag << " with " << c.data.size() << " bytes";
    }
}

TEST_F(ChunkStreamTest, DataTooLongForARecordIsRefusedAndThePreviousDataWrittenAgain) {
    const std::string tooLong(513, 'x');
    // 65,541 bytes would read as 5 if the length were cut to 16 bits first.
    const std::string wraps(65541, 'y');
    const std::string file = written([&](ChunkStream& stream) {
        stream.setTag("NBPR");
        ASSERT_EQ(stream.setData("07", 2), kFileOk);
        EXPECT_EQ(stream.setData(tooLong.data(), tooLong.size()), kRecordTooLong);
        EXPECT_EQ(stream.setData(wraps.data(), wraps.size()), kRecordTooLong);
        EXPECT_EQ(stream.setData(nullptr, 3), kFileCannotOpen);
        EXPECT_EQ(stream.setTag(nullptr), kFileCannotOpen);
        EXPECT_EQ(stream.writeRecord(), kFileOk);
    });
    EXPECT_EQ(file, bytes({'N', 'B', 'P', 'R', 0x00, 0x02, '0', '7'}));
}

TEST_F(ChunkStreamTest, ReadsRecordsWhateverTheirTagAndNotesWhetherItWasExpected) {
    auto file = openRecords(bytes({'X', 'X', 'X', 'X', 0x00, 0x03, 'a', 'b', 'c'}) +
                            bytes({'B', 'A', 'N', 'K', 0x00, 0x00}) +
                            bytes({'N', 'B', 'S', 'B', 0x00, 0x02}) + "12abc");
    ChunkStream stream;
    ASSERT_EQ(stream.attach(file.get()), kFileOk);
    ASSERT_EQ(stream.readRecord("BANK"), kFileOk);
    EXPECT_FALSE(stream.lastTagMatched());
    char text[kMaxRecordBytes + 1];
    ASSERT_EQ(stream.dataAsString(text), kFileOk);
    EXPECT_STREQ(text, "abc");
    int count = 42;
    stream.dataAsInt(&count);
    EXPECT_EQ(count, 42) << "abc is no number";

    ASSERT_EQ(stream.readRecord("BANK"), kFileOk);
    EXPECT_TRUE(stream.lastTagMatched());
    ASSERT_EQ(stream.dataAsString(text), kFileOk);
    EXPECT_STREQ(text, "") << "a record of length 0 reads back as empty text";

    ASSERT_EQ(stream.readRecord("NBSB"), kFileOk);
    EXPECT_TRUE(stream.lastTagMatched());
    stream.dataAsInt(&count);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(stream.readRecord("PRST"), kRecordShort) << "nothing left";
    EXPECT_TRUE(stream.lastTagMatched()) << "a tag that was not read changes nothing";
}

TEST_F(ChunkStreamTest, ARecordStatingMoreThanItMayHoldIsRefusedBeforeItsDataIsRead) {
    // 0xFFFF stated in a 20-byte file, and a 600-byte record in full.
    for (const std::string& content : {bytes({'P', 'A', 'R', 'V', 0xFF, 0xFF}) + std::string(14, 'z'),
                                       bytes({'P', 'A', 'R', 'V', 0x02, 0x58}) + std::string(600, 'z')}) {
        auto file = openRecords(content);
        ChunkStream stream;
        ASSERT_EQ(stream.attach(file.get()), kFileOk);
        EXPECT_EQ(stream.readRecord("PARV"), kRecordTooLong);
        int position = -1;
        ASSERT_EQ(file->tell(&position), kFileOk);
        EXPECT_EQ(position, 6) << "the data was not read";
    }
}

TEST_F(ChunkStreamTest, ShortRecordsAndMissingFilesAreReported) {
    for (const std::string& content : {std::string("NB"), bytes({'N', 'B', 'S', 'B', 0x00}),
                                       bytes({'N', 'B', 'S', 'B', 0x00, 0x04, '1'})}) {
        auto file = openRecords(content);
        ChunkStream stream;
        ASSERT_EQ(stream.attach(file.get()), kFileOk);
        EXPECT_EQ(stream.readRecord("NBSB"), kRecordShort) << content.size() << " bytes";
    }
    ChunkStream unattached;
    EXPECT_EQ(unattached.readRecord("NBSB"), kFileCannotOpen);
    EXPECT_EQ(unattached.writeRecord(), kFileCannotOpen);
    EXPECT_EQ(unattached.attach(nullptr), kFileCannotOpen);
    auto closed = createFileIO(&settings_);
    EXPECT_EQ(unattached.attach(closed.get()), kFileNotOpen);
}

TEST_F(ChunkStreamTest, CountsSaturateInsteadOfOverflowing) {
    auto file = openRecords(bytes({'N', 'B', 'S', 'B', 0x00, 0x0C}) + " 99999999999" +
                            bytes({'N', 'B', 'S', 'B', 0x00, 0x04}) +
                            std::string("-7\0"
                                        "9",
                                        4));
    ChunkStream stream;
    ASSERT_EQ(stream.attach(file.get()), kFileOk);
    int count = 0;
    ASSERT_EQ(stream.readRecord("NBSB"), kFileOk);
    stream.dataAsInt(&count);
    EXPECT_EQ(count, INT_MAX);
    ASSERT_EQ(stream.readRecord("NBSB"), kFileOk);
    stream.dataAsInt(&count);
    EXPECT_EQ(count, -7) << "a zero byte ends the number";
}

}  // namespace
}  // namespace ostinar
