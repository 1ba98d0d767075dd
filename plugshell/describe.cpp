// Plugshell's description: the one effect it offers, its algorithm
// component with the context fields, stems and properties, and its
// factories.
#include <cstdio>

#include "platform/aax/aax_entry.h"
#include "plugshell/algorithm_context.h"
#include "plugshell/algorithm_process.h"
#include "plugshell/describe.h"
#include "plugshell/log_shapes.h"
#include "plugshell/plugin_discovery.h"
#include "plugshell/plugshell_config.h"
#include "plugshell/plugshell_parameters.h"
#include "plugshell/wrapper_gui.h"

namespace ostinar {

namespace {

constexpr std::uint32_t kAllChannels = 0xFFFF;
constexpr std::int32_t kBypassPacketBytes = 4;
constexpr std::int32_t kPrivateDataBytes = 8;

struct PropertyValue {
    AAX_EProperty property;
    AAX_CPropertyValue value;
};

constexpr PropertyValue kProperties[] = {
    {AAX_eProperty_ManufacturerID, AAX_CPropertyValue(cWrapper_ManufacturerID)},
    {AAX_eProperty_ProductID, AAX_CPropertyValue(cWrapper_ProductID)},
    {AAX_eProperty_CanBypass, 1},
    {AAX_eProperty_151, 0},
    {AAX_eProperty_InputStemFormat, AAX_eStemFormat_Stereo},
    {AAX_eProperty_OutputStemFormat, AAX_eStemFormat_Stereo},
    {AAX_eProperty_PlugInID_Native, AAX_CPropertyValue(cWrapper_ProductID)},
    {AAX_eProperty_SupportedSampleRates, AAX_eSupportedSampleRates_All},
};

}  // namespace

AAX_Result GetEffectDescriptions(AAX_ICollection* collection) {
    std::printf(" Entry point on our plugin %s \n", PRODUCT_NAME);
    if (!ReloadLogConf().empty()) PlugshellLog()->Info("description", "GetEffectDescriptions");

    AAX_Result result = AAX_ERROR_NULL_OBJECT;
    if (AAX_IEffectDescriptor* descriptor = collection->NewDescriptor()) {
        result = Plugshell_GetPlugInDescription(*descriptor);
        if (result == AAX_SUCCESS) result = collection->AddEffect(PLUGIN_BUNDLE_ID, descriptor);
    }
    collection->SetManufacturerName(MANUFACTURER_NAME);
    collection->AddPackageName(PRODUCT_NAME);
    collection->SetPackageVersion(1);
    return result;
}

AAX_Result Plugshell_GetPlugInDescription(AAX_IEffectDescriptor& descriptor) {
    std::printf(" Plugshell_GetPlugInDescription %s \n", PRODUCT_NAME);
    AAX_IComponentDescriptor* component = descriptor.NewComponentDescriptor();
    if (component == nullptr) return AAX_ERROR_NULL_OBJECT;
    descriptor.AddName(PRODUCT_NAME);
    descriptor.AddCategory(AAX_ePlugInCategory_SWGenerators);
    Plugshell_DescribeAlgorithmComponent(*component);
    descriptor.AddComponent(component);
    descriptor.AddProcPtr(reinterpret_cast<void*>(&Plugshell_Parameters::Create),
                          AAX_eProcPtrID_Create_EffectParameters);
    descriptor.AddProcPtr(reinterpret_cast<void*>(&CWrapperGUI::Create), AAX_eProcPtrID_Create_EffectGUI);
    return AAX_SUCCESS;
}

void Plugshell_DescribeAlgorithmComponent(AAX_IComponentDescriptor& component) {
    std::printf(" Plugshell_DescribeAlgorithmComponent %s \n", PRODUCT_NAME);
    component.AddAudioIn(kFieldInputs);
    component.AddAudioOut(kFieldOutputs);
    component.AddAudioBufferLength(kFieldBufferSize);
    component.AddMIDINode(kFieldMidiIn, AAX_eMIDINodeType_LocalInput, PRODUCT_NAME, kAllChannels);
    component.AddMIDINode(kFieldMidiOut, AAX_eMIDINodeType_LocalOutput, PRODUCT_NAME, kAllChannels);
    component.AddMIDINode(kFieldTransport, AAX_eMIDINodeType_Transport, PRODUCT_NAME, kAllChannels);
    component.AddSampleRate(kFieldSampleRate);
    component.AddDataInPort(kFieldBypass, kBypassPacketBytes, AAX_eDataInPortType_Unbuffered);
    component.AddPrivateData(kFieldPrivateData, kPrivateDataBytes, AAX_ePrivateDataOptions_DefaultOptions);
    PlugshellLog()->Info("description", "Private data added");

    for (int stem = 0; stem < kOutputStems; ++stem) {
        char name[256];
        std::snprintf(name, sizeof name, "OutputStem_%d", stem);
        component.AddAuxOutputStem(0, AAX_eStemFormat_Stereo, name);
    }

    AAX_IPropertyMap* properties = component.NewPropertyMap();
    if (properties == nullptr) return;
    for (const PropertyValue& entry : kProperties) properties->AddProperty(entry.property, entry.value);
    component.AddProcessProc_Native(&Plugshell_AlgorithmProcessFunction, properties, nullptr, nullptr,
                                    nullptr);
}

}  // namespace ostinar
