// The version a binary carries in its version note, read from files of
// every shape: both word sizes and byte orders, notes of other owners
// around it, truncated or lying headers, things that are not files, and the
// plug-in libraries this build makes.

#include "platform/system/file_version.h"
#include "tests/support/elf_image.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

namespace ostinar {
namespace {

using test::ElfImage;
using test::elfImage;
using test::ElfNote;
using test::versionNote;

class FileVersionTest : public test::TempFolderTest {};

std::string withByte(std::string bytes, std::size_t at, unsigned char value) {
    bytes.at(at) = char(value);
    return bytes;
}

struct VersionCase {
    std::string name;
    std::string bytes;
    std::optional<FileVersion> version;
};

TEST_F(FileVersionTest, ReadsTheVersionNoteAndNothingElse) {
    const ElfNote buildId{"GNU", 3, std::string(20, '\x5a')};
    const std::string plain = elfImage({.noteSegments = {{versionNote(2, 5, 1, 200)}}});
    const std::vector<VersionCase> cases = {
        {"64-bit little-endian", plain, FileVersion{2, 5, 1, 200}},
        {"32-bit big-endian",
         elfImage({.bits64 = false, .bigEndian = true, .noteSegments = {{versionNote(2, 5, 1, 200, true)}}}),
         FileVersion{2, 5, 1, 200}},
        {"32-bit little-endian", elfImage({.bits64 = false, .noteSegments = {{versionNote(300, 0, 0, 0)}}}),
         FileVersion{300, 0, 0, 0}},
        {"64-bit big-endian, largest parts",
         elfImage({.bigEndian = true, .noteSegments = {{versionNote(65535, 65535, 65535, 65535, true)}}}),
         FileVersion{65535, 65535, 65535, 65535}},
        {"after another owner's note", elfImage({.noteSegments = {{buildId, versionNote(1, 2, 3, 4)}}}),
         FileVersion{1, 2, 3, 4}},
        {"in a later note segment", elfImage({.noteSegments = {{buildId}, {versionNote(1, 2, 3, 4)}}}),
         FileVersion{1, 2, 3, 4}},
        {"after an empty note segment", elfImage({.noteSegments = {{}, {versionNote(1, 2, 3, 4)}}}),
         FileVersion{1, 2, 3, 4}},
        {"in a segment aligned to 8",
         elfImage({.noteAlign = 8,
                   .noteSegments = {{{"GNU", 5, std::string(12, '\1')}, versionNote(1, 2, 3, 4)}}}),
         FileVersion{1, 2, 3, 4}},
        {"the first of two version notes",
         elfImage({.noteSegments = {{versionNote(1, 0, 0, 0)}, {versionNote(2, 0, 0, 0)}}}),
         FileVersion{1, 0, 0, 0}},
        {"no note segment", elfImage({}), std::nullopt},
        {"only another owner's note", elfImage({.noteSegments = {{buildId}}}), std::nullopt},
        {"our owner, another type",
         elfImage({.noteSegments = {{{"Corvane", 2, test::versionDescription(1, 2, 3, 4)}}}}), std::nullopt},
        {"an owner that only begins with ours",
         elfImage({.noteSegments = {{{"CorvaneX", 1, test::versionDescription(1, 2, 3, 4)}}}}), std::nullopt},
        {"a shorter owner",
         elfImage({.noteSegments = {{{"Corvan", 1, test::versionDescription(1, 2, 3, 4)}}}}), std::nullopt},
        {"a description of 4 bytes", elfImage({.noteSegments = {{{"Corvane", 1, std::string(4, '\1')}}}}),
         std::nullopt},
        {"empty", "", std::nullopt},
        {"text", "version 1.2.3.4\n", std::nullopt},
        {"a script", "#!/bin/sh\nexit 0\n", std::nullopt},
        {"the magic alone", std::string("\177ELF", 4), std::nullopt},
        {"unknown word size", withByte(plain, 4, 3), std::nullopt},
        {"unknown byte order", withByte(plain, 5, 0), std::nullopt},
        {"cut inside the header", plain.substr(0, 40), std::nullopt},
        {"cut inside the program headers", plain.substr(0, 64 + 56 + 20), std::nullopt},
        {"cut inside the note", plain.substr(0, plain.size() - 3), std::nullopt},
        {"program headers far beyond the end", withByte(plain, 39, 0x7f), std::nullopt},
        {"program header entries too small", withByte(plain, 54, 8), std::nullopt},
        {"a note claiming 4 GiB of name",
         withByte(withByte(plain, plain.size() - 28 + 3, 0xff), plain.size() - 28, 0xff), std::nullopt},
        {"a note segment claiming 16 EiB", withByte(plain, 64 + 56 + 32 + 7, 0xff), std::nullopt},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileVersionOfImage(c.bytes), c.version);
        const std::filesystem::path file = temp_ / "library.so";
        test::writeBytes(file, c.bytes);
        EXPECT_EQ(fileVersion(file), c.version);
    }
}

TEST_F(FileVersionTest, ReadsTheVersionAsFourDecimalParts) {
    EXPECT_EQ((FileVersion{2, 5, 1, 200}.text()), "2.5.1.200");
    EXPECT_EQ((FileVersion{300, 0, 0, 0}.text()), "300.0.0.0");
    EXPECT_EQ((FileVersion{65535, 0, 65535, 1}.text()), "65535.0.65535.1");
}

TEST_F(FileVersionTest, WhatIsNotARegularFileHasNoVersionAndIsNotOpened) {
    std::filesystem::create_directory(temp_ / "folder");
    ASSERT_EQ(::mkfifo((temp_ / "pipe").c_str(), 0600), 0);
    // Opening the pipe for reading would wait for a writer that never comes.
    for (const char* name : {"folder", "pipe", "missing.so"})
        EXPECT_EQ(fileVersion(temp_ / name), std::nullopt) << name;
}

TEST_F(FileVersionTest, OurPluginLibrariesCarryTheProjectVersion) {
    const std::string project = test::stampedProjectVersion(OSTINAR_PROJECT_VERSION);
    for (const char* library : {OSTINAR_SO, OSTINAR_EFX_SO}) {
        SCOPED_TRACE(library);
        const std::optional<FileVersion> version = fileVersion(library);
        ASSERT_TRUE(version);
        EXPECT_EQ(version->text(), project);
        // Stripping the symbols keeps the notes the loader maps.
        const std::filesystem::path stripped = temp_ / "stripped.so";
        const std::string command = "strip --strip-all -o '" + stripped.string() + "' '" + library + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(fileVersion(stripped), version);
    }
}

}  // namespace
}  // namespace ostinar
