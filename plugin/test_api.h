#pragma once
// The plug-in's test and automation interface: preset codes and a few constant
// answers. A preset code is bank x 1,000,000 + sub-bank x 1,000 + preset, each
// counted from 1, so the first preset of the library is 1,001,001.

#include <string>

#include "platform/vst2/vst2_types.h"

namespace ostinar {

class ITestAPI {
public:
    virtual ~ITestAPI() = default;
    virtual bool reserved0() = 0;
    virtual float reservedText1(const char* text) = 0;
    virtual bool reservedText2(const char* text, float value) = 0;
    // The code of the preset after `code` in library order; 1,001,001 for a
    // negative code; -1 after the last preset of the last bank.
    virtual int nextPresetCode(int code) = 0;
    virtual int selectPresetByCode(int code) = 0;
    virtual std::string presetNameByCode(int code) = 0;
    virtual float reservedText6(const char* text, float value) = 0;
};

class TestAPIDispatcher : public ITestAPI {
public:
    bool reserved0() override { return true; }
    // A test request by its code (opt truncated): 10..15 reach operations 1..6
    // with value (a preset code, or the low 32 bits of a float) and ptr (a
    // 32-byte text buffer, which may be null); every other code answers 0.
    VstIntPtr dispatch(VstIntPtr value, void* ptr, float opt);
};

struct PresetCode {
    int bank;     // counted from 1
    int subBank;  // counted from 1
    int preset;   // counted from 1

    static constexpr PresetCode split(int code) noexcept {
        return {code / 1000000, (code / 1000) % 1000, code % 1000};
    }
    constexpr int join() const noexcept { return bank * 1000000 + subBank * 1000 + preset; }
};

}  // namespace ostinar
