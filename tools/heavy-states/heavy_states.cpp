#include "tools/heavy-states/heavy_states.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "engine/jack_names.h"
#include "platform/vst2/host/vst2_session.h"
#include "plugin/params/default_patch.h"
#include "plugin/params/parameter_table.h"

namespace ostinar::heavy {
namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace

ProgramRecord randomRecord(std::uint32_t seed) {
    ProgramRecord record{};
    loadDefaultPatch(record);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (ParameterId id = 0; id < kStoredParameterCount; ++id) {
        switch (parameterKind(id)) {
            case ParameterKind::Number:
                record.setValue(id, unit(random));
                break;
            case ParameterKind::Cable: {
                int32_t out = -1;
                if (random() % 8 != 0) {
                    do {
                        out = static_cast<int32_t>(random() % kOutputJackCount);
                    } while (!outputJackName(out));
                }
                record.setValue(id, static_cast<float>(out));
                break;
            }
            default:
                break;
        }
    }
    return record;
}

std::vector<std::uint8_t> recordChunk(const ProgramRecord& record) {
    std::vector<std::uint8_t> chunk(sizeof record);
    std::memcpy(chunk.data(), &record, sizeof record);
    return chunk;
}

std::vector<StateRender> renderStates(const std::vector<std::string>& pluginPaths,
                                      const std::vector<std::uint8_t>& chunk, int notes, double seconds) {
    std::vector<std::unique_ptr<Vst2Session>> sessions;
    for (const std::string& path : pluginPaths) {
        sessions.push_back(std::make_unique<Vst2Session>(
            path, Vst2SessionSetup{
                      .sampleRate = kRate, .blockSize = kBlock, .presetChunk = chunk, .playing = true}));
        sessions.back()->holdNotes(kFirstHeldNote, notes);
    }

    std::vector<StateRender> renders(pluginPaths.size());
    const auto total = static_cast<std::size_t>(seconds * kRate);
    for (StateRender& render : renders) {
        render.left.assign(total, 0.0f);
        render.right.assign(total, 0.0f);
    }
    for (std::size_t pos = 0; pos < total; pos += kBlock) {
        const auto frames = static_cast<VstInt32>(std::min<std::size_t>(kBlock, total - pos));
        for (std::size_t turn = 0; turn < sessions.size(); ++turn) {
            const std::size_t k = (turn + pos / kBlock) % sessions.size();
            StateRender& render = renders[k];
            sessions[k]->host().setSamplePosition(static_cast<double>(pos));
            const double start = threadCpuSeconds();
            sessions[k]->process(render.left.data() + pos, render.right.data() + pos, frames);
            render.cpuSeconds += threadCpuSeconds() - start;
        }
    }
    for (auto& session : sessions) session->close();
    return renders;
}

StateRender renderState(const std::string& pluginPath, const std::vector<std::uint8_t>& chunk, int notes,
                        double seconds) {
    return std::move(renderStates({pluginPath}, chunk, notes, seconds).front());
}

std::map<std::string, std::vector<std::uint8_t>> readStates(const std::filesystem::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> states;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".chunk") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        states[entry.path().stem().string()] = std::move(bytes);
    }
    return states;
}

std::vector<float> referenceSamples(const StateRender& render) {
    std::vector<float> samples;
    for (std::size_t i = 0; i < render.left.size(); i += kReferenceStride) {
        samples.push_back(render.left[i]);
        samples.push_back(render.right[i]);
    }
    return samples;
}

std::map<std::string, std::vector<float>> readReference(const std::filesystem::path& path) {
    std::map<std::string, std::vector<float>> reference;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        std::vector<float>& samples = reference[name];
        float value = 0.0f;
        while (fields >> value) samples.push_back(value);
    }
    return reference;
}

bool writeReference(const std::filesystem::path& path,
                    const std::map<std::string, std::vector<float>>& samples) {
    std::ofstream out(path, std::ios::trunc);
    out << "# Generated by tools/heavy-states: do not edit. Every " << kReferenceStride
        << "th sample, left and right, of " << kReferenceSeconds << " s with " << kReferenceNotes
        << " notes held.\n";
    for (const auto& [name, values] : samples) {
        out << name;
        for (float v : values) {
            char text[24];
            std::snprintf(text, sizeof text, " %.8g", static_cast<double>(v));
            out << text;
        }
        out << '\n';
    }
    return static_cast<bool>(out);
}

}  // namespace ostinar::heavy
