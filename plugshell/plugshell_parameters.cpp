#include "plugshell/plugshell_parameters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "plugshell/algorithm_context.h"
#include "plugshell/log_shapes.h"
#include "plugshell/plugin_discovery.h"
#include "plugshell/plugshell_config.h"
#include "plugshell/vst2/fake_host_vst2.h"
#if OSTINAR_WITH_VST3
#include "plugshell/vst3/fake_host_vst3.h"
#endif

namespace ostinar {

namespace {

constexpr const char* kBannerRule = "########################################";
constexpr std::uint32_t kHostedParameterSteps = 50;

std::string ToLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

AAX_CEffectParameters* Plugshell_Parameters::Create() {
    PlugshellLog()->Error("parameters", "Plugshell_Parameters::Create");
    return new Plugshell_Parameters();
}

Plugshell_Parameters::Plugshell_Parameters() { Open(PLUGIN_TYPE, nullptr); }

Plugshell_Parameters::Plugshell_Parameters(const std::string& pluginType, const std::string& pluginPath) {
    Open(pluginType, &pluginPath);
}

void Plugshell_Parameters::Open(const std::string& pluginType, const std::string* pluginPath) {
    // Released by the destructor: the engine lives while any instance does.
    CSingleton<CLog>::Hold();
    const std::string conf = ReloadLogConf();
    if (!conf.empty()) PlugshellLog()->Info("fakehost", "Config file : ", conf);

    const std::string fileExtension = pluginType == "vst" ? "so" : pluginType;
    for (const std::string& line :
         {std::string(kBannerRule), std::string("###########   Bundle Info   ############"),
          std::string(kBannerRule), "## Bundle id           : " + std::string(PLUGIN_BUNDLE_ID),
          "## AAX Wrapper Version : " + std::string(WRAPPER_VERSION),
          "## VST Plugin          : " + std::string(VST_PLUGIN_NAME),
          "## File extension      : " + fileExtension,
          "## AAX Unique ID       : " + std::to_string(cWrapper_ProductID),
          "## Git Revision        : " + std::string(GIT_REVISION), std::string(kBannerRule)})
        PlugshellLog()->Notice("fakehost", line);

    const std::string fileName = std::string(VST_PLUGIN_NAME) + "." + fileExtension;
    CreateFakeHost(
        pluginType,
        pluginPath != nullptr ? *pluginPath : FindPluginFile(PluginCandidatePaths(VST_PLUGIN_NAME, fileName)),
        fileExtension);
}

void Plugshell_Parameters::CreateFakeHost(const std::string& pluginType, const std::string& pluginPath,
                                          const std::string& fileExtension) {
    if (pluginType == "vst") {
        mFakeHost = std::make_unique<CFakeHostVST2>(this, pluginPath);
#if OSTINAR_WITH_VST3
    } else if (pluginType == "vst3") {
        mFakeHost = std::make_unique<CFakeHostVST3>(this, pluginPath);
#endif
    } else {
        PlugshellLog()->Error("fakehost", "Extension not well defined ", PLUGSHELL_NAMED("VST_PLUGIN_NAME"),
                              VST_PLUGIN_NAME, PLUGSHELL_NAMED("file_extension"), fileExtension);
        PlugshellLog()->Error("fakehost", "Fakehost null.");
        return;
    }

    PlugshellLog()->Notice("fakehost", "###########   Plugins Info   ###########");
    const std::string vendor = mFakeHost->GetVendor();
    PlugshellLog()->Notice("fakehost", "## Vendor   : ", vendor);
    PlugshellLog()->Notice("fakehost", "## Version  : ", mFakeHost->GetVersion());
    const std::int32_t uniqueID = mFakeHost->GetUniqueID();
    PlugshellLog()->Notice("fakehost", "## Unique ID: ", uniqueID);
    PlugshellLog()->Notice("fakehost", kBannerRule);

    const std::string lowerVendor = ToLower(vendor);
    if (lowerVendor != kMakerNameLowerCase) {
        PlugshellLog()->Error("fakehost", "WARNING !!! Plugins not enabled, coming from ", lowerVendor);
        mFakeHost.reset();
        return;
    }
    if (uniqueID != 0 && static_cast<AAX_CTypeID>(uniqueID) != cWrapper_ProductID) {
        PlugshellLog()->Error("fakehost", "WARNING !!! AAX Plugins product ID different of VST unique id ",
                              PLUGSHELL_NAMED("VSTUniqueID"), uniqueID, PLUGSHELL_NAMED("cWrapper_ProductID"),
                              cWrapper_ProductID);
        mFakeHost.reset();
        return;
    }
    mFakeHost->Start();
}

Plugshell_Parameters::~Plugshell_Parameters() {
    constexpr const char* kMethod = "Plugshell_Parameters::~Plugshell_Parameters";
    PlugshellLog()->Info("parameters", PLUGSHELL_TRACE(kMethod));
    if (mFakeHost) {
        mFakeHost->Quit();
        PlugshellLog()->Info("parameters", PLUGSHELL_TRACE(kMethod), " QUIT OK");
        mFakeHost.reset();
        PlugshellLog()->Info("parameters", PLUGSHELL_TRACE(kMethod), " DELETE  OK");
        PlugshellLog()->Info("parameters", PLUGSHELL_TRACE(kMethod), " NULL  OK");
    }
    CSingleton<CLog>::Release();
}

AAX_Result Plugshell_Parameters::EffectInit() {
    std::unique_ptr<AAX_CParameter> bypass =
        AAX_CParameter::Boolean(kMasterBypassID, "Master Bypass", false, "bypass", "on");
    bypass->SetNumberOfSteps(2);
    bypass->SetType(AAX_EParameterType::Discrete);
    AddParameter(std::move(bypass));
    RegisterSingleValuePacket(kMasterBypassID, kFieldBypass);

    if (mFakeHost) {
        const std::int32_t count = mFakeHost->GetParameterCount();
        for (std::int32_t i = 0; i < count; ++i) {
            std::string name;
            float value = 0.0f;
            if (!mFakeHost->GetParameterInfo(i, name, value)) continue;
            const HostedParameterID hosted(i);
            const char* id = hosted.text;
            std::unique_ptr<AAX_CParameter> parameter = AAX_CParameter::Float(id, name, value, 0.0f, 1.0f);
            parameter->SetNumberOfSteps(kHostedParameterSteps);
            const std::string identifier = parameter->Identifier();
            AddParameter(std::move(parameter));
            PlugshellLog()->Debug("parameters", "Plugshell_Parameters::EffectInit", " Add Parameter id:", id,
                                  " name:", name, " value:", value, " uid=", identifier);
        }
        mFakeHost->SetupProcessing();
    }
    return AAX_SUCCESS;
}

std::optional<std::int32_t> Plugshell_Parameters::HostedIndex(AAX_CParamID id) const {
    if (id == nullptr || !mFakeHost) return std::nullopt;
    const std::size_t length = strnlen(id, 12);
    if (length == 0 || length > 10) return std::nullopt;
    if (length > 1 && id[0] == '0') return std::nullopt;
    std::int64_t index = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (id[i] < '0' || id[i] > '9') return std::nullopt;
        index = index * 10 + (id[i] - '0');
    }
    if (index >= mFakeHost->GetParameterCount()) return std::nullopt;
    return static_cast<std::int32_t>(index);
}

AAX_Result Plugshell_Parameters::UpdateParameterNormalizedValue(AAX_CParamID id, double value,
                                                                AAX_EUpdateSource source) {
    if (mFakeHost && id != nullptr && std::strcmp(id, kMasterBypassID) != 0) {
        // An id that names no hosted parameter (a word, a sign, a number at
        // or past the count) is never forwarded.
        if (const std::optional<std::int32_t> index = HostedIndex(id)) {
            std::string name;
            float current = 0.0f;
            const double next = std::clamp(value, 0.0, 1.0);
            if (mFakeHost->GetParameterInfo(*index, name, current) && !std::isnan(value) &&
                next != static_cast<double>(current) && current != -1.0f) {
                PlugshellLog()->Debug("parameters", "Plugshell_Parameters::UpdateParameterNormalizedValue",
                                      " Update parameter ", name, " from ", current, " to ", next);
                mFakeHost->SetParamNormalized(*index, next);
                mFakeHost->AddInputChangeForProcessing(*index, next);
            }
        }
    }
    return AAX_CEffectParameters::UpdateParameterNormalizedValue(id, value, source);
}

AAX_Result Plugshell_Parameters::ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size) {
    PlugshellLog()->Info("parameters", "Plugshell_Parameters::ResetFieldData");
    if (field != kFieldPrivateData) return AAX_CEffectParameters::ResetFieldData(field, data, size);
    if (data == nullptr || size < sizeof(Plugshell_Parameters*)) return AAX_ERROR_NULL_OBJECT;
    std::memset(data, 0, size);
    Plugshell_Parameters* self = this;
    std::memcpy(data, &self, sizeof self);
    return AAX_SUCCESS;
}

