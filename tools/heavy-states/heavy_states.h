#pragma once
// Heavy sound states: random sound states (every value and cable slot of the
// program record drawn from a fixed seed) and the few that render slowest with
// a full chord, kept as chunk files in `tests/plugin/fixture/heavy-states/`
// with a reference of their sound (`reference.txt` there). The benchmark
// bench_heavy_states plays them; the test heavy_state_sound_test renders them
// and compares against the reference. The program `heavy-states` finds them
// again (`search`) and rewrites the reference (`reference`).

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "plugin/params/program_record.h"

namespace ostinar::heavy {

// The default patch with every number slot drawn uniformly from [0, 1] and
// every cable plugged into a random output jack or left unplugged (one in
// eight). The same seed gives the same record.
ProgramRecord randomRecord(std::uint32_t seed);
std::vector<std::uint8_t> recordChunk(const ProgramRecord& record);

// The notes a render holds: `count` notes a semitone apart from note 36.
inline constexpr int kFirstHeldNote = 36;

struct StateRender {
    std::vector<float> left, right;
    double cpuSeconds = 0.0;  // of the process calls, on the calling thread's clock
};

// Restores `chunk` into the instrument at `pluginPath`, holds `notes` notes from
// the first block on and renders `seconds` of sound at 44.1 kHz in host blocks
// of 512 frames. Run with XDG_DATA_HOME pointing at a folder of the caller's.
StateRender renderState(const std::string& pluginPath, const std::vector<std::uint8_t>& chunk, int notes,
                        double seconds);
// The same in several builds of the instrument at once, one render each: every host block goes to
// each of them in turn, so that whatever slows the machine for a while slows them all alike, and
// the build that goes first moves on by one at every block, so that none of them always finds the
// caches as another left them. (Two builds must be two files: the same path loads one library
// twice.)
std::vector<StateRender> renderStates(const std::vector<std::string>& pluginPaths,
                                      const std::vector<std::uint8_t>& chunk, int notes, double seconds);

// The fixture: state name to chunk, read from the folder's "*.chunk" files.
std::map<std::string, std::vector<std::uint8_t>> readStates(const std::filesystem::path& folder);

// The reference of a state's sound: every kReferenceStride-th sample of both
// channels of renderState(chunk, kReferenceNotes, kReferenceSeconds).
inline constexpr int kReferenceNotes = 32;
inline constexpr double kReferenceSeconds = 0.3;
inline constexpr int kReferenceStride = 20;
std::vector<float> referenceSamples(const StateRender& render);

// The reference file: one line per state, its name and its samples.
std::map<std::string, std::vector<float>> readReference(const std::filesystem::path& path);
bool writeReference(const std::filesystem::path& path,
                    const std::map<std::string, std::vector<float>>& samples);

}  // namespace ostinar::heavy
