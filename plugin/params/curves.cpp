/*
 * Maps knob positions, nominally 0..1, to engine values and, for three curves, back again. Most
 * curves select a straight segment from a table through piecewise; the bipolar ones do so on the
 * distance from 0.5 and then restore the side. The rest use a power, snapping, bins or integer
 * steps. The functions keep no state, and the float curves do not clamp their input, so positions
 * outside 0..1 extrapolate.
 */
#include "plugin/params/curves.h"

#include <algorithm>
#include <cmath>

#include "plugin/params/float_to_int.h"

namespace ostinar {
namespace {

// One segment y = a*x + b, used from its left breakpoint on; the first segment
// also covers everything below the first inner breakpoint.
struct Segment {
    // Inclusive left edge. Tables must list these in ascending order, because the search stops at
    // the first edge above x; the first entry's value is never read.
    float from;
    float a;
    float b;
};

// Takes the last segment whose left edge x has reached, and extends that line beyond the table's
// end. For kCutoff, x = 0.25 passes 0.05 and 0.2 but not 0.3, giving 8000 * 0.25 - 1400 = 600. A
// NaN fails the comparison, stays on the first segment and comes out as NaN.
template <int N>
float piecewise(const Segment (&segments)[N], float x) {
    int i = 0;
    while (i + 1 < N && x >= segments[i + 1].from) ++i;
    return segments[i].a * x + segments[i].b;
}

// Bipolar curves evaluate a half-curve g(d) on d = |x - 0.5| (x = 0.5 on the lower branch).
float bipolarDistance(float x) { return x > 0.5f ? x - 0.5f : 0.5f - x; }

// Neighbouring lines meet at their breakpoint, so the curve has no jump: at 0.05 both 560x + 2 and
// 1800x - 60 give 30. Changing a slope means recomputing the offset too.
constexpr Segment kReleaseTime[] = {{0.0f, 560.0f, 2.0f},
                                    {0.05f, 1800.0f, -60.0f},
                                    {0.2f, 9400.0f, -1580.0001f},
                                    {0.7f, 216666.66f, -146666.66f}};
// Corner values are 20, 40, 200, 1000 and about 22045. curveCutoffInverse repeats these numbers by
// hand, so edit both together.
constexpr Segment kCutoff[] = {{0.0f, 400.0f, 20.0f},
                               {0.05f, 1066.6666f, -13.333333f},
                               {0.2f, 7999.9995f, -1399.9999f},
                               {0.3f, 30064.287f, -8019.286f}};
constexpr Segment kResonance[] = {{0.0f, 40.0f, 0.0f},
                                  {0.1f, 35.0f, 0.49999994f},
                                  {0.5f, 5.999997f, 15.000001f},
                                  {0.8f, 1.0000039f, 18.999996f}};
constexpr Segment kGainDb[] = {{0.0f, 200.0f, -60.0f},
                               {0.2f, 66.666664f, -33.333332f},
                               {0.5f, 20.0f, -10.0f},
                               {0.8f, 90.00001f, -66.00001f}};
// Runs from -100 through -80 at 0.05 and -12 at 0.5 up to 12.
constexpr Segment kLevelDb[] = {
    {0.0f, 400.0f, -100.0f}, {0.05f, 151.11111f, -87.55556f}, {0.5f, 48.0f, -36.0f}};
constexpr Segment kPulseWidth[] = {{0.0f, 0.099999994f, 0.0f},
                                   {0.1f, 0.6f, -0.05f},
                                   {0.5f, 0.6000001f, -0.05000003f},
                                   {0.9f, 0.09999988f, 0.40000013f}};
constexpr Segment kLfoRate[] = {{0.0f, 0.1875f, 0.00625f},
                                {0.1f, 0.75f, -0.05f},
                                {0.2f, 8.999999f, -1.6999998f},
                                {0.3f, 27.142859f, -7.1428576f}};
constexpr Segment kModRate[] = {{0.0f, 9.99999f, 1e-7f},
                                {0.01f, 1.1111112f, 0.08888889f},
                                {0.1f, 23.999998f, -2.1999998f},
                                {0.3f, 14.285714f, 0.7142855f}};
constexpr Segment kRingModRate[] = {{0.0f, 99.799995f, 0.01f},
                                    {0.05f, 300.0f, -10.0f},
                                    {0.2f, 4499.9995f, -849.99994f},
                                    {0.3f, 6428.572f, -1428.5715f}};
constexpr Segment kDelayTime[] = {{0.0f, 1000.0f, 0.0f},
                                  {0.1f, 4000.0f, -300.0f},
                                  {0.2f, 1000.0f, 300.0f},
                                  {0.7f, 6666.6665f, -3666.6665f}};
constexpr Segment kChorusDelay[] = {{0.0f, 3.3333333f, 0.0f},
                                    {0.3f, 20.000002f, -5.0000005f},
                                    {0.5f, 49.999996f, -19.999998f},
                                    {0.8f, 50.000004f, -20.000004f}};
constexpr Segment kLongTime[] = {{0.0f, 1000.0f, 0.0f},
                                 {0.1f, 1000.0f, -1.8626451e-6f},
                                 {0.5f, 5000.0f, -1999.9999f},
                                 {0.8f, 15000.001f, -10000.001f}};
constexpr Segment kFollowerTime[] = {
    {0.0f, 80.0f, 2.0f}, {0.1f, 200.0f, -10.0f}, {0.2f, 40.0f, 22.0f}, {0.7f, 833.3333f, -533.3333f}};

// Half-curves of the bipolar curves, on d = 0..0.5.
constexpr Segment kFineTuneHalf[] = {{0.0f, 0.0050000004f, 0.0f},
                                     {0.1f, 0.025f, -0.0019999999f},
                                     {0.2f, 0.16999999f, -0.030999996f},
                                     {0.3f, 0.19731548f, -0.03919465f}};
// Starts at 1 and rises to 32, so the reciprocal taken for the lower half never divides by zero.
constexpr Segment kWideTuneHalf[] = {
    {0.0f, 5.0f, 1.0f}, {0.1f, 25.0f, -1.0f}, {0.2f, 119.99999f, -19.999998f}, {0.3f, 80.00001f, -8.000003f}};
constexpr Segment kBipolarAmountHalf[] = {{0.0f, 0.0019999999f, 0.0f},
                                          {0.05f, 0.99959993f, -0.049879998f},
                                          {0.3f, 2.333334f, -0.4500002f},
                                          {0.45f, 7.9999976f, -2.9999988f}};

}  // namespace

float curveReleaseTime(float x) { return piecewise(kReleaseTime, x); }
float curveCutoff(float x) { return piecewise(kCutoff, x); }
float curveResonance(float x) { return piecewise(kResonance, x); }
float curveGainDb(float x) { return piecewise(kGainDb, x); }
float curveLevelDb(float x) { return piecewise(kLevelDb, x); }
float curvePulseWidth(float x) { return piecewise(kPulseWidth, x); }
float curveLfoRate(float x) { return piecewise(kLfoRate, x); }
float curveModRate(float x) { return piecewise(kModRate, x); }
float curveRingModRate(float x) { return piecewise(kRingModRate, x); }
float curveDelayTime(float x) { return piecewise(kDelayTime, x); }
float curveChorusDelay(float x) { return piecewise(kChorusDelay, x); }
float curveLongTime(float x) { return piecewise(kLongTime, x); }
float curveFollowerTime(float x) { return piecewise(kFollowerTime, x); }

// Mirrors the offset around 1, not the ratio: the ends are about 1.0595 and 0.9405, which are not
// exact reciprocals.
float curveFineTune(float x) {
    const float g = piecewise(kFineTuneHalf, bipolarDistance(x));
    return x > 0.5f ? 1.0f + g : 1.0f - g;
}

float curveWideTune(float x) {
    const float h = piecewise(kWideTuneHalf, bipolarDistance(x));
    return x > 0.5f ? h : 1.0f / h;
}

float curveBipolarAmount(float x) {
    const float g = piecewise(kBipolarAmountHalf, bipolarDistance(x));
    const float r = x > 0.5f ? g : -g;
    // Dead zone: a knob a hair off centre is no modulation at all.
    const double rd = r;
    // The first half-segment has slope 0.002, so 0.00009 corresponds to a distance of 0.045:
    // positions between about 0.455 and 0.545 return exactly 0.
    return (rd > -0.00009 && rd < 0.00009) ? 0.0f : r;
}

// Computes 14^(4x) - 1, so x = 0 gives exactly 0, x = 0.5 gives 195 and x = 1 gives 38415.
float curveEnvelopeTime(float x) {
    const float exponent = 4.0f * x;
    return static_cast<float>(std::pow(14.0, static_cast<double>(exponent))) - 1.0f;
}

float curveKeyFollow(float x) {
    const double xd = x;
    if (std::fabs(xd - 0.125) < 0.05) return 0.5f;
    if (std::fabs(xd - 0.25) < 0.05) return 1.0f;
    if (std::fabs(xd - 0.5) < 0.05) return 2.0f;
    if (std::fabs(xd - 0.75) < 0.05) return 3.0f;
    if (std::fabs(xd - 1.0) < 0.05) return 4.0f;
    return 4.0f * x;
}

float curveTempoRatio(float x) {
    // Sixteen bins of width 1/16: -8..-2, then 1, then 2..9 (no -1 and no 0).
    const int k = clampedIndex(std::floor(static_cast<double>(x) * 16.0), 16);
    // Bin 6 gives -2, bin 7 gives 1 and bin 8, starting at x = 0.5, gives 2; the separate case for
    // 7 skips -1 and 0.
    if (k <= 6) return static_cast<float>(k - 8);
    if (k == 7) return 1.0f;
    return static_cast<float>(k - 6);
}

// Range 1 is exponential and stays positive, from 2 to 1024. The others are linear and signed
// around x = 0.5, reaching 5, 50, 500 and 5000 either way; any unlisted range uses the widest.
float curveBodeShift(float x, int range) {
    switch (range) {
        case 1:
            return 2.0f * std::pow(2.0f, 9.0f * x);
        case 2:
            return (x - 0.5f) * 10.0f;
        case 3:
            return (x - 0.5f) * 100.0f;
        case 4:
            return (x - 0.5f) * 1000.0f;
        default:
            return (x - 0.5f) * 10000.0f;
    }
}

// Splits the position into fifths, yielding the range numbers curveBodeShift switches on. The
// comparison is in double, where 0.2f is slightly above 0.2 and so already selects range 2.
int bodeShiftRange(float v) {
    const double vd = v;
    if (vd < 0.2) return 1;
    if (vd < 0.4) return 2;
    if (vd < 0.6) return 3;
    if (vd < 0.8) return 4;
    return 5;
}

// Undoes curveCutoff segment by segment: the limits are its values at the breakpoints, and each
// factor is one over the slope. 600 goes through the third line, (600 + 1400) * 0.000125 = 0.25.
// Values below 20 come out negative.
float curveCutoffInverse(float hz) {
    if (hz < 40.0f) return (hz - 20.0f) * 0.0025f;
    if (hz < 200.0f) return (hz + 13.333333f) * 0.00093750004f;
    if (hz < 1000.0f) return (hz + 1399.9999f) * 0.000125f;
    return (hz + 8019.286f) * 3.3262055e-5f;
}

// Must stay in step with kResonance, whose breakpoint values are 4, 18 and 19.8. For example, 11
// maps to (11 - 0.5) / 35 = 0.3.
float curveResonanceInverse(float r) {
    if (r < 4.0f) return r * 0.025f;
    if (r < 18.0f) return (r - 0.49999994f) * 0.028571429f;
    if (r < 19.8f) return (r - 15.000001f) * 0.16666675f;
    return (r - 18.999996f) * 0.99999607f;
}

// Inverts kGainDb with limits at its breakpoint values -20, 0 and 6; 0 dB takes the third line and
// returns 0.5.
float curveGainDbInverse(float dB) {
    if (dB < -20.0f) return (dB + 60.0f) * 0.005f;
    if (dB < 0.0f) return (dB + 33.333332f) * 0.015000001f;
    if (dB < 6.0f) return (dB + 10.0f) * 0.05f;
    return (dB + 66.00001f) * 0.01111111f;
}

namespace {
// Truncation for the step formulas, kept far enough from the int limits that the
// offsets below cannot overflow whatever value a chunk brings.
int truncSteps(float v) { return std::clamp(saturatingToInt(v), -1000000000, 1000000000); }
}  // namespace

// Truncates before subtracting, so 0.5 gives 0 and 0.54 (12.96 steps) still gives 0, where the
// rounded variant below gives 1.
int semitoneSteps(float x) { return truncSteps(24.0f * x) - 12; }
int roundedSemitoneSteps(float x) { return truncSteps(24.0f * x + 0.5f) - 12; }
// Spans 1 to 48, with 48 reached only at the very top of the knob; 0.5 gives 1 + 23 = 24.
int pitchBendRangeSemitones(float x) { return 1 + truncSteps(47.0f * x); }

}  // namespace ostinar
