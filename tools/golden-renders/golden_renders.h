#pragma once
// Golden renders: a fixed table of patches, sample rates and host block sizes
// played through the instrument's exported entry, each reduced to a checksum
// of its output samples. The checksums are committed beside the test that
// compares them; a change meant to change the sound regenerates them with
//
//   cmake --build build --target golden-renders && build/tools/golden-renders/golden-renders
//
// Renders are bit-exact only for one compiler and set of flags: regenerate
// after a toolchain change too.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ostinar::golden {

struct RenderCase {
    // "Startup" (what a new instance plays: the first factory preset, read by
    // the plug-in from the installed library) or a factory preset's name,
    // handed over as a preset chunk as a host restores it.
    std::string patch;
    int sampleRate;
    int blockSize;

    // "<patch>_<rate>Hz_block<size>": the key in the checksum file and the test's name.
    std::string name() const;
};

// Every patch at 44.1 and 96 kHz, each in host blocks of 4096, 512, 37 and 1 frames.
std::vector<RenderCase> renderCases();

// Loads the plug-in at `pluginPath`, plays the case's phrase (a single note,
// then two overlapping chords) and returns a checksum of both output channels.
// `peak` receives the largest absolute sample, so that a silent render is not
// taken for a good one. Run with XDG_DATA_HOME pointing at a folder prepared
// by installFactoryLibrary.
std::uint64_t renderChecksum(const std::string& pluginPath, const RenderCase& renderCase, float& peak);

// Writes the factory library into the plug-in's data folder under `dataHome`,
// as the installer would. False with a message on failure.
bool installFactoryLibrary(const std::filesystem::path& dataHome, std::string& error);

// The committed checksum file: case name to checksum.
std::map<std::string, std::uint64_t> readChecksums(const std::filesystem::path& path);
bool writeChecksums(const std::filesystem::path& path, const std::map<std::string, std::uint64_t>& sums);

}  // namespace ostinar::golden
