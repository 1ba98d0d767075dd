// Host calls made on the audio thread between two callbacks, more than the engine's command queue
// holds: a host sending every parameter after a locate or a program change, a chunk restored while
// playing. They take effect in full before the next block: the instance then plays exactly what an
// instance plays that was given the same from another thread (which applies it all once the queue
// has waited in vain for a block), and reads back every value.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "sounding_presets.h"

namespace ostinar {
namespace {

// A value for every host parameter that keeps the note sounding: attack at once, full sustain,
// both volumes well up, the rest spread over the range.
float hostValue(ParameterId id) {
    switch (id) {
        case 0:  // VCA 1 attack
            return 0.0f;
        case 5:  // VCA 1 sustain
            return 1.0f;
        case 6:  // VCA 1 volume
            return 0.9f;
        case 342:  // master volume
            return 0.7f;
        default:
            return 0.15f + 0.7f * static_cast<float>((id * 37) % 100) / 100.0f;
    }
}

struct Burst {
    const char* name;
    std::function<void(COstinar&)> apply;
};

class AudioThreadCalls : public test::SoundingPresets {
protected:
    // Renders a few blocks (the render is running), hands the burst over between two blocks, on
    // the audio thread itself or on another, then plays a note.
    std::vector<float> playAfter(const Burst& burst, bool onAudioThread, Instance& plugin) {
        plugin = start();
        render(*plugin, 4);
        if (onAudioThread) {
            burst.apply(*plugin);
        } else {
            std::thread writer([&] { burst.apply(*plugin); });
            writer.join();
        }
        noteOn(*plugin);
        return render(*plugin, 24);
    }
};

TEST_F(AudioThreadCalls, ABurstBetweenTwoBlocksLosesNothing) {
    std::vector<std::uint8_t> chunk;
    {
        // The start-up sound with every host parameter changed.
        Instance source = start();
        ProgramRecord record = source->programRecord();
        for (ParameterId id = 0; id < kHostParameterCount; ++id) record.setValue(id, hostValue(id));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
        chunk.assign(bytes, bytes + sizeof record);
    }
    const Burst bursts[] = {
        {"every host parameter",
         [](COstinar& plugin) {
             for (ParameterId id = 0; id < kHostParameterCount; ++id) plugin.setParameter(id, hostValue(id));
         }},
        {"a chunk",
         [&chunk](COstinar& plugin) {
             plugin.setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), false);
         }},
    };
    for (const Burst& burst : bursts) {
        SCOPED_TRACE(burst.name);
        Instance onAudio, onOther;
        const std::vector<float> audio = playAfter(burst, true, onAudio);
        const std::vector<float> other = playAfter(burst, false, onOther);
        for (ParameterId id = 0; id < kHostParameterCount; ++id)
            ASSERT_EQ(onAudio->getParameter(id), hostValue(id)) << id;
        double energy = 0;
        for (float x : audio) energy += double(x) * x;
        ASSERT_GT(energy / double(audio.size()), 1e-6) << "the note sounds";
        ASSERT_EQ(audio.size(), other.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < audio.size(); ++i) differing += audio[i] != other[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "the same sound, sample for sample";
    }
}

}  // namespace
}  // namespace ostinar
