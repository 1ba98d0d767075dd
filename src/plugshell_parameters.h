#pragma once

// The parameters object of one Plugshell instance. It finds the hosted
// plug-in's library, creates the host that drives it, refuses a plug-in
// that is not the maker's own with the expected id, publishes one AAX
// parameter per hosted parameter plus the master bypass, forwards the AAX
// host's parameter changes, and carries the hosted plug-in's state in a
// chunk of its own. Without a hosted plug-in it keeps only the bypass.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/aax/aax_effect_parameters.h"
#include "src/fake_host.h"

namespace ostinar {

inline constexpr const char* kMasterBypassID = "MasterBypassID";

class Plugshell_Parameters : public AAX_CEffectParameters {
public:
    // The factory the description registers.
    static AAX_CEffectParameters* Create();

    Plugshell_Parameters();
    ~Plugshell_Parameters() override;

    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                              AAX_EUpdateSource source) override;
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size) override;

    AAX_Result GetNumberOfChunks(std::int32_t* count) const override;
    AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* chunkID) const override;
    AAX_Result GetChunkSize(AAX_CTypeID chunkID, std::uint32_t* size) const override;
    AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const override;
    AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;

    // Null when no plug-in is hosted.
    IFakeHost* GetFakeHost() const { return mFakeHost.get(); }
    // True while a state is being handed to the hosted plug-in.
    bool IsSettingState() const { return mSettingState.load(); }

protected:
    AAX_Result EffectInit() override;

private:
    void CreateFakeHost(const std::string& pluginPath, const std::string& fileExtension);
    // The hosted parameter an AAX id names: a whole decimal below the
    // parameter count, written as its id is ("7", not "07" or "+7").
    std::optional<std::int32_t> HostedIndex(AAX_CParamID id) const;

    std::unique_ptr<IFakeHost> mFakeHost;
    std::atomic<bool> mSettingState{false};
};

}  // namespace ostinar
