// The chunk of parameter values an AAX effect saves comes back from a saved
// project: read it as a record, then restore it into an effect with a few
// parameters. A record is either refused whole or read to the byte, writes
// back to the same bytes, and never leaves a value outside 0..1.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/aax/aax_effect_parameters.h"
#include "platform/aax/parameter_chunk.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using namespace ostinar;

class Effect : public AAX_CEffectParameters {
public:
    Effect() {
        AddParameter(AAX_CParameter::Boolean("MasterBypassID", "Master Bypass", false, "bypass", "on"));
        for (const char* id : {"0", "1", "343"})
            AddParameter(AAX_CParameter::Float(id, id, 0.5f, 0.0f, 1.0f));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using ostinar::fuzz::check;
    const auto entries = ReadParameterChunk(data, size);
    if (entries) {
        const std::vector<std::uint8_t> written = WriteParameterChunk(*entries);
        check(written.size() == size && std::memcmp(written.data(), data, size) == 0);
    }

    // The same bytes as a host's chunk record.
    std::vector<std::uint64_t> storage((sizeof(AAX_SPlugInChunkHeader) + size + 8 + 7) / 8);
    auto* chunk = new (storage.data()) AAX_SPlugInChunk{};
    chunk->fSize = static_cast<std::int32_t>(size);
    if (size > 0) std::memcpy(chunk->fData, data, size);
    Effect effect;
    const AAX_Result result = effect.SetChunk(AAX_CEffectParameters::kParameterValuesChunkID, chunk);
    check((result == AAX_SUCCESS) == entries.has_value());
    for (const char* id : {"MasterBypassID", "0", "1", "343"}) {
        double value = -1.0;
        check(effect.GetParameterNormalizedValue(id, &value) == AAX_SUCCESS);
        check(value >= 0.0 && value <= 1.0);
    }
    return 0;
}
