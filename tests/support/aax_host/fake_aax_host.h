#pragma once

// An AAX host for tests: it loads an AAX plug-in library by its absolute
// path, records the description the library gives (every call, in order,
// as one line of text), creates instances through the registered factory
// and drives them as a host does. An instance owns the host's side of the
// parameters: it reads their description, plays automation into
// UpdateParameterNormalizedValue, and echoes every change the plug-in
// requests (SetParameterNormalizedValue, from any thread, never waiting)
// back as an update once the host thread delivers them; the touches and
// releases around the plug-in's edits travel in the same order with them
// and mark a parameter touched until its release. It saves and
// restores chunks in host-allocated records and keeps the packets posted.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/aax/aax_controller.h"
#include "platform/aax/aax_describe.h"
#include "platform/aax/aax_effect_parameters.h"
#include "platform/aax/aax_gui.h"
#include "platform/loader/dynamic_library.h"
#include "tests/support/aax_host/request_queue.h"

namespace ostinar::test {

// A record of description calls: one line each, "Call arg arg ...".
struct CallLog {
    std::vector<std::string> calls;
    void add(std::string line) { calls.push_back(std::move(line)); }
};

class FakePropertyMap : public AAX_IPropertyMap {
public:
    AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override;
    std::vector<std::pair<AAX_EProperty, AAX_CPropertyValue>> properties;
};

// What an algorithm context field was declared as.
enum class FieldKind {
    AudioIn,
    AudioOut,
    BufferLength,
    SampleRate,
    MidiIn,
    MidiOut,
    Transport,
    DataIn,
    PrivateData
};

struct DeclaredField {
    AAX_CFieldIndex index;
    FieldKind kind;
    std::int32_t size;  // bytes of a data port or of private data
};

class FakeComponentDescriptor : public AAX_IComponentDescriptor {
public:
    AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
    AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
    AAX_Result AddSampleRate(AAX_CFieldIndex field) override;
    AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                           std::uint32_t channelMask) override;
    AAX_Result AddDataInPort(AAX_CFieldIndex field, std::uint32_t packetSize,
                             AAX_EDataInPortType type) override;
    AAX_Result AddPrivateData(AAX_CFieldIndex field, std::int32_t dataSize,
                              AAX_EPrivateDataOptions options) override;
    AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat format, const char* name) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result AddProcessProc_Native(AAX_CProcessProc process, AAX_IPropertyMap* properties,
                                     AAX_CInstanceInitProc instanceInit, AAX_CBackgroundProc background,
                                     AAX_CSelector* outID) override;

    bool givePropertyMap = true;
    CallLog log;
    std::vector<std::unique_ptr<FakePropertyMap>> propertyMaps;
    // The context fields in declaration order, and the native callback.
    std::vector<DeclaredField> fields;
    AAX_CProcessProc process = nullptr;
    // Channels of the auxiliary output stems, which follow the main output.
    std::int32_t auxOutputChannels = 0;
};

class FakeEffectDescriptor : public AAX_IEffectDescriptor {
public:
    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddName(const char* name) override;
    AAX_Result AddCategory(std::uint32_t category) override;
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
    AAX_Result AddProcPtr(void* procPtr, AAX_EProcPtrID procID) override;

    // The factory registered under `id`, or null.
    void* procPtr(AAX_EProcPtrID id) const;
    // The first component's declared fields and callback, or null.
    const FakeComponentDescriptor* component() const {
        return components.empty() ? nullptr : components[0].get();
    }

    bool giveComponent = true;
    bool givePropertyMap = true;  // for the components it hands out
    CallLog log;
    std::vector<std::unique_ptr<FakeComponentDescriptor>> components;
    std::vector<std::pair<AAX_EProcPtrID, void*>> procs;
};

class FakeCollection : public AAX_ICollection {
public:
    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) override;
    AAX_Result SetManufacturerName(const char* name) override;
    AAX_Result AddPackageName(const char* name) override;
    AAX_Result SetPackageVersion(std::uint32_t version) override;

    bool giveDescriptor = true;
    bool giveComponent = true;    // for the descriptors it hands out
    bool givePropertyMap = true;  // for their components
    AAX_Result addEffectResult = AAX_SUCCESS;
    CallLog log;
    std::vector<std::unique_ptr<FakeEffectDescriptor>> descriptors;
};

