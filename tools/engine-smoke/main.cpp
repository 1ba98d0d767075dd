// engine-smoke: plays the engine's fixed test patch (oscillator 1 saw into VCA 1, keyboard gate
// into its envelope) through commands only, and writes what the host would hear to a WAV file.
//
//   engine-smoke [--out FILE] [--rate HZ] [--note N] [--hold SECONDS] [--tail SECONDS] [--block FRAMES]
//
// Prints the level of the held note and of the tail, so a silent or broken engine shows at once.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/module_message.h"
#include "engine/synth_engine.h"
#include "tools/engine-smoke/test_patch.h"

namespace {

// Each field keeps its default unless its flag is given. The ranges are checked only in parse, and
// later code leans on them: block, for example, sizes the render buffers and must be at least 1.
struct Options {
    std::string out = "engine-smoke.wav";
    double rate = 44100.0;
    int note = 69;
    double hold = 1.0;
    double tail = 0.5;
    int block = 256;
};

void usage() {
    std::fprintf(stderr,
                 "usage: engine-smoke [--out FILE] [--rate HZ] [--note N] [--hold SECONDS] [--tail SECONDS] "
                 "[--block FRAMES]\n");
}

// Arguments are taken in pairs, a flag and its value, so a flag left at the end of the line fails.
// A repeated flag keeps its last value. On failure the fields already set stay changed, so the
// caller must not go on with them.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        char* end = nullptr;
        if (a == "--out") {
            o.out = v;
            continue;
        }
        const double x = std::strtod(v, &end);
        // strtod alone is too lenient: end == v means no number was found, a leftover character
        // catches input such as "12x", and isfinite turns away "inf" and "nan".
        if (end == v || *end != '\0' || !std::isfinite(x)) return false;
        // Range and name are tested together, so a known flag with a value out of range ends in
        // the same final else as an unknown flag. The integer options drop any fraction: --note
        // 69.9 plays 69.
        if (a == "--rate" && x >= 8000.0 && x <= 192000.0)
            o.rate = x;
        else if (a == "--note" && x >= 0.0 && x <= 127.0)
            o.note = static_cast<int>(x);
        else if (a == "--hold" && x > 0.0 && x <= 600.0)
            o.hold = x;
        else if (a == "--tail" && x >= 0.0 && x <= 600.0)
            o.tail = x;
        else if (a == "--block" && x >= 1.0 && x <= 8192.0)
            o.block = static_cast<int>(x);
        else
            return false;
    }
    return true;
}

// Pulls `frames` frames as a host callback does (single pulls until the buffer is full) and
// appends them interleaved.
void render(ostinar::SynthEngine& engine, int frames, int block, std::vector<float>& interleaved) {
    std::vector<float> left(static_cast<std::size_t>(block)), right(static_cast<std::size_t>(block));
    // The last block may be short: 44100 frames in blocks of 256 make 172 full blocks and one of
    // 68.
    for (int done = 0; done < frames;) {
        const int want = std::min(block, frames - done);
        int32_t got = 0;
        while (got < want) {
            // n carries the frames still wanted into the pull and is read back as the frames
            // delivered, so a short delivery just leads to another pull further along the buffers.
            int32_t n = want - got;
            int32_t more = 0;
            engine.pullReplacing(left.data() + got, right.data() + got, n, more);
            // A pull that delivers nothing would otherwise loop forever. What was gathered before
            // it is still appended, then the outer loop stops too, so the result can be shorter
            // than `frames`.
            if (n <= 0) break;
            got += n;
        }
        for (int i = 0; i < got; ++i) {
            interleaved.push_back(left[static_cast<std::size_t>(i)]);
            interleaved.push_back(right[static_cast<std::size_t>(i)]);
        }
        done += got;
        if (got < want) break;
    }
}

double rmsOf(const std::vector<float>& interleaved, std::size_t fromFrame, std::size_t toFrame) {
    double sum = 0.0;
    std::size_t n = 0;
    // Only the left channel, at the even indexes, is measured. A range running past the audio is
    // cut at its end.
    for (std::size_t f = fromFrame; f < toFrame && 2 * f < interleaved.size(); ++f, ++n)
        sum += static_cast<double>(interleaved[2 * f]) * interleaved[2 * f];
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

}  // namespace

// Exits with 2 for a bad command line, 1 when the engine or the file fails, and 0 otherwise. The
// levels are only printed and do not affect the exit code.
int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    auto engine = std::make_unique<ostinar::SynthEngine>();
    ostinar::ModuleMessage message{};
    message.channels = 2;
    if (engine->prepare(message) != 0 || engine->setSampleRate(static_cast<float>(o.rate)) != 0) {
        std::fprintf(stderr, "engine-smoke: the engine could not be prepared\n");
        return 1;
    }
    ostinar::smoke::buildTestPatch(*engine, message);

    // At the upper limits, 600 s at 192000 Hz, each count is 115200000, so even the sum of both
    // fits an int.
    const int holdFrames = static_cast<int>(o.hold * o.rate);
    const int tailFrames = static_cast<int>(o.tail * o.rate);
    std::vector<float> audio;
    audio.reserve(static_cast<std::size_t>(holdFrames + tailFrames) * 2);
    ostinar::smoke::playNote(*engine, message, o.note, 100, true);
    render(*engine, holdFrames, o.block, audio);
    ostinar::smoke::playNote(*engine, message, o.note, 0, false);
    render(*engine, tailFrames, o.block, audio);
    // The samples already lie in `audio`, so writing the file needs nothing more from the engine.
    engine->freeBuffers();

    SF_INFO info{};
    info.samplerate = static_cast<int>(o.rate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(o.out.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "engine-smoke: %s: cannot write: %s\n", o.out.c_str(), sf_strerror(nullptr));
        return 1;
    }
    const sf_count_t frames = static_cast<sf_count_t>(audio.size() / 2);
    const sf_count_t written = sf_writef_float(file, audio.data(), frames);
    const int closed = sf_close(file);
    if (written != frames || closed != 0) {
        std::fprintf(stderr, "engine-smoke: %s: write failed\n", o.out.c_str());
        return 1;
    }

    // The held level is taken over the second half of the hold, clear of the note's onset. With
    // the defaults that is frames 22050 to 44100, and the tail is measured from 57330 to 66150. A
    // tail of 0.3 s or less leaves no frames to measure and prints 0.
    const auto hold = static_cast<std::size_t>(holdFrames);
    const auto tailStart = hold + static_cast<std::size_t>(o.rate * 0.3);  // release (50 ms) long over
    std::printf("%s: %lld frames at %.0f Hz; held note rms %.4f, tail rms %.6f\n", o.out.c_str(),
                static_cast<long long>(frames), o.rate, rmsOf(audio, hold / 2, hold),
                rmsOf(audio, tailStart, hold + tailFrames));
    return 0;
}