AAX_Result Plugshell_Parameters::GetNumberOfChunks(std::int32_t* count) const {
    const AAX_Result result = AAX_CEffectParameters::GetNumberOfChunks(count);
    if (result == AAX_SUCCESS) ++*count;
    return result;
}

AAX_Result Plugshell_Parameters::GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* chunkID) const {
    std::int32_t own = 0;
    AAX_CEffectParameters::GetNumberOfChunks(&own);
    if (index != own) return AAX_CEffectParameters::GetChunkIDFromIndex(index, chunkID);
    if (chunkID == nullptr) return AAX_ERROR_NULL_OBJECT;
    *chunkID = cWrapper_ProductID;
    return AAX_SUCCESS;
}

AAX_Result Plugshell_Parameters::GetChunkSize(AAX_CTypeID chunkID, std::uint32_t* size) const {
    if (chunkID != cWrapper_ProductID) return AAX_CEffectParameters::GetChunkSize(chunkID, size);
    if (size == nullptr) return AAX_ERROR_NULL_OBJECT;
    std::int32_t stateSize = 0;
    if (mFakeHost && mFakeHost->GetState(stateSize, nullptr, 0))
        *size = static_cast<std::uint32_t>(stateSize);
    return AAX_SUCCESS;
}

AAX_Result Plugshell_Parameters::GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const {
    if (chunk == nullptr) return AAX_ERROR_NULL_OBJECT;
    PlugshellLog()->Info("parameters", "Plugshell_Parameters::GetChunk", " IN ", chunkID,
                         " size = ", chunk->fSize);
    if (chunkID != cWrapper_ProductID) return AAX_CEffectParameters::GetChunk(chunkID, chunk);
    if (!mFakeHost) return AAX_SUCCESS;
    std::int32_t size = 0;
    // A state that grew past the room the host made is refused, not cut.
    if (!mFakeHost->GetState(size, chunk->fData, chunk->fSize)) return AAX_ERROR_CHUNK_TOO_SMALL;
    chunk->fSize = size;
    PlugshellLog()->Info("parameters", "Plugshell_Parameters::GetChunk", " OUT ", chunkID,
                         " size = ", chunk->fSize);
    return AAX_SUCCESS;
}

AAX_Result Plugshell_Parameters::SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) {
    if (chunk == nullptr) return AAX_ERROR_NULL_OBJECT;
    const RenderHold settingState(mSettingState);
    PlugshellLog()->Info("parameters", "Plugshell_Parameters::SetChunk", " IN ", chunkID,
                         " size = ", chunk->fSize);
    AAX_Result result = AAX_SUCCESS;
    if (chunkID != cWrapper_ProductID) {
        result = AAX_CEffectParameters::SetChunk(chunkID, chunk);
    } else if (mFakeHost) {
        if (chunk->fSize < 0 || !mFakeHost->SetState(static_cast<std::uint32_t>(chunk->fSize), chunk->fData))
            result = AAX_ERROR_MALFORMED_CHUNK;
        else
            PlugshellLog()->Info("parameters", "Plugshell_Parameters::SetChunk", " OUT ", chunkID,
                                 " size = ", chunk->fSize);
    }
    return result;
}

}  // namespace ostinar
