#include "tests/support/aax_host/fake_aax_host.h"

#include <cstring>
#include <sstream>

#include "platform/aax/aax_entry.h"
#include "tests/support/aax_host/fake_algorithm.h"

namespace ostinar::test {

namespace {

template <class... Values>
std::string line(const Values&... values) {
    std::ostringstream out;
    const char* separator = "";
    ((out << separator << values, separator = " "), ...);
    return out.str();
}

}  // namespace

AAX_Result FakePropertyMap::AddProperty(AAX_EProperty property, AAX_CPropertyValue value) {
    properties.emplace_back(property, value);
    return AAX_SUCCESS;
}

AAX_Result FakeComponentDescriptor::AddAudioIn(AAX_CFieldIndex field) {
    log.add(line("AddAudioIn", field));
    fields.push_back({field, FieldKind::AudioIn, 0});
    return AAX_SUCCESS;
}

AAX_Result FakeComponentDescriptor::AddAudioOut(AAX_CFieldIndex field) {
    log.add(line("AddAudioOut", field));
    fields.push_back({field, FieldKind::AudioOut, 0});
    return AAX_SUCCESS;
}

AAX_Result FakeComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex field) {
    log.add(line("AddAudioBufferLength", field));
    fields.push_back({field, FieldKind::BufferLength, 0});
    return AAX_SUCCESS;
}

AAX_Result FakeComponentDescriptor::AddSampleRate(AAX_CFieldIndex field) {
    log.add(line("AddSampleRate", field));
    fields.push_back({field, FieldKind::SampleRate, 0});
    return AAX_SUCCESS;
}

AAX_Result FakeComponentDescriptor::AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type,
                                                const char* name, std::uint32_t channelMask) {
    log.add(line("AddMIDINode", field, int(type), name ? name : "(null)", channelMask));
    const FieldKind kind = type == AAX_eMIDINodeType_LocalInput    ? FieldKind::MidiIn
                           : type == AAX_eMIDINodeType_LocalOutput ? FieldKind::MidiOut
                                                                   : FieldKind::Transport;
    fields.push_back({field, kind, 0});
    return AAX_SUCCESS;
}

AAX_Result FakeComponentDescriptor::AddDataInPort(AAX_CFieldIndex field, std::uint32_t packetSize,
                                                  AAX_EDataInPortType type) {
    log.add(line("AddDataInPort", field, packetSize, int(type)));
    fields.push_back({field, FieldKind::DataIn, std::int32_t(packetSize)});
    return AAX_SUCCESS;
}

AAX_Result FakeComponentDescriptor::AddPrivateData(AAX_CFieldIndex field, std::int32_t dataSize,
                                                   AAX_EPrivateDataOptions options) {
    log.add(line("AddPrivateData", field, dataSize, int(options)));
    fields.push_back({field, FieldKind::PrivateData, dataSize});
    return AAX_SUCCESS;
}

AAX_Result FakeComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex field, AAX_EStemFormat format,
                                                     const char* name) {
    log.add(line("AddAuxOutputStem", field, int(format), name ? name : "(null)"));
    auxOutputChannels += std::int32_t(format);
    return AAX_SUCCESS;
}

AAX_IPropertyMap* FakeComponentDescriptor::NewPropertyMap() {
    log.add("NewPropertyMap");
    if (!givePropertyMap) return nullptr;
    propertyMaps.push_back(std::make_unique<FakePropertyMap>());
    return propertyMaps.back().get();
}

AAX_Result FakeComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties,
                                                          AAX_CInstanceInitProc instanceInit,
                                                          AAX_CBackgroundProc background,
                                                          AAX_CSelector* outID) {
    bool ownMap = false;
    for (const auto& map : propertyMaps) ownMap = ownMap || map.get() == properties;
    log.add(
        line("AddProcessProc_Native", ownMap ? "own-map" : "foreign-map",
             instanceInit == nullptr && background == nullptr && outID == nullptr ? "alone" : "with-extras"));
    process = proc;
    return AAX_SUCCESS;
}

AAX_IComponentDescriptor* FakeEffectDescriptor::NewComponentDescriptor() {
    log.add("NewComponentDescriptor");
    if (!giveComponent) return nullptr;
    components.push_back(std::make_unique<FakeComponentDescriptor>());
    components.back()->givePropertyMap = givePropertyMap;
    return components.back().get();
}

AAX_Result FakeEffectDescriptor::AddName(const char* name) {
    log.add(line("AddName", name ? name : "(null)"));
    return AAX_SUCCESS;
}

AAX_Result FakeEffectDescriptor::AddCategory(std::uint32_t category) {
    log.add(line("AddCategory", category));
    return AAX_SUCCESS;
}

AAX_Result FakeEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component) {
    bool ours = false;
    for (const auto& made : components) ours = ours || made.get() == component;
    log.add(line("AddComponent", ours ? "own" : "foreign"));
    return AAX_SUCCESS;
}

