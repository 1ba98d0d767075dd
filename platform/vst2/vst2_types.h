// The VST 2.4 binary interface as a plug-in and a host see it on x86-64 Linux:
// the records that cross the boundary, the opcode numbers in both directions
// and the flag bits. Only the layout matters to the other side, so every
// record is guarded by static_asserts on its size and field offsets; a change
// that moves a field breaks the build instead of a host.
//
// Written from the public description of the interface (standard LP64 layout,
// default calling convention, four-character codes packed most significant
// character first).
#pragma once
#include "platform/four_char_code.h"

#include <cstddef>
#include <cstdint>

namespace ostinar {

using VstInt16 = std::int16_t;
using VstInt32 = std::int32_t;
using VstInt64 = std::int64_t;
using VstIntPtr = std::intptr_t;

// The mark a host checks first to see that the returned pointer is a real effect record. The value
// stays below 0x80000000, so the cast to a signed integer keeps it positive.
constexpr VstInt32 kEffectMagic = static_cast<VstInt32>(fourCharCode("VstP"));
// Version 2.4 written as a four-digit decimal number.
constexpr VstInt32 kVstVersion = 2400;

// Declared ahead because the function types below take a pointer to the record, while the record
// itself holds pointers of those types.
struct AEffect;

using audioMasterCallback = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                          void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                          VstInt32 sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, VstInt32 index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, VstInt32 index);

// Signature of the exported entry (VSTPluginMain / main).
using Vst2EntryProc = AEffect* (*)(audioMasterCallback host);

// The record a plug-in hands its host. `object` points back at the plug-in's
// own class, `user` and `resvd1` belong to the host.
struct AEffect {
    // Four bytes of padding follow, since the pointer after it must start at a multiple of 8.
    VstInt32 magic;
    // Single door for the requests numbered in VstEffectOpcode; the meaning of index, value, ptr
    // and opt changes with the opcode.
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;  // accumulating; kept for old hosts
    // Parameter access has its own two pointers, so it bypasses the dispatcher and needs no
    // opcode.
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    // The four counts are plain fields that a host reads directly. The session, for example, sizes
    // its input pointers from numInputs and refuses a numOutputs above 2.
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    // A combination of VstAEffectFlags bits. It ends at byte 60, and padding carries the next
    // field to 64.
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    // Latency of the effect in samples, which a host can use to line up its other tracks.
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    // Lets the static functions behind the pointers above get from the record back to the C++
    // object.
    void* object;
    void* user;
    // Identifies the plug-in to hosts, which store it with saved projects, so changing it breaks
    // the link to them.
    VstInt32 uniqueID;
    VstInt32 version;
    // Overwrites the outputs, whereas `process` adds to what they already hold; that is why a
    // fallback to `process` needs cleared outputs.
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Fills the record from byte 136 up to its fixed size of 192. A field added before it would
    // have to take its bytes from here.
    char future[56];
};

