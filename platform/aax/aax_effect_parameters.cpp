/*
 * Keeps an effect's parameters in registration order with an index by id, and carries their values
 * between host, algorithm and saved chunks. A change the effect asks for only goes out to the
 * controller; the value moves when UpdateParameterNormalizedValue stores it and marks its packets,
 * and GenerateCoefficients later posts what is marked. Restoring a chunk takes the same update
 * path. Requests and posting need the controller, so Initialize comes first.
 */
#include "platform/aax/aax_effect_parameters.h"

#include <cmath>
#include <cstring>

#include "platform/aax/parameter_chunk.h"

namespace ostinar {

// The controller is stored before EffectInit runs, so an override can already reach it through
// Controller(). It stays stored whatever EffectInit returns, so a second call cannot run the
// registration again.
AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* controller) {
    if (controller == nullptr) return AAX_ERROR_NULL_OBJECT;
    if (mController != nullptr) return AAX_ERROR_NOT_INITIALIZED;
    mController = controller;
    return EffectInit();
}

AAX_Result AAX_CEffectParameters::AddParameter(std::unique_ptr<AAX_CParameter> parameter) {
    if (!parameter) return AAX_ERROR_NULL_OBJECT;
    if (mIndexById.count(parameter->Identifier()) != 0) return AAX_ERROR_DUPLICATE_PARAMETER_ID;
    // The size before the push is the index the new parameter gets: with two registered, the third
    // is filed under 2.
    mIndexById.emplace(parameter->Identifier(), mParameters.size());
    mParameters.push_back(std::move(parameter));
    return AAX_SUCCESS;
}

