// Chunk records read one after another from a file of any bytes, as the bank
// import and the tree cache read them. Every record taken is written again
// through a chunk stream, and the written bytes must be the bytes read.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "presets/chunk_stream.h"
#include "presets/file_io.h"
#include "presets/preset_store_settings.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path& privateFolder() {
    static const fs::path folder = ostinar::fuzz::privateFolder();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path input = privateFolder() / "records";
    const fs::path output = privateFolder() / "written";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    static const ostinar::PresetStoreSettings settings{"Ostinar", "ZORM"};
    auto in = ostinar::createFileIO(&settings);
    auto out = ostinar::createFileIO(&settings);
    if (in->openAbsolute(input.c_str(), "rb") != ostinar::kFileOk) return 0;
    if (out->openAbsolute(output.c_str(), "wb") != ostinar::kFileOk) return 0;
    ostinar::ChunkStream reader;
    ostinar::ChunkStream writer;
    if (reader.attach(in.get()) != ostinar::kFileOk || writer.attach(out.get()) != ostinar::kFileOk)
        __builtin_trap();

    // What the writer must give back: each record as read, except that a tag
    // is text to setTag, so a zero byte ends it and zeros fill it up.
    std::string expected;
    std::size_t consumed = 0;
    char text[ostinar::kMaxRecordBytes + 1];
    while (reader.readRecord("BANK") == ostinar::kFileOk) {
        const std::string_view record = reader.data();
        if (record.size() > ostinar::kMaxRecordBytes) __builtin_trap();
        reader.dataAsString(text);
        if (std::memcmp(text, record.data(), record.size()) != 0 || text[record.size()] != '\0')
            __builtin_trap();
        int count = 0;
        reader.dataAsInt(&count);
        char tag[ostinar::kRecordTagBytes + 1] = {};
        std::memcpy(tag, data + consumed, ostinar::kRecordTagBytes);
        const std::size_t tagLength = strnlen(tag, ostinar::kRecordTagBytes);
        std::memset(tag + tagLength, 0, ostinar::kRecordTagBytes - tagLength);
        writer.setTag(tag);
        expected.append(tag, ostinar::kRecordTagBytes);
        expected.append(reinterpret_cast<const char*>(data + consumed + 4), 2 + record.size());
        if (writer.setData(record.data(), record.size()) != ostinar::kFileOk) __builtin_trap();
        if (writer.writeRecord() != ostinar::kFileOk) __builtin_trap();
        consumed += 6 + record.size();
    }
    in->close();
    if (out->close() != ostinar::kFileOk) return 0;

    std::ifstream written(output, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    if (bytes != expected) __builtin_trap();
    return 0;
}
