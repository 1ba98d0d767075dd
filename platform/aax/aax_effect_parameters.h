#pragma once

// The base of an effect's parameters object: it keeps the parameters the
// effect registers, answers the host's questions about them, turns changes
// into packets for the algorithm's context fields, and saves and restores
// the values of all parameters as a chunk of its own (parameter_chunk.h).
// An effect derives, registers its parameters in EffectInit and may add
// chunks, handle private data fields and watch parameter updates.
//
// Parameters are registered only during initialisation; afterwards any
// thread may read and update values.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/aax/aax_controller.h"
#include "platform/aax/aax_parameter.h"
#include "platform/aax/aax_types.h"
#include "platform/four_char_code.h"

namespace ostinar {

class AAX_CEffectParameters {
public:
    // Id of the chunk holding every parameter's value.
    static constexpr AAX_CTypeID kParameterValuesChunkID = fourCharCode("PVal");

    AAX_CEffectParameters() = default;
    virtual ~AAX_CEffectParameters() = default;
    AAX_CEffectParameters(const AAX_CEffectParameters&) = delete;
    AAX_CEffectParameters& operator=(const AAX_CEffectParameters&) = delete;

    // Called once by the host: keeps the controller, then EffectInit.
    AAX_Result Initialize(AAX_IController* controller);

    // ---- Parameters as the host sees them ----
    AAX_Result GetNumberOfParameters(std::int32_t* count) const;
    AAX_Result GetParameterIDFromIndex(std::int32_t index, std::string* id) const;
    AAX_Result GetParameterName(AAX_CParamID id, std::string* name) const;
    AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const;
    AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const;
    AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, std::int32_t* steps) const;
    AAX_Result GetParameterType(AAX_CParamID id, AAX_EParameterType* type) const;
    AAX_Result GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const;
    AAX_Result GetParameterValueString(AAX_CParamID id, double value, std::string* text) const;

    // A change the effect itself asks for: handed to the host, which answers
    // with UpdateParameterNormalizedValue.
    AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value);
    // The start and the end of the user's edit of a parameter (a knob held
    // and let go), told to the host around the changes the edit makes.
    AAX_Result TouchParameter(AAX_CParamID id);
    AAX_Result ReleaseParameter(AAX_CParamID id);
    // The host's update: stores the value and marks its packet.
    virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                                      AAX_EUpdateSource source);
    // Posts the packets of changed parameters to the controller.
    AAX_Result GenerateCoefficients();

    // Fills the private data of a new algorithm instance; the base zeroes it.
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size);

    // ---- Chunks ----
    virtual AAX_Result GetNumberOfChunks(std::int32_t* count) const;
    virtual AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* chunkID) const;
    virtual AAX_Result GetChunkSize(AAX_CTypeID chunkID, std::uint32_t* size) const;
    virtual AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const;
    virtual AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk);

protected:
    virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

    AAX_Result AddParameter(std::unique_ptr<AAX_CParameter> parameter);
    // The parameter's value reaches context field `field` as a 4-byte packet:
    // a 32-bit integer 0 or 1 for a boolean, else a 32-bit float of its value.
    AAX_Result RegisterSingleValuePacket(AAX_CParamID id, AAX_CFieldIndex field);
    const AAX_CParameter* FindParameter(AAX_CParamID id) const;
    AAX_IController* Controller() const { return mController; }

private:
    struct Packet {
        const AAX_CParameter* parameter;
        AAX_CFieldIndex field;
        std::unique_ptr<std::atomic<bool>> dirty;
    };

    AAX_CParameter* FindMutable(AAX_CParamID id) const;
    // Writes what `read` gives of the parameter `id` into `out`.
    template <class Out, class Read>
    AAX_Result Query(AAX_CParamID id, Out* out, Read read) const {
        if (out == nullptr) return AAX_ERROR_NULL_OBJECT;
        const AAX_CParameter* parameter = FindParameter(id);
        if (parameter == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
        *out = read(*parameter);
        return AAX_SUCCESS;
    }
    std::vector<std::uint8_t> ParameterValuesChunk() const;
    // Hands a request about the parameter `id` to the controller.
    template <class Post>
    AAX_Result Request(AAX_CParamID id, Post post) {
        if (FindParameter(id) == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
        if (mController == nullptr) return AAX_ERROR_NOT_INITIALIZED;
        return post(*mController);
    }

    AAX_IController* mController = nullptr;
    std::vector<std::unique_ptr<AAX_CParameter>> mParameters;
    std::unordered_map<std::string, std::size_t> mIndexById;
    std::vector<Packet> mPackets;
};

}  // namespace ostinar
