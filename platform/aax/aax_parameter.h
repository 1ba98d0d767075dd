#pragma once

// One parameter as the host sees it: an id, a name, a normalised value in
// 0..1 with its default, a number of steps and how its value reads. The
// value may be read and written from any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/aax/aax_types.h"

namespace ostinar {

enum class AAX_EParameterType { Continuous, Discrete };

class AAX_CParameter {
public:
    // On or off, shown as `offText` or `onText`; binary taper.
    static std::unique_ptr<AAX_CParameter> Boolean(std::string id, std::string name, bool defaultValue,
                                                   std::string offText, std::string onText);
    // A float from `minimum` to `maximum` on a linear taper, shown as a number.
    static std::unique_ptr<AAX_CParameter> Float(std::string id, std::string name, float defaultValue,
                                                 float minimum, float maximum);

    const std::string& Identifier() const { return mId; }
    const std::string& Name() const { return mName; }
    bool IsBoolean() const { return mBoolean; }
    bool Automatable() const { return true; }

    double GetNormalizedValue() const { return mValue.load(); }
    double GetNormalizedDefaultValue() const { return mDefault; }
    // Held within 0..1; a value that is no number leaves it as it was.
    void SetNormalizedValue(double value);
    // The value in the parameter's own range (0 or 1 for a boolean).
    double GetRealValue() const;

    void SetNumberOfSteps(std::uint32_t steps) { mSteps = steps; }
    std::uint32_t GetNumberOfSteps() const { return mSteps; }
    void SetType(AAX_EParameterType type) { mType = type; }
    AAX_EParameterType GetType() const { return mType; }

    // How the normalised value reads to the user.
    std::string ValueString(double normalized) const;

private:
    AAX_CParameter() = default;

    std::string mId;
    std::string mName;
    bool mBoolean = false;
    std::string mOffText;
    std::string mOnText;
    float mMinimum = 0.0f;
    float mMaximum = 1.0f;
    double mDefault = 0.0;
    std::atomic<double> mValue{0.0};
    std::uint32_t mSteps = 0;
    AAX_EParameterType mType = AAX_EParameterType::Continuous;
};

}  // namespace ostinar