AAX_Result FakeEffectDescriptor::AddProcPtr(void* procPtr, AAX_EProcPtrID procID) {
    log.add(line("AddProcPtr", int(procID)));
    procs.emplace_back(procID, procPtr);
    return AAX_SUCCESS;
}

void* FakeEffectDescriptor::procPtr(AAX_EProcPtrID id) const {
    for (const auto& [procId, pointer] : procs)
        if (procId == id) return pointer;
    return nullptr;
}

AAX_IEffectDescriptor* FakeCollection::NewDescriptor() {
    log.add("NewDescriptor");
    if (!giveDescriptor) return nullptr;
    descriptors.push_back(std::make_unique<FakeEffectDescriptor>());
    descriptors.back()->giveComponent = giveComponent;
    descriptors.back()->givePropertyMap = givePropertyMap;
    return descriptors.back().get();
}

AAX_Result FakeCollection::AddEffect(const char* effectID, AAX_IEffectDescriptor*) {
    log.add(line("AddEffect", effectID ? effectID : "(null)"));
    return addEffectResult;
}

AAX_Result FakeCollection::SetManufacturerName(const char* name) {
    log.add(line("SetManufacturerName", name ? name : "(null)"));
    return AAX_SUCCESS;
}

AAX_Result FakeCollection::AddPackageName(const char* name) {
    log.add(line("AddPackageName", name ? name : "(null)"));
    return AAX_SUCCESS;
}

AAX_Result FakeCollection::SetPackageVersion(std::uint32_t version) {
    log.add(line("SetPackageVersion", version));
    return AAX_SUCCESS;
}

ChunkRecord::ChunkRecord(std::size_t capacity)
    : storage_((sizeof(AAX_SPlugInChunkHeader) + std::max<std::size_t>(capacity, 8) + 7) / 8) {
    AAX_SPlugInChunk* chunk = new (storage_.data()) AAX_SPlugInChunk{};
    chunk->fSize = static_cast<std::int32_t>(capacity);
}

std::vector<std::uint8_t> ChunkRecord::data() const {
    const auto* chunk = reinterpret_cast<const AAX_SPlugInChunk*>(storage_.data());
    const std::uint8_t* bytes = chunk->fData;
    return std::vector<std::uint8_t>(bytes, bytes + std::max(chunk->fSize, 0));
}

std::vector<std::string> describeRequests(const std::vector<ParameterRequest>& requests) {
    std::vector<std::string> out;
    for (const ParameterRequest& request : requests) {
        switch (request.kind) {
            case RequestKind::Value:
                out.push_back(line("value", request.id, request.value));
                break;
            case RequestKind::Touch:
                out.push_back(line("touch", request.id));
                break;
            case RequestKind::Release:
                out.push_back(line("release", request.id));
                break;
        }
    }
    return out;
}

FakeAaxInstance::FakeAaxInstance(AAX_CEffectParameters* effect)
    : effect_(effect), initResult_(effect_->Initialize(this)) {}

FakeAaxInstance::~FakeAaxInstance() = default;

std::vector<HostParameter> FakeAaxInstance::parameters() const {
    std::vector<HostParameter> out;
    std::int32_t count = 0;
    effect_->GetNumberOfParameters(&count);
    for (std::int32_t i = 0; i < count; ++i) {
        HostParameter parameter{};
        effect_->GetParameterIDFromIndex(i, &parameter.id);
        const char* id = parameter.id.c_str();
        effect_->GetParameterName(id, &parameter.name);
        effect_->GetParameterDefaultNormalizedValue(id, &parameter.defaultValue);
        effect_->GetParameterNumberOfSteps(id, &parameter.steps);
        effect_->GetParameterType(id, &parameter.type);
        effect_->GetParameterIsAutomatable(id, &parameter.automatable);
        out.push_back(std::move(parameter));
    }
    return out;
}

double FakeAaxInstance::value(const std::string& id) const {
    double value = -1.0;
    effect_->GetParameterNormalizedValue(id.c_str(), &value);
    return value;
}

AAX_Result FakeAaxInstance::automate(const std::string& id, double value) {
    return effect_->UpdateParameterNormalizedValue(id.c_str(), value, AAX_eUpdateSource_Parameter);
}

int FakeAaxInstance::deliverRequests() {
    int count = 0;
    ParameterRequest request{};
    while (requests_.take(request)) {
        delivered_.push_back(request);
        switch (request.kind) {
            case RequestKind::Value:
                effect_->UpdateParameterNormalizedValue(request.id, request.value,
                                                        AAX_eUpdateSource_Parameter);
                break;
            case RequestKind::Touch:
                touched_.insert(request.id);
                break;
            case RequestKind::Release:
                touched_.erase(request.id);
                break;
        }
        ++count;
    }
    return count;
}

