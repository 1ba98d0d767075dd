#include "tools/ostinar-host/audio_files.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "tools/ostinar-host/options.h"

namespace ostinar::host {

namespace {

constexpr sf_count_t kReadFrames = 4096;

void requireFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        throw std::runtime_error(path + ": no such file");
    }
}

}  // namespace

StereoAudio readAudioFile(const std::string& path) {
    requireFile(path);
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        throw std::runtime_error(path + ": cannot read audio: " + sf_strerror(nullptr));
    }
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, sf_close);
    if (info.samplerate < kMinRate || info.samplerate > kMaxRate) {
        throw std::runtime_error(path + ": sample rate " + std::to_string(info.samplerate) +
                                 " Hz is outside " + std::to_string(std::lround(kMinRate)) + " .. " +
                                 std::to_string(std::lround(kMaxRate)));
    }
    // Read in pieces up to the longest render: the frame count in the file's
    // header is only a claim.
    const auto longest = static_cast<std::size_t>(kMaxSeconds * info.samplerate);
    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<float> piece(kReadFrames * channels);
    StereoAudio audio;
    audio.rate = info.samplerate;
    for (;;) {
        const sf_count_t got = sf_readf_float(file, piece.data(), kReadFrames);
        if (got <= 0) break;
        if (audio.left.size() + static_cast<std::size_t>(got) > longest) {
            throw std::runtime_error(path + ": longer than " + std::to_string(std::lround(kMaxSeconds)) +
                                     " s, the longest render");
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
            audio.left.push_back(piece[i * channels]);
            audio.right.push_back(piece[i * channels + (channels > 1 ? 1 : 0)]);
        }
    }
    return audio;
}

void writeStereoWav(const std::string& path, const std::vector<float>& interleaved, double rate) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(std::lround(rate));
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        throw std::runtime_error(path + ": cannot write: " + sf_strerror(nullptr));
    }
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / 2);
    const sf_count_t written = sf_writef_float(file, interleaved.data(), frames);
    const int closed = sf_close(file);
    if (written != frames || closed != 0) {
        throw std::runtime_error(path + ": write failed");
    }
}

std::vector<std::uint8_t> readBinaryFile(const std::string& path) {
    requireFile(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(path + ": cannot open: " + std::strerror(errno));
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBinaryFile(const std::string& path, const std::vector<std::uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw std::runtime_error(path + ": cannot write: " + std::strerror(errno));
    }
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) {
        throw std::runtime_error(path + ": write failed");
    }
}

}  // namespace ostinar::host
