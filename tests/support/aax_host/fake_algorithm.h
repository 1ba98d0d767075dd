#pragma once

// One algorithm instance as an AAX host runs it: the context built from the
// fields the description declared (each field's index is its slot), the
// audio buffers, a MIDI input, output and transport node, the sample rate,
// the data ports fed by the packets the effect posts, and the private data
// the effect fills. render() delivers the packets the effect has marked and
// calls the native callback for one block; renderTogether() hands several
// instances to one call. Nothing is allocated while rendering.

#include <cstdint>
#include <vector>

#include "platform/aax/aax_midi.h"
#include "tests/support/aax_host/fake_aax_host.h"

namespace ostinar::test {

class FakeTransport : public AAX_ITransport {
public:
    AAX_Result GetCurrentTempo(double* beatsPerMinute) const override;
    AAX_Result GetCurrentMeter(std::int32_t* num, std::int32_t* den) const override;
    AAX_Result GetCurrentTickPosition(std::int64_t* ticks) const override;
    AAX_Result IsTransportPlaying(bool* playing) const override;
    AAX_Result GetCurrentNativeSampleLocation(std::int64_t* sample) const override;

    double tempo = 120.0;
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    std::int64_t ticks = 0;
    bool playing = true;
    std::int64_t sample = 0;
};

class FakeMidiNode : public AAX_IMIDINode {
public:
    // Room for `capacity` packets each way; beyond it posts are dropped.
    explicit FakeMidiNode(AAX_ITransport* transport = nullptr, std::size_t capacity = 1024);

    // The packets the next blocks see (at most the capacity), until changed.
    void setPackets(const std::vector<AAX_CMidiPacket>& packets);
    const std::vector<AAX_CMidiPacket>& posted() const { return posted_; }
    void clearPosted() { posted_.clear(); }

    AAX_CMidiStream* GetNodeBuffer() override { return &stream_; }
    AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) override;
    AAX_ITransport* GetTransport() override { return transport_; }

private:
    AAX_ITransport* transport_;
    std::vector<AAX_CMidiPacket> packets_;
    AAX_CMidiStream stream_{};
    std::vector<AAX_CMidiPacket> posted_;
};

// A packet of up to three MIDI bytes.
AAX_CMidiPacket midiPacket(std::uint32_t timestamp, std::uint8_t status, std::uint8_t data1 = 0,
                           std::uint8_t data2 = 0, bool immediate = false);

class FakeAlgorithm {
public:
    // An instance of `instance`'s effect with the fields `component`
    // declared, for blocks of up to `maxFrames` samples. It resets its
    // private data through the effect and receives its packets.
    FakeAlgorithm(FakeAaxInstance& instance, const FakeComponentDescriptor& component, int maxFrames);
    ~FakeAlgorithm();
    FakeAlgorithm(const FakeAlgorithm&) = delete;
    FakeAlgorithm& operator=(const FakeAlgorithm&) = delete;

    void render(int frames);
    static void renderTogether(const std::vector<FakeAlgorithm*>& algorithms, int frames);

    // A packet for a declared data port; others are ignored.
    void receivePacket(AAX_CFieldIndex field, const void* data, std::uint32_t size);

    float sampleRate = 44100.0f;
    FakeTransport transport;
    FakeMidiNode midiIn;
    FakeMidiNode midiOut;
    FakeMidiNode transportNode{&transport};
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    // The context as the callback sees it, and the private data block.
    void* const* context() const { return fields_.data(); }
    void* privateData() { return privateData_.data(); }
    // Hands the callback a null pointer for a field, as a host that has not
    // (or no longer) allocated it would.
    void clearField(AAX_CFieldIndex field) { fields_.at(std::size_t(field)) = nullptr; }
    // A data port's bytes (the first 4 as a 32-bit integer).
    std::int32_t port(AAX_CFieldIndex field) const;

private:
    void prepare(int frames);

    FakeAaxInstance& instance_;
    AAX_CProcessProc process_;
    int maxFrames_;
    std::int32_t bufferSize_ = 0;
    std::vector<void*> fields_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;
    std::vector<std::uint64_t> privateData_;
    struct Port {
        AAX_CFieldIndex field;
        std::uint64_t bytes;
    };
    std::vector<Port> ports_;
};

}  // namespace ostinar::test