// The parameter must have been added before. The packet's plain pointer to it stays good because a
// unique_ptr owns the parameter, which does not move when mParameters grows. The flag sits on the
// heap because an atomic cannot be moved when mPackets grows.
AAX_Result AAX_CEffectParameters::RegisterSingleValuePacket(AAX_CParamID id, AAX_CFieldIndex field) {
    const AAX_CParameter* parameter = FindParameter(id);
    if (parameter == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    // A new instance starts from the current value.
    mPackets.push_back({parameter, field, std::make_unique<std::atomic<bool>>(true)});
    return AAX_SUCCESS;
}

AAX_CParameter* AAX_CEffectParameters::FindMutable(AAX_CParamID id) const {
    // Checked first because the map's key is a std::string, which must not be built from a null
    // pointer.
    if (id == nullptr) return nullptr;
    auto found = mIndexById.find(id);
    return found == mIndexById.end() ? nullptr : mParameters[found->second].get();
}

const AAX_CParameter* AAX_CEffectParameters::FindParameter(AAX_CParamID id) const { return FindMutable(id); }

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(std::int32_t* count) const {
    if (count == nullptr) return AAX_ERROR_NULL_OBJECT;
    *count = std::int32_t(mParameters.size());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(std::int32_t index, std::string* id) const {
    if (id == nullptr) return AAX_ERROR_NULL_OBJECT;
    // With three parameters the valid indexes are 0 to 2, in registration order.
    if (index < 0 || std::size_t(index) >= mParameters.size()) return AAX_ERROR_INVALID_PARAMETER_ID;
    *id = mParameters[std::size_t(index)]->Identifier();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID id, std::string* name) const {
    return Query(id, name, [](const AAX_CParameter& parameter) { return parameter.Name(); });
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID id, double* value) const {
    return Query(id, value, [](const AAX_CParameter& parameter) { return parameter.GetNormalizedValue(); });
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const {
    return Query(id, value,
                 [](const AAX_CParameter& parameter) { return parameter.GetNormalizedDefaultValue(); });
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID id, std::int32_t* steps) const {
    return Query(id, steps,
                 [](const AAX_CParameter& parameter) { return std::int32_t(parameter.GetNumberOfSteps()); });
}

AAX_Result AAX_CEffectParameters::GetParameterType(AAX_CParamID id, AAX_EParameterType* type) const {
    return Query(id, type, [](const AAX_CParameter& parameter) { return parameter.GetType(); });
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const {
    return Query(id, automatable, [](const AAX_CParameter& parameter) { return parameter.Automatable(); });
}

AAX_Result AAX_CEffectParameters::GetParameterValueString(AAX_CParamID id, double value,
                                                          std::string* text) const {
    // Formats the value passed in, not the parameter's current one.
    return Query(id, text, [value](const AAX_CParameter& parameter) { return parameter.ValueString(value); });
}

// Stores nothing here: the parameter keeps its old value until UpdateParameterNormalizedValue is
// called.
AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID id, double value) {
    return Request(
        id, [id, value](AAX_IController& controller) { return controller.PostSetValueRequest(id, value); });
}

AAX_Result AAX_CEffectParameters::TouchParameter(AAX_CParamID id) {
    return Request(id, [id](AAX_IController& controller) { return controller.PostTouchRequest(id); });
}

AAX_Result AAX_CEffectParameters::ReleaseParameter(AAX_CParamID id) {
    return Request(id, [id](AAX_IController& controller) { return controller.PostReleaseRequest(id); });
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                                                 AAX_EUpdateSource /*source*/) {
    AAX_CParameter* parameter = FindMutable(id);
    if (parameter == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
    // The value goes in before the marks; the other order could let GenerateCoefficients on
    // another thread clear a mark and post the old value.
    parameter->SetNormalizedValue(value);
    for (const Packet& packet : mPackets)
        if (packet.parameter == parameter) packet.dirty->store(true);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GenerateCoefficients() {
    if (mController == nullptr) return AAX_ERROR_NOT_INITIALIZED;
    for (const Packet& packet : mPackets) {
        // The mark is cleared before the value is read, so an update landing in between sets it
        // again and a later call posts the newer value. Clearing it afterwards could wipe out that
        // update's mark.
        if (!packet.dirty->exchange(false)) continue;
        unsigned char bytes[4];
        if (packet.parameter->IsBoolean()) {
            // Any real value but 0.0 counts as on, so 1.0 goes out as the integer 1, not as the
            // bits of a float.
            const std::int32_t value = packet.parameter->GetRealValue() != 0.0 ? 1 : 0;
            std::memcpy(bytes, &value, sizeof value);
        } else {
            const float value = float(packet.parameter->GetRealValue());
            std::memcpy(bytes, &value, sizeof value);
        }
        const AAX_Result result = mController->PostPacket(packet.field, bytes, sizeof bytes);
        if (result != AAX_SUCCESS) return result;
    }
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex /*field*/, void* data, std::uint32_t size) {
    if (data == nullptr) return AAX_ERROR_NULL_OBJECT;
    std::memset(data, 0, size);
    return AAX_SUCCESS;
}

// Saves normalized values, the form SetChunk hands back to the update, each under its id so that
// restoring does not depend on registration order.
std::vector<std::uint8_t> AAX_CEffectParameters::ParameterValuesChunk() const {
    std::vector<ParameterChunkEntry> entries;
    entries.reserve(mParameters.size());
    for (const auto& parameter : mParameters)
        entries.push_back({parameter->Identifier(), parameter->GetNormalizedValue()});
    return WriteParameterChunk(entries);
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(std::int32_t* count) const {
    if (count == nullptr) return AAX_ERROR_NULL_OBJECT;
    *count = 1;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* chunkID) const {
    if (chunkID == nullptr) return AAX_ERROR_NULL_OBJECT;
    if (index != 0) return AAX_ERROR_INVALID_CHUNK_INDEX;
    *chunkID = kParameterValuesChunkID;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID chunkID, std::uint32_t* size) const {
    if (size == nullptr) return AAX_ERROR_NULL_OBJECT;
    if (chunkID != kParameterValuesChunkID) return AAX_ERROR_INVALID_CHUNK_ID;
    *size = std::uint32_t(ParameterValuesChunk().size());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const {
    if (chunk == nullptr) return AAX_ERROR_NULL_OBJECT;
    if (chunkID != kParameterValuesChunkID) return AAX_ERROR_INVALID_CHUNK_ID;
    const std::vector<std::uint8_t> bytes = ParameterValuesChunk();
    // On entry fSize is the room in fData, on success the bytes written: a 40-byte chunk in a
    // 64-byte buffer changes it from 64 to 40. The sign is tested first because the cast would
    // turn -1 into a huge size and let the copy through.
    if (chunk->fSize < 0 || std::size_t(chunk->fSize) < bytes.size()) return AAX_ERROR_CHUNK_TOO_SMALL;
    std::memcpy(chunk->fData, bytes.data(), bytes.size());
    chunk->fSize = std::int32_t(bytes.size());
    chunk->fChunkID = chunkID;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) {
    if (chunk == nullptr) return AAX_ERROR_NULL_OBJECT;
    if (chunkID != kParameterValuesChunkID) return AAX_ERROR_INVALID_CHUNK_ID;
    if (chunk->fSize < 0) return AAX_ERROR_MALFORMED_CHUNK;
    // The whole chunk is parsed before any value is applied, so a malformed one leaves the
    // parameters as they were.
    const auto entries = ReadParameterChunk(chunk->fData, std::size_t(chunk->fSize));
    if (!entries) return AAX_ERROR_MALFORMED_CHUNK;
    // Ids this effect does not have (an older or newer version saved them)
    // and values that are no number are passed over.
    for (const ParameterChunkEntry& entry : *entries) {
        if (FindParameter(entry.id.c_str()) == nullptr || std::isnan(entry.value)) continue;
        // This is the virtual update, so an effect that overrides it sees restored values too.
        UpdateParameterNormalizedValue(entry.id.c_str(), entry.value, AAX_eUpdateSource_Chunk);
    }
    return AAX_SUCCESS;
}

}  // namespace ostinar
