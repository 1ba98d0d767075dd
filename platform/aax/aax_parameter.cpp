/*
 * Builds boolean and ranged float parameters and converts between the normalised position they
 * store and the real value or text it stands for. Both factories turn the default into a
 * normalised position once and start the stored value from it. The setter holds what it stores
 * within 0..1, so the readers can scale it by the range without checking again.
 */
#include "platform/aax/aax_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ostinar {

namespace {

double clampNormalized(double value) { return std::clamp(value, 0.0, 1.0); }

}  // namespace

std::unique_ptr<AAX_CParameter> AAX_CParameter::Boolean(std::string id, std::string name, bool defaultValue,
                                                        std::string offText, std::string onText) {
    std::unique_ptr<AAX_CParameter> parameter(new AAX_CParameter());
    parameter->mId = std::move(id);
    parameter->mName = std::move(name);
    parameter->mBoolean = true;
    parameter->mOffText = std::move(offText);
    parameter->mOnText = std::move(onText);
    parameter->mDefault = defaultValue ? 1.0 : 0.0;
    parameter->mValue.store(parameter->mDefault);
    parameter->mSteps = 2;
    parameter->mType = AAX_EParameterType::Discrete;
    return parameter;
}

std::unique_ptr<AAX_CParameter> AAX_CParameter::Float(std::string id, std::string name, float defaultValue,
                                                      float minimum, float maximum) {
    std::unique_ptr<AAX_CParameter> parameter(new AAX_CParameter());
    parameter->mId = std::move(id);
    parameter->mName = std::move(name);
    parameter->mMinimum = minimum;
    parameter->mMaximum = maximum;
    const double span = double(maximum) - double(minimum);
    // A span that is zero, negative or NaN fails the test and gives 0. With a range of 0 to 20, a
    // default of 5 becomes 0.25.
    const double normalized = span > 0.0 ? (double(defaultValue) - minimum) / span : 0.0;
    // std::clamp hands a NaN back unchanged, so it has to be caught before the clamp.
    parameter->mDefault = std::isfinite(normalized) ? clampNormalized(normalized) : 0.0;
    parameter->mValue.store(parameter->mDefault);
    return parameter;
}

void AAX_CParameter::SetNormalizedValue(double value) {
    if (std::isnan(value)) return;
    mValue.store(clampNormalized(value));
}

double AAX_CParameter::GetRealValue() const {
    const double normalized = mValue.load();
    if (mBoolean) return normalized >= 0.5 ? 1.0 : 0.0;
    return mMinimum + normalized * (double(mMaximum) - double(mMinimum));
}

std::string AAX_CParameter::ValueString(double normalized) const {
    // NaN as the argument selects the current value. For a float from -12 to 12, 0.75 reads as
    // "6.00".
    if (std::isnan(normalized)) normalized = mValue.load();
    normalized = clampNormalized(normalized);
    if (mBoolean) return normalized >= 0.5 ? mOnText : mOffText;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", mMinimum + normalized * (double(mMaximum) - double(mMinimum)));
    return text;
}

}  // namespace ostinar
