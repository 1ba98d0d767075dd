// Vendor-specific requests: the mouse wheel the host passes on to the editor,
// and the private 'CorX' requests (a parameter's long name, the plug-in's
// identification and the test interface's preset codes).
//
// The caller's value, pointer and code are untrusted: texts go into the
// caller's 32-byte buffer cut to fit and zero-filled, a null buffer gets
// nothing, an id without a name gets the empty text, and a code outside its
// range selects nothing.

#include <climits>
#include <cstring>
#include <string_view>

#include "platform/four_char_code.h"
#include "plugin/ostinar.h"
#include "plugin/params/float_to_int.h"
#include "plugin/params/long_names.h"

namespace ostinar {

namespace {

constexpr VstInt32 kWheelRequest = static_cast<VstInt32>(fourCharCode("stCA"));
constexpr VstIntPtr kWheelValue = static_cast<VstIntPtr>(fourCharCode("Whee"));
constexpr VstInt32 kPrivateRequest = static_cast<VstInt32>(fourCharCode("CorX"));
// What a caller recognises this plug-in by (answer to the private request -1).
constexpr VstIntPtr kIdentificationValue = static_cast<VstIntPtr>(fourCharCode("Ostn"));
constexpr VstIntPtr kPrivateRequestVersion = 12;
constexpr int kRequestTextBytes = 32;

// Copies text into a caller's 32-byte buffer: at most 31 bytes, the rest zeros.
void copyRequestText(void* ptr, std::string_view text) {
    if (!ptr) return;
    char* out = static_cast<char*>(ptr);
    std::memset(out, 0, kRequestTextBytes);
    std::memcpy(out, text.data(), text.size() < kRequestTextBytes ? text.size() : kRequestTextBytes - 1);
}

bool fitsInt(VstIntPtr value) { return value >= INT_MIN && value <= INT_MAX; }

// The float whose bit pattern is the low 32 bits of value.
float lowBitsAsFloat(VstIntPtr value) {
    const auto bits = static_cast<uint32_t>(static_cast<uint64_t>(value));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A float result's bit pattern, sign-extended.
VstIntPtr floatBits(float f) {
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return static_cast<VstIntPtr>(bits);
}

}  // namespace

VstIntPtr COstinar::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    if (index == kWheelRequest) {
        PluginEditor* editor = pluginEditor();
        if (!editor || value != kWheelValue) return 0;
        return editor->onWheel(opt) ? 1 : 0;
    }
    if (index != kPrivateRequest) return 0;
    switch (saturatingToInt(opt)) {
        case 0:
            return kPrivateRequestVersion;
        case 25:
            // An id without a long name (any id outside the table included) reads
            // as the empty name, like the parameter name query.
            if (!ptr) return 0;
            copyRequestText(ptr, fitsInt(value) ? parameterLongName(static_cast<ParameterId>(value)) : "");
            return 1;
        case -1:
            return kIdentificationValue;
        default:
            return dispatch(value, ptr, opt);
    }
}

VstIntPtr TestAPIDispatcher::dispatch(VstIntPtr value, void* ptr, float opt) {
    const char* text = static_cast<const char*>(ptr);
    switch (saturatingToInt(opt)) {
        case 10:
            return floatBits(reservedText1(text));
        case 11: {
            const float f = lowBitsAsFloat(value);
            reservedText2(text, f);
            return saturatingToInt(f);
        }
        case 12:
            // A code beyond the int range names no preset and has no successor.
            return fitsInt(value) ? nextPresetCode(static_cast<int>(value)) : -1;
        case 13:
            if (fitsInt(value)) selectPresetByCode(static_cast<int>(value));
            return 0;
        case 14:
            copyRequestText(ptr, fitsInt(value) ? presetNameByCode(static_cast<int>(value)) : std::string());
            return 0;
        case 15:
            return floatBits(reservedText6(text, lowBitsAsFloat(value)));
        default:
            return 0;
    }
}

bool COstinar::setViewPosition(VstInt32 x, VstInt32 y) {
    editorX = x;
    editorY = y;
    return true;
}

}  // namespace ostinar
