// Helpers for the platform tests: paths of the built binaries, a process
// runner, WAV reading and signal measurements.
#pragma once

#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostinar::test {

// Runs programs in a child process, moves audio between WAV files and float vectors, and reduces a
// channel to a few numbers a test can compare. A typical path goes from makeTempDir to runProcess,
// then through readWav to the measuring functions, which take one channel at a time. Their windows
// are half-open and clipped to the vector, so a window past the end yields 0 instead of reading
// out of range; check the length separately before trusting a silent result. Trouble with folders
// or WAV files throws, while a failing child is reported through ProcessResult.
struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, not an error.
inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline adds no empty entry: "a\n" gives one line and empty text gives none, while blank
// lines in between are kept.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

// A fresh folder under the test temp folder.
inline std::string makeTempDir() {
    // mkdtemp overwrites the six X characters in place, so it needs this writable string, which
    // then holds the real name.
    std::string pattern =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/ostinar-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// Runs a program with arguments (no shell) and collects exit code and output.
inline ProcessResult runProcess(const std::vector<std::string>& args, const std::string& workDir) {
    const std::string outPath = workDir + "/stdout.txt";
    const std::string errPath = workDir + "/stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        // Redirected before chdir, so that a relative workDir still names the right files.
        // Failures leave through _exit, which skips the exit handlers copied from the test
        // program.
        if (!std::freopen(outPath.c_str(), "w", stdout) || !std::freopen(errPath.c_str(), "w", stderr))
            _exit(126);
        if (chdir(workDir.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // No PATH search takes place and the directory has already changed, so args[0] should be
        // an absolute path. execv returns only on failure, which then becomes exit code 127.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // The output files are complete only once the child has ended, so the wait comes before
    // reading them.
    waitpid(pid, &status, 0);
    ProcessResult result;
    // A child killed by a signal gets 128 plus the signal number, for example 139 for signal 11.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readText(outPath);
    result.err = readText(errPath);
    return result;
}

struct Wav {
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<float> left;
    std::vector<float> right;
};

inline Wav readWav(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::vector<float> data(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, data.data(), info.frames);
    sf_close(file);
    Wav wav;
    wav.rate = info.samplerate;
    wav.channels = info.channels;
    wav.format = info.format;
    for (sf_count_t i = 0; i < info.frames; ++i) {
        wav.left.push_back(data[static_cast<std::size_t>(i * info.channels)]);
        // Samples are interleaved: frame 3 of a stereo file is at 6 and 7. A mono file repeats its
        // one channel on the right, and channels after the second are dropped.
        wav.right.push_back(data[static_cast<std::size_t>(i * info.channels + (info.channels > 1 ? 1 : 0))]);
    }
    return wav;
}

inline void writeStereoWav(const std::string& path, const std::vector<float>& left,
                           const std::vector<float>& right, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error("cannot write " + path);
    std::vector<float> data;
    // The left channel sets the length, so right must have at least as many samples.
    for (std::size_t i = 0; i < left.size(); ++i) {
        data.push_back(left[i]);
        data.push_back(right[i]);
    }
    sf_writef_float(file, data.data(), static_cast<sf_count_t>(left.size()));
    sf_close(file);
}

// Frequency from the first and last rising zero crossings in [from, to),
// each located by linear interpolation between samples.
inline double frequencyHz(const std::vector<float>& x, double rate, std::size_t from, std::size_t to) {
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to && i < x.size(); ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            // With samples -0.1 and 0.3 the fraction is -0.1 / -0.4 = 0.25 of the way to the next
            // one. The divisor cannot be zero, since the condition above needs a negative sample
            // followed by a non-negative one.
            const double t = static_cast<double>(i - 1) + x[i - 1] / static_cast<double>(x[i - 1] - x[i]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    // n crossings enclose n - 1 periods: three crossings spread over 200 samples at 44100 Hz give
    // 2 * 44100 / 200 = 441 Hz.
    return (crossings - 1) * rate / (last - first);
}

inline double rms(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t i = from; i < to && i < x.size(); ++i, ++n) sum += static_cast<double>(x[i]) * x[i];
    // Divides by the samples actually read, which may be fewer than to - from.
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

inline double peak(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double p = 0.0;
    for (std::size_t i = from; i < to && i < x.size(); ++i)
        p = std::max(p, std::fabs(static_cast<double>(x[i])));
    return p;
}

// Index of the first sample whose magnitude exceeds `threshold`, or -1.
inline long firstAbove(const std::vector<float>& x, double threshold) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) > threshold) return static_cast<long>(i);
    }
    return -1;
}

}  // namespace ostinar::test
