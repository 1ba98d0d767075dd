#include "tests/support/aax_host/fake_algorithm.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ostinar::test {

AAX_Result FakeTransport::GetCurrentTempo(double* beatsPerMinute) const {
    *beatsPerMinute = tempo;
    return AAX_SUCCESS;
}

AAX_Result FakeTransport::GetCurrentMeter(std::int32_t* num, std::int32_t* den) const {
    *num = numerator;
    *den = denominator;
    return AAX_SUCCESS;
}

AAX_Result FakeTransport::GetCurrentTickPosition(std::int64_t* position) const {
    *position = ticks;
    return AAX_SUCCESS;
}

AAX_Result FakeTransport::IsTransportPlaying(bool* isPlaying) const {
    *isPlaying = playing;
    return AAX_SUCCESS;
}

AAX_Result FakeTransport::GetCurrentNativeSampleLocation(std::int64_t* location) const {
    *location = sample;
    return AAX_SUCCESS;
}

FakeMidiNode::FakeMidiNode(AAX_ITransport* transport, std::size_t capacity) : transport_(transport) {
    packets_.reserve(capacity);
    posted_.reserve(capacity);
    stream_.mBuffer = packets_.data();
}

void FakeMidiNode::setPackets(const std::vector<AAX_CMidiPacket>& packets) {
    packets_.assign(packets.begin(),
                    packets.begin() + std::ptrdiff_t(std::min(packets.size(), packets_.capacity())));
    stream_.mBuffer = packets_.data();
    stream_.mBufferSize = std::uint32_t(packets_.size());
}

AAX_Result FakeMidiNode::PostMIDIPacket(AAX_CMidiPacket* packet) {
    if (packet == nullptr) return AAX_ERROR_NULL_OBJECT;
    if (posted_.size() < posted_.capacity()) posted_.push_back(*packet);
    return AAX_SUCCESS;
}

AAX_CMidiPacket midiPacket(std::uint32_t timestamp, std::uint8_t status, std::uint8_t data1,
                           std::uint8_t data2, bool immediate) {
    AAX_CMidiPacket packet{};
    packet.mTimestamp = timestamp;
    packet.mLength = 3;
    packet.mData[0] = status;
    packet.mData[1] = data1;
    packet.mData[2] = data2;
    packet.mIsImmediate = immediate;
    return packet;
}

FakeAlgorithm::FakeAlgorithm(FakeAaxInstance& instance, const FakeComponentDescriptor& component,
                             int maxFrames)
    : instance_(instance), process_(component.process), maxFrames_(maxFrames) {
    if (process_ == nullptr) throw std::runtime_error("the description registered no process callback");
    AAX_CFieldIndex last = -1;
    int dataPorts = 0;
    for (const DeclaredField& field : component.fields) {
        last = std::max(last, field.index);
        dataPorts += field.kind == FieldKind::DataIn ? 1 : 0;
    }
    fields_.assign(std::size_t(last + 1), nullptr);
    ports_.reserve(std::size_t(dataPorts));
    // A stereo main pair in and out; the stems follow the main output.
    inputs.assign(2, std::vector<float>(std::size_t(maxFrames)));
    outputs.assign(std::size_t(2 + component.auxOutputChannels), std::vector<float>(std::size_t(maxFrames)));
    for (auto& buffer : inputs) inputPointers_.push_back(buffer.data());
    for (auto& buffer : outputs) outputPointers_.push_back(buffer.data());

    for (const DeclaredField& field : component.fields) {
        void*& slot = fields_[std::size_t(field.index)];
        switch (field.kind) {
            case FieldKind::AudioIn:
                slot = inputPointers_.data();
                break;
            case FieldKind::AudioOut:
                slot = outputPointers_.data();
                break;
            case FieldKind::BufferLength:
                slot = &bufferSize_;
                break;
            case FieldKind::SampleRate:
                slot = &sampleRate;
                break;
            case FieldKind::MidiIn:
                slot = static_cast<AAX_IMIDINode*>(&midiIn);
                break;
            case FieldKind::MidiOut:
                slot = static_cast<AAX_IMIDINode*>(&midiOut);
                break;
            case FieldKind::Transport:
                slot = static_cast<AAX_IMIDINode*>(&transportNode);
                break;
            case FieldKind::DataIn:
                ports_.push_back({field.index, 0});
                slot = &ports_.back().bytes;
                break;
            case FieldKind::PrivateData:
                privateData_.assign((std::size_t(std::max(field.size, 0)) + 7) / 8, 0);
                instance.effect().ResetFieldData(field.index, privateData_.data(),
                                                 std::uint32_t(privateData_.size() * 8));
                slot = privateData_.data();
                break;
        }
    }
    instance_.attach(this);
}

FakeAlgorithm::~FakeAlgorithm() { instance_.attach(nullptr); }

void FakeAlgorithm::receivePacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) {
    for (Port& port : ports_)
        if (port.field == field && size <= sizeof port.bytes) std::memcpy(&port.bytes, data, size);
}

std::int32_t FakeAlgorithm::port(AAX_CFieldIndex field) const {
    for (const Port& port : ports_) {
        if (port.field != field) continue;
        std::int32_t value = 0;
        std::memcpy(&value, &port.bytes, sizeof value);
        return value;
    }
    return 0;
}

void FakeAlgorithm::prepare(int frames) {
    if (frames > maxFrames_) throw std::runtime_error("block longer than the buffers");
    instance_.effect().GenerateCoefficients();
    bufferSize_ = frames;
}

void FakeAlgorithm::render(int frames) {
    prepare(frames);
    void* const instances[1] = {fields_.data()};
    process_(instances, instances + 1);
}

void FakeAlgorithm::renderTogether(const std::vector<FakeAlgorithm*>& algorithms, int frames) {
    std::vector<void*> instances;
    for (FakeAlgorithm* algorithm : algorithms) {
        algorithm->prepare(frames);
        instances.push_back(algorithm->fields_.data());
    }
    if (!instances.empty()) algorithms[0]->process_(instances.data(), instances.data() + instances.size());
}

}  // namespace ostinar::test