// A host-allocated chunk record with room for `capacity` data bytes.
class ChunkRecord {
public:
    explicit ChunkRecord(std::size_t capacity);
    AAX_SPlugInChunk* get() { return reinterpret_cast<AAX_SPlugInChunk*>(storage_.data()); }
    std::vector<std::uint8_t> data() const;

private:
    std::vector<std::uint64_t> storage_;
};

struct HostParameter {
    std::string id;
    std::string name;
    double defaultValue;
    std::int32_t steps;
    AAX_EParameterType type;
    bool automatable;
};

struct SavedChunk {
    AAX_CTypeID id;
    std::vector<std::uint8_t> data;
};

struct PostedPacket {
    AAX_CFieldIndex field;
    std::vector<std::uint8_t> bytes;
};

// Requests as text, for comparing sequences: "touch 12", "value 12 0.25",
// "release 12".
std::vector<std::string> describeRequests(const std::vector<ParameterRequest>& requests);

class FakeAlgorithm;

class FakeAaxInstance : public AAX_IController {
public:
    // Takes ownership of an effect made by the library's factory and
    // initialises it with this instance as its controller.
    explicit FakeAaxInstance(AAX_CEffectParameters* effect);
    ~FakeAaxInstance() override;

    AAX_CEffectParameters& effect() { return *effect_; }
    AAX_Result initResult() const { return initResult_; }

    std::vector<HostParameter> parameters() const;
    double value(const std::string& id) const;

    // The host's own change (automation playback, a control surface).
    AAX_Result automate(const std::string& id, double value);
    // Takes the plug-in's requests in order, echoing each change as an
    // update; returns how many requests there were.
    int deliverRequests();
    const std::vector<ParameterRequest>& delivered() const { return delivered_; }
    // Touched by a delivered touch and not released since.
    bool touched(const std::string& id) const { return touched_.count(id) != 0; }

    // Every chunk the effect lists, in its order.
    std::vector<SavedChunk> saveChunks();
    AAX_Result restoreChunks(const std::vector<SavedChunk>& chunks);
    // A record whose fSize says `fSize` while it holds `bytes`.
    AAX_Result restoreChunk(AAX_CTypeID id, std::int32_t fSize, const std::vector<std::uint8_t>& bytes);

    std::vector<PostedPacket> packets() const;
    // Packets posted from now on also reach the data ports of `algorithm`
    // (null: none), as a host delivers them before the next block.
    void attach(FakeAlgorithm* algorithm) { algorithm_ = algorithm; }

    // AAX_IController
    AAX_Result PostSetValueRequest(AAX_CParamID id, double normalizedValue) override;
    AAX_Result PostTouchRequest(AAX_CParamID id) override;
    AAX_Result PostReleaseRequest(AAX_CParamID id) override;
    AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) override;
    AAX_Result GetSampleRate(float* rate) const override;
    // What GetSampleRate answers.
    float sampleRate = 44100.0f;

private:
    std::unique_ptr<AAX_CEffectParameters> effect_;
    AAX_Result initResult_;
    RequestQueue<4096> requests_;
    std::vector<ParameterRequest> delivered_;
    std::set<std::string> touched_;
    mutable std::mutex packetLock_;
    std::vector<PostedPacket> packets_;
    FakeAlgorithm* algorithm_ = nullptr;
};

class FakeAaxHost {
public:
    // Loads the library; loaded() tells whether that worked.
    explicit FakeAaxHost(const std::filesystem::path& library);
    bool loaded() const;
    const std::string& loadError() const { return library_.LoadError(); }

    // Runs the library's exported entry on `collection`.
    AAX_Result describe(FakeCollection& collection);
    // Describes once into its own collection, then makes an instance through
    // the parameters factory; null when the description registered none.
    std::unique_ptr<FakeAaxInstance> createInstance();
    // The instance's editor object through the GUI factory, initialised with
    // its parameters object; null when the description registered none.
    std::unique_ptr<AAX_CEffectGUI> createGui(FakeAaxInstance& instance);
    // The algorithm component the description declared, or null.
    const FakeComponentDescriptor* component();
    FakeCollection& collection() { return collection_; }

private:
    DynamicLibrary library_;
    FakeCollection collection_;
    bool described_ = false;
};

}  // namespace ostinar::test
