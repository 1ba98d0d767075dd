#pragma once

// Our own AAX-shaped layer: the numbers, records and enumerations that the
// plug-in and its host exchange. The values the plug-in is known to rely on
// (the null-object error, the property ids, the instrument category and the
// two factory ids) are those hosts use; every other code is ours.

#include <cstdint>

namespace ostinar {

using AAX_Result = std::int32_t;
using AAX_CTypeID = std::uint32_t;
using AAX_CFieldIndex = std::int32_t;
using AAX_CParamID = const char*;
using AAX_CPropertyValue = std::int32_t;

enum AAX_EError : AAX_Result {
    AAX_SUCCESS = 0,
    AAX_ERROR_NULL_OBJECT = -20004,
    // Ours from here on.
    AAX_ERROR_INVALID_PARAMETER_ID = -30001,
    AAX_ERROR_INVALID_CHUNK_ID = -30002,
    AAX_ERROR_INVALID_CHUNK_INDEX = -30003,
    AAX_ERROR_INVALID_FIELD_INDEX = -30004,
    AAX_ERROR_MALFORMED_CHUNK = -30005,
    AAX_ERROR_CHUNK_TOO_SMALL = -30006,
    AAX_ERROR_DUPLICATE_PARAMETER_ID = -30007,
    AAX_ERROR_NOT_INITIALIZED = -30008,
};

// Properties of an algorithm component.
enum AAX_EProperty : std::int32_t {
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_SupportedSampleRates = 58,
    AAX_eProperty_CanBypass = 60,
    // Set to zero by the one effect we describe; hosts read it as a flag.
    AAX_eProperty_151 = 151,
};

// Every sample rate a host may run at.
inline constexpr AAX_CPropertyValue AAX_eSupportedSampleRates_All = 0x7FFFFFFF;

// The software-generator category: an instrument.
inline constexpr std::uint32_t AAX_ePlugInCategory_SWGenerators = 0x800;

// Factory callbacks an effect registers with AddProcPtr.
enum AAX_EProcPtrID : std::int32_t {
    AAX_eProcPtrID_Create_EffectParameters = 0,
    AAX_eProcPtrID_Create_EffectGUI = 1,
};

// Channel layouts of a stem (our codes: the number of channels).
enum AAX_EStemFormat : std::int32_t {
    AAX_eStemFormat_Mono = 1,
    AAX_eStemFormat_Stereo = 2,
};

enum AAX_EMIDINodeType : std::int32_t {
    AAX_eMIDINodeType_LocalInput = 1,
    AAX_eMIDINodeType_LocalOutput = 2,
    AAX_eMIDINodeType_Transport = 3,
};

enum AAX_EDataInPortType : std::int32_t {
    AAX_eDataInPortType_Buffered = 1,
    AAX_eDataInPortType_Unbuffered = 2,
};

enum AAX_EPrivateDataOptions : std::int32_t {
    AAX_ePrivateDataOptions_DefaultOptions = 0,
};

// Who asked for a parameter change.
enum AAX_EUpdateSource : std::int32_t {
    AAX_eUpdateSource_Unspecified = 0,
    AAX_eUpdateSource_Parameter = 1,
    AAX_eUpdateSource_Chunk = 2,
};

// A saved chunk: a header the host fills and `fSize` bytes of data after it.
// The host allocates the record with room for the data; on the way into the
// plug-in (GetChunk) `fSize` holds that room, on the way out the bytes
// written.
struct AAX_SPlugInChunkHeader {
    std::int32_t fSize;
    std::int32_t fVersion;
    AAX_CTypeID fManufacturerID;
    AAX_CTypeID fProductID;
    AAX_CTypeID fPlugInID;
    AAX_CTypeID fChunkID;
    char fName[32];
};

struct AAX_SPlugInChunk : AAX_SPlugInChunkHeader {
    std::uint8_t fData[8];  // the first bytes of the data; the record runs on for fSize bytes
};

}  // namespace ostinar