namespace {

template <std::size_t Capacity>
AAX_Result Post(RequestQueue<Capacity>& requests, AAX_CParamID id, double value, RequestKind kind) {
    if (id == nullptr) return AAX_ERROR_NULL_OBJECT;
    return requests.post(id, value, kind) ? AAX_SUCCESS : AAX_ERROR_INVALID_PARAMETER_ID;
}

}  // namespace

AAX_Result FakeAaxInstance::PostSetValueRequest(AAX_CParamID id, double normalizedValue) {
    return Post(requests_, id, normalizedValue, RequestKind::Value);
}

AAX_Result FakeAaxInstance::PostTouchRequest(AAX_CParamID id) {
    return Post(requests_, id, 0.0, RequestKind::Touch);
}

AAX_Result FakeAaxInstance::PostReleaseRequest(AAX_CParamID id) {
    return Post(requests_, id, 0.0, RequestKind::Release);
}

AAX_Result FakeAaxInstance::PostPacket(AAX_CFieldIndex field, const void* data, std::uint32_t size) {
    if (algorithm_ != nullptr) algorithm_->receivePacket(field, data, size);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::lock_guard<std::mutex> guard(packetLock_);
    packets_.push_back({field, std::vector<std::uint8_t>(bytes, bytes + size)});
    return AAX_SUCCESS;
}

AAX_Result FakeAaxInstance::GetSampleRate(float* rate) const {
    if (rate == nullptr) return AAX_ERROR_NULL_OBJECT;
    *rate = sampleRate;
    return AAX_SUCCESS;
}

std::vector<PostedPacket> FakeAaxInstance::packets() const {
    std::lock_guard<std::mutex> guard(packetLock_);
    return packets_;
}

std::vector<SavedChunk> FakeAaxInstance::saveChunks() {
    std::vector<SavedChunk> chunks;
    std::int32_t count = 0;
    effect_->GetNumberOfChunks(&count);
    for (std::int32_t i = 0; i < count; ++i) {
        AAX_CTypeID id = 0;
        if (effect_->GetChunkIDFromIndex(i, &id) != AAX_SUCCESS) continue;
        std::uint32_t size = 0;
        if (effect_->GetChunkSize(id, &size) != AAX_SUCCESS) continue;
        ChunkRecord record(size);
        record.get()->fChunkID = id;
        if (effect_->GetChunk(id, record.get()) != AAX_SUCCESS) continue;
        chunks.push_back({id, record.data()});
    }
    return chunks;
}

AAX_Result FakeAaxInstance::restoreChunk(AAX_CTypeID id, std::int32_t fSize,
                                         const std::vector<std::uint8_t>& bytes) {
    ChunkRecord record(bytes.size());
    if (!bytes.empty()) std::memcpy(record.get()->fData, bytes.data(), bytes.size());
    record.get()->fSize = fSize;
    record.get()->fChunkID = id;
    return effect_->SetChunk(id, record.get());
}

AAX_Result FakeAaxInstance::restoreChunks(const std::vector<SavedChunk>& chunks) {
    for (const SavedChunk& chunk : chunks) {
        const AAX_Result result =
            restoreChunk(chunk.id, static_cast<std::int32_t>(chunk.data.size()), chunk.data);
        if (result != AAX_SUCCESS) return result;
    }
    return AAX_SUCCESS;
}

FakeAaxHost::FakeAaxHost(const std::filesystem::path& library) { library_.Load(library.string()); }

bool FakeAaxHost::loaded() const { return library_.IsLoaded(); }

AAX_Result FakeAaxHost::describe(FakeCollection& collection) {
    auto entry = reinterpret_cast<AAX_EntryProc>(library_.GetFunction(kAAXEntryName));
    if (entry == nullptr) return AAX_ERROR_NULL_OBJECT;
    return entry(&collection);
}

std::unique_ptr<AAX_CEffectGUI> FakeAaxHost::createGui(FakeAaxInstance& instance) {
    component();
    for (const auto& descriptor : collection_.descriptors) {
        if (void* factory = descriptor->procPtr(AAX_eProcPtrID_Create_EffectGUI)) {
            std::unique_ptr<AAX_CEffectGUI> gui(reinterpret_cast<AAX_CEffectGUI* (*)()>(factory)());
            if (gui) gui->Initialize(&instance.effect());
            return gui;
        }
    }
    return nullptr;
}

const FakeComponentDescriptor* FakeAaxHost::component() {
    if (!described_) {
        describe(collection_);
        described_ = true;
    }
    return collection_.descriptors.empty() ? nullptr : collection_.descriptors[0]->component();
}

std::unique_ptr<FakeAaxInstance> FakeAaxHost::createInstance() {
    component();
    for (const auto& descriptor : collection_.descriptors) {
        if (void* factory = descriptor->procPtr(AAX_eProcPtrID_Create_EffectParameters)) {
            auto create = reinterpret_cast<AAX_CEffectParameters* (*)()>(factory);
            return std::make_unique<FakeAaxInstance>(create());
        }
    }
    return nullptr;
}

}  // namespace ostinar::test
