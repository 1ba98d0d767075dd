// ostinar-host: a command-line VST 2.4 host for listening, testing and
// benchmarking. It drives a plug-in exactly as a host would: open, sample
// rate, block size, state, parameters, resume, then blocks of MIDI and audio
// with every event at its own frame offset inside its block.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/vst2/host/host_callback.h"
#include "platform/vst2/host/plugin_loader.h"
#include "tools/ostinar-host/audio_files.h"
#include "tools/ostinar-host/editor_session.h"
#include "tools/ostinar-host/options.h"
#include "tools/ostinar-host/timeline.h"

namespace ostinar::host {
namespace {

// The capability texts a host asks a plug-in about.
constexpr const char* kStandardCanDo[] = {
    "sendVstEvents",
    "sendVstMidiEvent",
    "receiveVstEvents",
    "receiveVstMidiEvent",
    "receiveVstTimeInfo",
    "offline",
    "midiProgramNames",
    "bypass",
    "1in1out",
    "1in2out",
    "2in1out",
    "2in2out",
    "2in4out",
    "4in2out",
    "4in4out",
    "4in8out",
    "8in4out",
    "8in8out",
    "midiSingleNoteTuningChange",
    "midiKeyBasedInstrumentControl",
};

// Spells an id as its four bytes, highest first, so 0x41626364 becomes "Abcd". The cast to
// unsigned keeps sign bits out of the shift when the id is negative.
std::string fourChars(VstInt32 id) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>((static_cast<std::uint32_t>(id) >> shift) & 0xFF);
        // A backslash is escaped although it is printable, so that one in the result can only
        // start an escape: the bytes 41 5C 00 42 give A\x5c\x00B.
        if (c >= 32 && c < 127 && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
    }
    return text;
}

// Joins the names of the set bits in table order with single spaces, so the editor and synth bits
// together give "editor synth". A bit without an entry adds nothing here, but still shows in the
// hexadecimal value that printInfo prints beside the names.
std::string flagNames(VstInt32 flags) {
    static const std::pair<VstInt32, const char*> names[] = {
        {effFlagsHasEditor, "editor"},
        {effFlagsHasClip, "clip"},
        {effFlagsHasVu, "vu"},
        {effFlagsCanMono, "mono"},
        {effFlagsCanReplacing, "replacing"},
        {effFlagsProgramChunks, "chunks"},
        {effFlagsIsSynth, "synth"},
        {effFlagsNoSoundInStop, "no-tail"},
        {effFlagsCanDoubleReplacing, "double"},
    };
    std::string text;
    for (const auto& [bit, name] : names) {
        if (flags & bit) {
            text += text.empty() ? "" : " ";
            text += name;
        }
    }
    return text;
}

const char* categoryName(VstInt32 category) {
    static const char* names[] = {"unknown",     "effect",      "synth",   "analysis",
                                  "mastering",   "spatializer", "room-fx", "surround-fx",
                                  "restoration", "offline",     "shell",   "generator"};
    // The category is the index into the table, so 2 gives "synth", while -1 or 12 falls back to
    // "unknown". The bound has to change together with the table.
    return category >= 0 && category < 12 ? names[category] : "unknown";
}

// Texts, versions, category and capabilities are asked of the plug-in through its wrapper; the id,
// counts, delay and flags are read straight from its AEffect record.
void printInfo(Vst2Plugin& plugin) {
    const AEffect* e = plugin.effect();
    std::printf("effect: %s\n", plugin.effectName().c_str());
    std::printf("vendor: %s\n", plugin.vendorString().c_str());
    std::printf("product: %s\n", plugin.productString().c_str());
    std::printf("vendor-version: %d\n", plugin.vendorVersion());
    std::printf("unique-id: %d '%s'\n", e->uniqueID, fourChars(e->uniqueID).c_str());
    std::printf("vst-version: %d\n", plugin.vstVersion());
    std::printf("category: %s\n", categoryName(plugin.category()));
    std::printf("programs: %d\n", e->numPrograms);
    std::printf("params: %d\n", e->numParams);
    std::printf("inputs: %d\n", e->numInputs);
    std::printf("outputs: %d\n", e->numOutputs);
    std::printf("initial-delay: %d\n", e->initialDelay);
    std::printf("flags: 0x%x %s\n", static_cast<unsigned>(e->flags), flagNames(e->flags).c_str());
    for (const char* text : kStandardCanDo) {
        // By VST convention 1 means yes, -1 no and 0 don't know, so the number is printed rather
        // than turned into a yes or no.
        std::printf("can-do %s: %d\n", text, plugin.canDo(text));
    }
}

// Writes one tab-separated row per parameter. Since run loads the chunk and sets the parameters
// first, the displayed values reflect both.
void listParams(Vst2Plugin& plugin) {
    for (VstInt32 i = 0; i < plugin.numParams(); ++i) {
        std::printf("%d\t%s\t%s\t%s\n", i, plugin.parameterName(i).c_str(),
                    plugin.parameterDisplay(i).c_str(), plugin.parameterLabel(i).c_str());
    }
}

// Processor time of the whole process, all threads together: waiting costs nothing, and work a
// plug-in does on threads of its own is counted. render takes the difference of two calls.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The event list handed to the plug-in, with room for `capacity` events.
class EventList {
public:
    // Both buffers get their full size here and are never resized, so the pointers that fill
    // stores stay valid. Room for two pointers is the minimum because VstEvents itself declares
    // two. With 8-byte pointers and a 16-byte head, a capacity of 5 gives (16 + 40) / 8 = 7 words.
    explicit EventList(std::size_t capacity)
        : storage((offsetof(VstEvents, events) + std::max<std::size_t>(capacity, 2) * sizeof(VstEvent*)) /
                  sizeof(VstIntPtr)),
          midi(std::max<std::size_t>(capacity, 1)) {}