// Bits of AEffect::flags. Bits 6 and 7 have no name here, so the values after the gap must keep
// their explicit shifts.
enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,
    effFlagsHasVu = 1 << 2,
    effFlagsCanMono = 1 << 3,
    // Tells the host that processReplacing can be called.
    effFlagsCanReplacing = 1 << 4,
    // State travels as one opaque block through effGetChunk and effSetChunk instead of as separate
    // parameter values.
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsExtIsAsync = 1 << 10,
    effFlagsExtHasBuffer = 1 << 11,
    // Tells the host that processDoubleReplacing can be called.
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Requests from the host to the plug-in (AEffect::dispatcher).
enum VstEffectOpcode : VstInt32 {
    // These numbers are the contract with separately built binaries: a value may not be renumbered
    // or reused, even if nothing here sends it.
    effOpen = 0,
    // Last request of an effect's life; the effect deletes itself while handling it, so its
    // AEffect pointer is dead afterwards.
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    // The three parameter text requests take the parameter number in index and write the text to
    // the buffer at ptr.
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9,
    // The rate travels in the float argument opt, which is why the session narrows its double
    // before passing it on.
    effSetSampleRate = 10,
    // The largest number of frames the host will ask for in one process call, passed in value.
    effSetBlockSize = 11,
    // The value argument is 1 to resume and 0 to suspend. Rate and block size are set while the
    // effect is suspended.
    effMainsChanged = 12,
    // The plug-in stores the address of an ERect through ptr, so that rectangle has to outlive the
    // call.
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditDraw = 16,
    effEditMouse = 17,
    effEditKey = 18,
    effEditIdle = 19,
    effEditTop = 20,
    effEditSleep = 21,
    effIdentify = 22,
    // The effect writes the address of its data through ptr and returns the size in bytes; index 1
    // selects the single preset, 0 the whole bank.
    effGetChunk = 23,
    effSetChunk = 24,
    // ptr carries a VstEvents list, sent before the process call whose block the events belong to.
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetNumProgramCategories = 28,
    effGetProgramNameIndexed = 29,
    effCopyProgram = 30,
    effConnectInput = 31,
    effConnectOutput = 32,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    // Answered with a VstPlugCategory value.
    effGetPlugCategory = 35,
    effGetCurrentPosition = 36,
    effGetDestinationBuffer = 37,
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effSetBlockSizeAndSampleRate = 43,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetErrorText = 46,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    // ptr names a feature as text; the answer is 1 for yes, -1 for no and 0 for not known.
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,
    effGetIcon = 54,
    effSetViewPosition = 55,
    effGetParameterProperties = 56,
    effKeysRequired = 57,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    // Sent after effMainsChanged 1, and its counterpart effStopProcess before effMainsChanged 0,
    // so the pair nests inside the resumed state.
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    // value is a VstProcessPrecision.
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Requests from the plug-in to the host (audioMasterCallback).
enum VstHostOpcode : VstInt32 {
    // Reports a parameter moved from the plug-in's side: index is the parameter and opt its new
    // value.
    audioMasterAutomate = 0,
    // The first question createVst2Effect asks, with a null effect because none exists yet; an
    // answer of 0 ends the creation.
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,
    // Number 5 is skipped, so this value cannot be left to automatic counting.
    audioMasterWantMidi = 6,
    // The reply is the address of a VstTimeInfo returned as an integer, which has to be cast back
    // and checked for null.
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,
    audioMasterTempoAt = 10,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization = 12,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,
    audioMasterGetNextPlug = 21,
    audioMasterWillReplaceOrAccumulate = 22,
    // Answered with a VstProcessLevels value, which tells the plug-in what kind of thread it is
    // on.
    audioMasterGetCurrentProcessLevel = 23,
    // Answered with a VstAutomationStates value.
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,
    audioMasterGetOutputSpeakerArrangement = 31,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterOpenWindow = 39,
    audioMasterCloseWindow = 40,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    // Opens a gesture on the parameter in index, which audioMasterEndEdit closes, so the host can
    // record the moves between them as one edit.
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
    audioMasterEditFile = 47,
    audioMasterGetChunkFile = 48,
    audioMasterGetInputSpeakerArrangement = 49,
};

// Buffer sizes (with the terminating zero) that the interface promises for
// the strings a host asks for. Hosts in practice give more room; plug-ins
// should still stay within these.
constexpr int kVstMaxProgNameLen = 24;
// Counts the terminator, so a parameter text has at most 7 characters.
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;
constexpr int kVstMaxEffectNameLen = 32;
// Also the length of the name arrays in the three MIDI name records below, so changing it would
// move the fields after them.
constexpr int kVstMaxNameLen = 64;
// The label lengths from here to kVstMaxCategLabelLen are array sizes inside the pin and parameter
// records, so they are part of the binary layout and not mere limits.
constexpr int kVstMaxLabelLen = 64;
constexpr int kVstMaxShortLabelLen = 8;
constexpr int kVstMaxCategLabelLen = 24;
constexpr int kVstMaxFileNameLen = 100;

// ---- Events ---------------------------------------------------------------

enum VstEventTypes : VstInt32 {
    // Tells the receiver which record a VstEvent pointer really addresses, so it must be read
    // before the pointer is cast.
    kVstMidiType = 1,
    kVstSysExType = 6,
};

// Common view of an event. The MIDI and sysex records begin with the same four fields, so the type
// and time of an event can be read before its kind is known.
struct VstEvent {
    VstInt32 type;
    VstInt32 byteSize;  // size of the record after these first two fields
    // Position of the event in frames from the start of the block; 0 is the first frame.
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

// A list of events; hosts allocate it with room for numEvents pointers.
struct VstEvents {
    VstInt32 numEvents;
    VstIntPtr reserved;
    // The declared length of 2 is only nominal. The pointers start at byte 16 and take 8 bytes
    // apiece, so a list of 5 events needs 16 + 5 * 8 = 56 bytes.
    VstEvent* events[2];
};

enum VstMidiEventFlags : VstInt32 {
    kVstMidiEventIsRealtime = 1 << 0,
};

// Same 32 bytes as VstEvent, with the generic data area split into named fields.
struct VstMidiEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    // Raw MIDI bytes, status first. A note-on for middle C on the first channel is 0x90, 60,
    // velocity; the session leaves the fourth byte at 0.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// At 48 bytes this is longer than VstEvent, which works because an event list holds pointers and
// not the records themselves.
struct VstMidiSysexEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    // Length of the data at sysexDump, which lies outside this record.
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

// ---- Time ------------------------------------------------------------------

struct VstTimeInfo {
    // The eight doubles fill bytes 0 to 63 and the six integers bytes 64 to 87, so the record has
    // no padding.
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    // Musical position in quarter notes. At 120 beats per minute and 44100 Hz, sample 22050 lies
    // half a second in, which is position 1.0.
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    // Says which of the optional fields above hold real values; a reader checks the matching bit
    // before using one.
    VstInt32 flags;
};

// Two groups share this word: the low bits describe the transport and automation, while those from
// bit 8 up mark fields as filled in. A host playing with a known tempo sets 2 and 1024, so flags
// is 1026.
enum VstTimeInfoFlags : VstInt32 {
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

// Realtime means the audio thread, where blocking calls would cause dropouts; offline rendering
// has no such deadline.
enum VstProcessLevels : VstInt32 {
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline = 4,
};

enum VstAutomationStates : VstInt32 {
    kVstAutomationUnsupported = 0,
    kVstAutomationOff = 1,
    kVstAutomationRead = 2,
    kVstAutomationWrite = 3,
    kVstAutomationReadWrite = 4,
};

// Chooses between the float and the double process function; the double one also needs
// effFlagsCanDoubleReplacing.
enum VstProcessPrecision : VstInt32 {
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1,
};

// ---- Editor ----------------------------------------------------------------

struct ERect {
    // Edges and not a size: the width is right - left and the height bottom - top. The 16-bit
    // fields limit a coordinate to 32767.
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

// Six bytes of fields, padded to 8 by the alignment of the integer.
struct VstKeyCode {
    VstInt32 character;
    unsigned char virt;
    unsigned char modifier;
};

// ---- Pins, categories, parameter properties ------------------------------

enum VstPinPropertiesFlags : VstInt32 {
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

// Describes one input or output for effGetInputProperties and effGetOutputProperties. The fields
// add up to 64 + 4 + 4 + 8 + 48 = 128 bytes.
struct VstPinProperties {
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

// Numbered by position after the first, so kPlugCategSynth is 2 and kPlugCategGenerator 11. A new
// entry may only go at the end, or the ones after it change meaning for hosts.
enum VstPlugCategory : VstInt32 {
    kPlugCategUnknown = 0,
    kPlugCategEffect,
    kPlugCategSynth,
    kPlugCategAnalysis,
    kPlugCategMastering,
    kPlugCategSpacializer,
    kPlugCategRoomFx,
    kPlugSurroundFx,
    kPlugCategRestoration,
    kPlugCategOfflineProcess,
    kPlugCategShell,
    kPlugCategGenerator,
};

// Most of these bits say which fields of VstParameterProperties the plug-in has filled in, such as
// the integer range or the float steps.
enum VstParameterFlags : VstInt32 {
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6,
};

// The three floats and the 64-byte label put flags at byte 76, and the four 16-bit fields after
// shortLabel take exactly 8 bytes, so nothing is padded.
struct VstParameterProperties {
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    VstInt32 largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    VstInt16 displayIndex;
    VstInt16 category;
    VstInt16 numParametersInCategory;
    VstInt16 reserved;
    char categoryLabel[kVstMaxCategLabelLen];
    char future[16];
};

// ---- MIDI program names --------------------------------------------------

enum VstMidiProgramNameFlags : VstInt32 {
    kMidiIsOmni = 1,
};

// The four single bytes after the name bring the offset from 68 to 72, which keeps the integers
// after them aligned without padding.
struct MidiProgramName {
    VstInt32 thisProgramIndex;
    char name[kVstMaxNameLen];
    char midiProgram;
    char midiBankMsb;
    char midiBankLsb;
    char reserved;
    VstInt32 parentCategoryIndex;
    VstInt32 flags;
};

// Groups program names; parentCategoryIndex refers to another category, which makes a tree
// possible.
struct MidiProgramCategory {
    VstInt32 thisCategoryIndex;
    char name[kVstMaxNameLen];
    VstInt32 parentCategoryIndex;
    VstInt32 flags;
};

// Name of one key within one program, so the two indexes together select the entry.
struct MidiKeyName {
    VstInt32 thisProgramIndex;
    VstInt32 thisKeyNumber;
    char keyName[kVstMaxNameLen];
    VstInt32 reserved;
    VstInt32 flags;
};

// ---- Layout guards -------------------------------------------------------

static_assert(sizeof(void*) == 8, "this layer describes the 64-bit interface");
// The total catches a change in the tail, and the offsets below catch two fields swapped within an
// unchanged total.
static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
// Also pins realQualities and offQualities, which have no guards of their own: together they fill
// bytes 84 to 91.
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);

static_assert(sizeof(VstEvent) == 32);
// Holds for the declared two pointers only, 16 + 2 * 8; real lists are sized by their event count.
static_assert(sizeof(VstEvents) == 32);
static_assert(offsetof(VstEvents, reserved) == 8);
static_assert(offsetof(VstEvents, events) == 16);
// Must equal the size of VstEvent, as one is handed over as the other.
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);
static_assert(sizeof(VstMidiSysexEvent) == 48);
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16);
// dumpBytes ends at 20, padding leads to 24 and resvd1 takes 8 bytes, hence 32.
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32);

static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, ppqPos) == 24);
static_assert(offsetof(VstTimeInfo, tempo) == 32);
static_assert(offsetof(VstTimeInfo, barStartPos) == 40);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
// Guards the four integers before it as well, since they fill bytes 64 to 79.
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80);
static_assert(offsetof(VstTimeInfo, flags) == 84);

static_assert(sizeof(ERect) == 8);
static_assert(offsetof(ERect, right) == 6);
static_assert(sizeof(VstKeyCode) == 8);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(sizeof(VstParameterProperties) == 152);
static_assert(offsetof(VstParameterProperties, flags) == 76);
static_assert(offsetof(VstParameterProperties, shortLabel) == 96);
static_assert(offsetof(VstParameterProperties, displayIndex) == 104);
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112);
static_assert(sizeof(MidiProgramName) == 80);
static_assert(offsetof(MidiProgramName, midiProgram) == 68);
static_assert(offsetof(MidiProgramName, parentCategoryIndex) == 72);
static_assert(sizeof(MidiProgramCategory) == 76);
static_assert(sizeof(MidiKeyName) == 80);
static_assert(offsetof(MidiKeyName, keyName) == 8);

// The bytes 56 73 74 50 are V, s, t, P; this fails if fourCharCode ever packs them in the other
// order.
static_assert(kEffectMagic == 0x56737450);

}  // namespace ostinar
