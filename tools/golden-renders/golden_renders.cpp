#include "tools/golden-renders/golden_renders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/vst2/host/vst2_session.h"
#include "tools/factory-presets/factory_library.h"

namespace ostinar::golden {
namespace {

constexpr const char* kStartup = "Startup";
constexpr int kSampleRates[] = {44100, 96000};
constexpr int kBlockSizes[] = {4096, 512, 37, 1};
constexpr double kLengthS = 1.2;

// The phrase, in seconds from the start: a lone note, then a chord that a
// second, wider chord overlaps before both are released one after the other.
struct PhraseNote {
    double onS, offS;
    int note, velocity;
};
constexpr PhraseNote kPhrase[] = {
    {0.010, 0.250, 57, 100},                                                    //
    {0.300, 0.700, 60, 90},  {0.300, 0.700, 64, 100}, {0.301, 0.700, 67, 110},  //
    {0.500, 0.900, 55, 64},  {0.500, 0.900, 62, 127}, {0.520, 0.900, 71, 80},   //
    {0.520, 0.900, 74, 100},
};

struct TimedEvent {
    std::int64_t frame;
    unsigned char status, data1, data2;
};

std::vector<TimedEvent> phraseEvents(int rate) {
    std::vector<TimedEvent> events;
    auto frameOf = [rate](double s) { return static_cast<std::int64_t>(std::llround(s * rate)); };
    for (const PhraseNote& n : kPhrase) {
        events.push_back({frameOf(n.onS), 0x90, static_cast<unsigned char>(n.note),
                          static_cast<unsigned char>(n.velocity)});
        events.push_back({frameOf(n.offS), 0x80, static_cast<unsigned char>(n.note), 0});
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
    return events;
}

// The preset chunk that loads the patch; none for the state the instrument starts in.
std::vector<std::uint8_t> patchChunk(const std::string& patch) {
    if (patch == kStartup) return {};
    for (const factory::PresetDesign& design : factory::factoryPresets())
        if (design.name == patch) return factory::presetChunk(design);
    throw std::runtime_error("no patch named " + patch);
}

// FNV-1a over the samples' bytes.
void hashInto(std::uint64_t& hash, const float* samples, std::size_t count) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(samples);
    for (std::size_t i = 0; i < count * sizeof(float); ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
}

}  // namespace

std::string RenderCase::name() const {
    return patch + "_" + std::to_string(sampleRate) + "Hz_block" + std::to_string(blockSize);
}

std::vector<RenderCase> renderCases() {
    std::vector<std::string> patches{kStartup};
    for (const factory::PresetDesign& design : factory::factoryPresets()) patches.emplace_back(design.name);
    std::vector<RenderCase> cases;
    for (const std::string& patch : patches)
        for (int rate : kSampleRates)
            for (int block : kBlockSizes) cases.push_back({patch, rate, block});
    return cases;
}

std::uint64_t renderChecksum(const std::string& pluginPath, const RenderCase& c, float& peak) {
    Vst2Session session(pluginPath, {.sampleRate = static_cast<double>(c.sampleRate),
                                     .blockSize = c.blockSize,
                                     .presetChunk = patchChunk(c.patch),
                                     .playing = true});

    const std::vector<TimedEvent> events = phraseEvents(c.sampleRate);
    const auto block = static_cast<std::size_t>(c.blockSize);
    std::vector<float> left(block), right(block);
    std::vector<VstMidiEvent> midi(events.size());
    std::vector<VstIntPtr> listStorage(2 + events.size() +
                                       2);  // VstEvents ends in a host-sized pointer array
    auto* list = reinterpret_cast<VstEvents*>(listStorage.data());

    std::uint64_t hash = 0xcbf29ce484222325ull;
    peak = 0.0f;
    const auto total = static_cast<std::int64_t>(std::llround(kLengthS * c.sampleRate));
    std::size_t next = 0;
    for (std::int64_t pos = 0; pos < total; pos += c.blockSize) {
        const auto frames = static_cast<VstInt32>(std::min<std::int64_t>(c.blockSize, total - pos));
        session.host().setSamplePosition(static_cast<double>(pos));
        list->numEvents = 0;
        list->reserved = 0;
        for (; next < events.size() && events[next].frame < pos + frames; ++next) {
            VstMidiEvent& e = midi[next];
            e = VstMidiEvent{};
            e.type = kVstMidiType;
            e.byteSize = sizeof e;
            e.deltaFrames = static_cast<VstInt32>(events[next].frame - pos);
            e.midiData[0] = static_cast<char>(events[next].status);
            e.midiData[1] = static_cast<char>(events[next].data1);
            e.midiData[2] = static_cast<char>(events[next].data2);
            list->events[list->numEvents++] = reinterpret_cast<VstEvent*>(&e);
        }
        if (list->numEvents > 0) session.plugin().processEvents(list);
        session.process(left.data(), right.data(), frames);
        const auto n = static_cast<std::size_t>(frames);
        hashInto(hash, left.data(), n);
        hashInto(hash, right.data(), n);
        for (std::size_t i = 0; i < n; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    }
    session.close();
    return hash;
}

bool installFactoryLibrary(const std::filesystem::path& dataHome, std::string& error) {
    return factory::writeFactoryLibrary(dataHome / "Corvane" / "Ostinar", error);
}

std::map<std::string, std::uint64_t> readChecksums(const std::filesystem::path& path) {
    std::map<std::string, std::uint64_t> sums;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        std::uint64_t sum = 0;
        if (fields >> name >> std::hex >> sum) sums[name] = sum;
    }
    return sums;
}

bool writeChecksums(const std::filesystem::path& path, const std::map<std::string, std::uint64_t>& sums) {
    std::ofstream out(path, std::ios::trunc);
    out << "# Generated by tools/golden-renders: do not edit. Regenerate with\n"
           "# cmake --build build --target golden-renders && build/tools/golden-renders/golden-renders\n";
    for (const auto& [name, sum] : sums) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(sum));
        out << name << ' ' << hex << '\n';
    }
    return static_cast<bool>(out);
}

}  // namespace ostinar::golden