    // Builds the list for one block from consecutive timeline entries. The count must stay within
    // the capacity, which render ensures by measuring its fullest block beforehand. The result
    // points into this object and is overwritten by the next call.
    VstEvents* fill(const TimedMidi* first, std::size_t count, std::int64_t blockStart) {
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = static_cast<VstInt32>(count);
        list->reserved = 0;
        for (std::size_t i = 0; i < count; ++i) {
            VstMidiEvent& event = midi[i];
            // The records are reused from block to block, so everything the last one left behind
            // is cleared first.
            event = VstMidiEvent{};
            event.type = kVstMidiType;
            event.byteSize = sizeof(VstMidiEvent);
            // An event at frame 1000 in the block that starts at 512 gets the offset 488.
            event.deltaFrames = static_cast<VstInt32>(first[i].frame - blockStart);
            for (int b = 0; b < 3; ++b) event.midiData[b] = static_cast<char>(first[i].bytes[b]);
            // The list holds pointers to the generic VstEvent; the type set above tells the
            // receiver to read the record as a MIDI event.
            list->events[i] = reinterpret_cast<VstEvent*>(&event);
        }
        return list;
    }

private:
    // VstEvents ends in a pointer array sized by the host; whole words keep
    // the record aligned.
    std::vector<VstIntPtr> storage;
    std::vector<VstMidiEvent> midi;
};

struct RenderResult {
    // Left and right samples in turn, one pair per frame; stays empty in a benchmark.
    std::vector<float> interleaved;
    double cpu = 0.0;
};

// Plays the timeline and the optional input through the plug-in block by block. The timeline must
// be ordered by frame, because one index moves forward through it, and run resumes the plug-in
// before calling this. Events at or after totalFrames are not sent.
RenderResult render(Vst2Plugin& plugin, Vst2HostCallback& host, const HostOptions& options,
                    const std::vector<TimedMidi>& timeline, const StereoAudio* input,
                    std::int64_t totalFrames) {
    const AEffect* e = plugin.effect();
    const auto block = static_cast<std::size_t>(options.block);
    const int inChannels = std::max(e->numInputs, 0);
    // With no outputs announced there is still one zeroed buffer, so the copy after each block has
    // a channel to read.
    const int outChannels = std::max(e->numOutputs, 1);
    std::vector<std::vector<float>> inputs(static_cast<std::size_t>(inChannels), std::vector<float>(block));
    std::vector<std::vector<float>> outputs(static_cast<std::size_t>(outChannels), std::vector<float>(block));
    std::vector<float*> inPtrs;
    std::vector<float*> outPtrs;
    for (auto& channel : inputs) inPtrs.push_back(channel.data());
    for (auto& channel : outputs) outPtrs.push_back(channel.data());
    // Without inputs the plug-in still receives a pointer to an array, holding one null entry,
    // because data() of an empty vector may itself be null.
    if (inPtrs.empty()) inPtrs.push_back(nullptr);

    // Finds the fullest block, so that the event list is allocated once, ahead of the timed loop.
    // With blocks of 512, events at frames 0, 100, 511 and 512 form groups of 3 and 1, and the
    // capacity becomes 3. The grouping matches the loop below because every block starts at a
    // multiple of the block size.
    std::size_t mostPerBlock = 0;
    for (std::size_t a = 0, b = 0; a < timeline.size(); a = b) {
        const std::int64_t blockIndex = timeline[a].frame / options.block;
        for (b = a; b < timeline.size() && timeline[b].frame / options.block == blockIndex; ++b) {}
        mostPerBlock = std::max(mostPerBlock, b - a);
    }
    EventList events(mostPerBlock);

    RenderResult result;
    // Reserving two floats per frame keeps the buffer from being reallocated while the clock runs.
    if (!options.bench) result.interleaved.reserve(static_cast<std::size_t>(totalFrames) * 2);

    host.setProcessLevel(kVstProcessLevelOffline);
    host.setPlaying(true);
    std::size_t next = 0;
    const double start = cpuSeconds();
    for (std::int64_t pos = 0; pos < totalFrames; pos += options.block) {
        // The last block may be shorter: 1000 frames in blocks of 512 are rendered as 512 and 488.
        const auto frames = static_cast<VstInt32>(std::min<std::int64_t>(options.block, totalFrames - pos));
        // Set before the events and audio of the block are handed over, so the host's position
        // already belongs to this block while the plug-in works on it.
        host.setSamplePosition(static_cast<double>(pos));
        std::size_t count = 0;
        while (next + count < timeline.size() && timeline[next + count].frame < pos + frames) ++count;
        if (count > 0) {
            // Events go in ahead of the audio call for the same block, since their offsets count
            // from its first frame. Blocks without events skip the call.
            plugin.processEvents(events.fill(&timeline[next], count, pos));
            next += count;
        }
        for (int c = 0; c < inChannels; ++c) {
            float* channel = inputs[static_cast<std::size_t>(c)].data();
            // Clearing first leaves silence in channels beyond the second and in frames past the
            // end of the input.
            std::fill(channel, channel + frames, 0.0f);
            if (input && c < 2) {
                const std::vector<float>& source = c == 0 ? input->left : input->right;
                for (VstInt32 i = 0; i < frames; ++i) {
                    const auto at = static_cast<std::size_t>(pos + i);
                    if (at < source.size()) channel[i] = source[at];
                }
            }
        }
        plugin.processReplacing(inPtrs.data(), outPtrs.data(), frames);
        if (!options.bench) {
            const float* left = outPtrs[0];
            // A single output is written to both sides, so the result is stereo in either case.
            const float* right = outChannels > 1 ? outPtrs[1] : outPtrs[0];
            for (VstInt32 i = 0; i < frames; ++i) {
                result.interleaved.push_back(left[i]);
                result.interleaved.push_back(right[i]);
            }
        }
    }
    result.cpu = cpuSeconds() - start;
    host.setPlaying(false);
    host.setProcessLevel(kVstProcessLevelUser);
    return result;
}

// Carries out one invocation in a fixed order: inputs, render length, plug-in set-up, printed
// reports, editor, render, saved state. Failures leave as exceptions, which main turns into an
// exit status.
int run(const HostOptions& options) {
    // Read every input file first, so a bad one fails before the plug-in loads.
    double rate = options.rate;
    std::unique_ptr<StereoAudio> input;
    if (!options.inputFile.empty()) {
        input = std::make_unique<StereoAudio>(readAudioFile(options.inputFile));
        if (!options.rateGiven) {
            // Input samples are fed one to one and never resampled, so a given rate has to agree
            // with the file's within half a hertz. Without --rate the file's own rate is taken.
            rate = input->rate;
        } else if (std::fabs(input->rate - rate) > 0.5) {
            throw std::runtime_error(options.inputFile + ": sample rate " +
                                     std::to_string(std::lround(input->rate)) + " Hz differs from --rate " +
                                     std::to_string(std::lround(rate)));
        }
    }
    // Needs the settled rate, since notes become frame positions here.
    std::vector<TimedMidi> timeline = notesToEvents(options.notes, rate);
    double lastSecond = 0.0;
    for (const NoteSpec& note : options.notes) {
        lastSecond = std::max(lastSecond, note.startSeconds + note.lengthSeconds);
    }
    if (!options.midiFile.empty()) {
        double midiEnd = 0.0;
        const std::vector<TimedMidi> fileEvents = readMidiFile(options.midiFile, rate, midiEnd);
        timeline.insert(timeline.end(), fileEvents.begin(), fileEvents.end());
        lastSecond = std::max(lastSecond, midiEnd);
    }
    // Notes and file events were merely appended to each other, while render relies on ascending
    // frames.
    sortTimeline(timeline);
    std::vector<std::uint8_t> chunkIn;
    if (!options.chunkIn.empty()) chunkIn = readBinaryFile(options.chunkIn);

    double seconds = options.seconds;
    // The requested or default length acts as a minimum here: a last note ending at 9.5 s asks for
    // at least 10.5 s. A length given explicitly skips this whole block, including the limit.
    if (!options.secondsGiven) {
        // One second after the last note leaves room for its release.
        if (lastSecond > 0.0) seconds = std::max(seconds, lastSecond + 1.0);
        if (input) seconds = std::max(seconds, static_cast<double>(input->left.size()) / rate);
        if (seconds > kMaxSeconds) {
            throw std::runtime_error(
                "the notes, MIDI file and input last " + std::to_string(std::lround(seconds)) +
                " s, longer than the longest render of " + std::to_string(std::lround(kMaxSeconds)) +
                " s (--seconds sets the length)");
        }
    }
    const auto totalFrames = static_cast<std::int64_t>(std::llround(seconds * rate));

    // Declared before the plug-in, so it is destroyed after it. Rate, block size and tempo are
    // filled in before the plug-in is constructed with a reference to this host.
    Vst2HostCallback host;
    host.setSampleRate(rate);
    host.setBlockSize(options.block);
    host.setTempo(options.tempo);
    host.setCanDo({"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents",
                   "receiveVstMidiEvent", "sizeWindow", "startStopProcess"});
    Vst2Plugin plugin(options.plugin, host);
    plugin.open();
    plugin.setSampleRate(static_cast<float>(rate));
    plugin.setBlockSize(options.block);

    if (!options.chunkIn.empty()) {
        if ((plugin.effect()->flags & effFlagsProgramChunks) == 0) {
            throw std::runtime_error(options.plugin + ": the plug-in does not take its state as a chunk");
        }
        plugin.setChunk(chunkIn);
    }
    if (options.program >= 0) {
        // As a host chooses a sound before playing: one of the plug-in's own
        // programs where it announces that many, else a MIDI program change
        // ahead of everything at the first frame, for a plug-in that keeps
        // its sounds in a library of its own.
        if (options.program < plugin.numPrograms()) {
            plugin.setProgram(options.program);
        } else if (options.program <= 127) {
            // Frame 0 at the front keeps the timeline sorted. Program 5 becomes the bytes C0 05, a
            // program change on the first MIDI channel; the third byte is padding.
            timeline.insert(timeline.begin(),
                            TimedMidi{0, {0xC0, static_cast<unsigned char>(options.program), 0}});
        } else {
            throw std::runtime_error(options.plugin + ": program " + std::to_string(options.program) +
                                     " is neither one of its " + std::to_string(plugin.numPrograms()) +
                                     " programs nor a MIDI program (0 .. 127)");
        }
    }
    // Applied after the chunk and any setProgram call, so explicit values override what those
    // loaded.
    for (const ParamSpec& param : options.params) {
        plugin.setParameter(param.id, param.value);
    }
    if (options.info) printInfo(plugin);
    if (options.listParams) listParams(plugin);
    if (options.editor.open) runEditor(plugin, host, options.editor);

    if (options.wantsRender()) {
        plugin.resume();
        const RenderResult result = render(plugin, host, options, timeline, input.get(), totalFrames);
        plugin.suspend();
        if (options.bench) {
            const double audioSeconds = static_cast<double>(totalFrames) / rate;
            std::printf("rendered: %.3f s of audio in %.3f s of CPU\n", audioSeconds, result.cpu);
            // Ten seconds of audio rendered in 0.5 s of CPU give 20.00. The floor on the divisor
            // avoids dividing by a measured time of zero.
            std::printf("realtime-factor: %.2f\n", audioSeconds / std::max(result.cpu, 1e-9));
        } else {
            writeStereoWav(options.output, result.interleaved, rate);
            std::printf("wrote %s (%lld frames, 2 channels, %ld Hz, 32-bit float)\n", options.output.c_str(),
                        static_cast<long long>(totalFrames), std::lround(rate));
        }
    }
    if (!options.chunkOut.empty()) {
        // Taken after the editor and the render, so the saved state includes what they changed in
        // the plug-in.
        const std::vector<std::uint8_t> chunk = plugin.getChunk();
        if (chunk.empty()) {
            throw std::runtime_error(options.plugin + ": the plug-in gave no chunk");
        }
        writeBinaryFile(options.chunkOut, chunk);
    }
    plugin.close();
    std::fflush(stdout);
    return 0;
}

}  // namespace
}  // namespace ostinar::host

// Exit status 2 means a bad command line, 1 a failure while running, 0 success or a request for
// help.
int main(int argc, char** argv) {
    using namespace ostinar::host;
    HostOptions options;
    try {
        options = parseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "ostinar-host: %s (try --help)\n", error.what());
        return 2;
    }
    if (options.help) {
        std::fputs(hostUsage(), stdout);
        return 0;
    }
    try {
        return run(options);
    } catch (const std::exception& error) {
        // Pushes out the buffered reports first, so they precede the error when both streams go to
        // the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "ostinar-host: error: %s\n", error.what());
        return 1;
    }
}
