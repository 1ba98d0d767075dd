// WAV reading and writing for ostinar-host (through libsndfile).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostinar::host {

struct StereoAudio {
    double rate = 0.0;
    std::vector<float> left;
    std::vector<float> right;
};

// Any format libsndfile reads; mono is fed to both sides, channels beyond
// the second are ignored. Throws std::runtime_error.
StereoAudio readAudioFile(const std::string& path);

// Interleaved stereo frames as a 32-bit float WAV. Throws std::runtime_error.
void writeStereoWav(const std::string& path, const std::vector<float>& interleaved, double rate);

std::vector<std::uint8_t> readBinaryFile(const std::string& path);
void writeBinaryFile(const std::string& path, const std::vector<std::uint8_t>& data);

}  // namespace ostinar::host
