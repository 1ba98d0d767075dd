#pragma once

// The parameters object of one Plugshell instance. It finds the hosted
// plug-in's library, creates the host that drives it, refuses a plug-in
// that is not the maker's own with the expected id, publishes one AAX
// parameter per hosted parameter plus the master bypass, forwards the AAX
// host's parameter changes, and carries the hosted plug-in's state in a
// chunk of its own. Without a hosted plug-in it keeps only the bypass.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "engine/render_gate.h"
#include "platform/aax/aax_effect_parameters.h"
#include "plugshell/fake_host.h"

namespace ostinar {

inline constexpr const char* kMasterBypassID = "MasterBypassID";

// The AAX id of the hosted parameter of an index: the index in decimal.
struct HostedParameterID {
    explicit HostedParameterID(std::int32_t index) { std::snprintf(text, sizeof text, "%d", index); }
    char text[32];
};

class Plugshell_Parameters : public AAX_CEffectParameters {
public:
    // The factory the description registers.
    static AAX_CEffectParameters* Create();

    // Finds the plug-in of the build's kind where it is installed.
    Plugshell_Parameters();
    // Hosts the plug-in of `pluginType` ("vst" or "vst3") at `pluginPath`,
    // with the same identity check.
    Plugshell_Parameters(const std::string& pluginType, const std::string& pluginPath);
    ~Plugshell_Parameters() override;

    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                              AAX_EUpdateSource source) override;
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size) override;

    AAX_Result GetNumberOfChunks(std::int32_t* count) const override;
    AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* chunkID) const override;
    AAX_Result GetChunkSize(AAX_CTypeID chunkID, std::uint32_t* size) const override;
    AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const override;
    AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;

    // The AAX host's side of this instance; null before it initialised it.
    AAX_IController* GetController() const { return Controller(); }
    // Null when no plug-in is hosted.
    IFakeHost* GetFakeHost() const { return mFakeHost.get(); }
    // True while a state is being set (from the start to the end of every
    // SetChunk): blocks are then silent instead of rendered.
    bool IsSettingState() const { return mSettingState.isHeldOff(); }

    // The audio thread's side of the exclusion with SetChunk, never
    // waiting: true lets this block render through the fake host and must
    // be followed by EndBlock; false (no hosted plug-in, or a state being
    // set) means the block is silent.
    bool BeginBlock() noexcept { return mFakeHost && mSettingState.tryEnterRender(); }
    void EndBlock() noexcept { mSettingState.leaveRender(); }

protected:
    AAX_Result EffectInit() override;

private:
    // Without a path the plug-in is searched for.
    void Open(const std::string& pluginType, const std::string* pluginPath);
    void CreateFakeHost(const std::string& pluginType, const std::string& pluginPath,
                        const std::string& fileExtension);
    // The hosted parameter an AAX id names: a whole decimal below the
    // parameter count, written as its id is ("7", not "07" or "+7").
    std::optional<std::int32_t> HostedIndex(AAX_CParamID id) const;

    std::unique_ptr<IFakeHost> mFakeHost;
    // Held by every SetChunk; a block under way when one starts is waited
    // for, so the plug-in never renders while its state changes.
    RenderGate mSettingState;
};

}  // namespace ostinar
