/*
 * Turns stored program values into the settings of the two bus effects and builds the fixed list
 * of steps that resets the filter bank. Both builders only read the record and fill a fresh value,
 * so they can run in any order. They share the dry level at kChorusDry, so a change to it alters
 * both results.
 */
#include "plugin/params/fx_settings.h"

#include "plugin/params/curves.h"
#include "plugin/params/program_record.h"

namespace ostinar {

ChorusParameterValues chorusSettings(const ProgramRecord& r) noexcept {
    const double type = r.value(348);
    ChorusParameterValues s{};
    // The range is cut in thirds with strict tests: 0.5 gives 1, and a value on a boundary takes
    // the higher number.
    s.stages = type < 1.0 / 3.0 ? 0 : (type < 2.0 / 3.0 ? 1 : 2);
    s.depth = r.value(281);
    s.centreMs = curveChorusDelay(r.value(282));
    s.rateHz = curveModRate(r.value(283));
    s.spreadRateHz = curveModRate(r.value(284)) * 0.1f;
    s.stereo = r.value(285);
    s.wetDb = curveLevelDb(r.value(kChorusWet));
    s.dryDb = curveLevelDb(r.value(kChorusDry));
    return s;
}

PhaserParameterValues phaserSettings(const ProgramRecord& r) noexcept {
    PhaserParameterValues s{};
    s.stages = r.value(349) < 0.5f ? 6 : 12;
    s.dryDb = curveLevelDb(r.value(kChorusDry));
    s.wetDb = curveLevelDb(r.value(291));
    s.centreHz = curveCutoff(r.value(288));
    s.depth = r.value(292);
    s.rateHz = curveModRate(r.value(290));
    s.stereo = r.value(293);
    s.resonance = r.value(289);
    return s;
}

namespace {

constexpr std::array<ParameterStep, 31> makeFilterBankReset() {
    std::array<ParameterStep, 31> steps{};
    int n = 0;
    for (ParameterId id = 163; id <= 176; ++id) steps[n++] = {id, 0.5f};  // band levels 1..14
    // Ids 524 and 525 lie outside the run 177..188, so the two outer bands are added by hand to
    // keep band order.
    steps[n++] = {524, 0.5f};                                             // quality of band 1
    for (ParameterId id = 177; id <= 188; ++id) steps[n++] = {id, 0.5f};  // qualities 2..13
    steps[n++] = {525, 0.5f};                                             // quality of band 14
    steps[n++] = {189, 0.5f};                                             // volume
    steps[n++] = {352, 1.0f};
    steps[n++] = {353, 1.0f};
    return steps;
}

}  // namespace

// The steps add up to 14 + 1 + 12 + 1 + 1 + 2 = 31, so a new step needs a larger size here, in the
// builder and in the header.
const std::array<ParameterStep, 31> kFilterBankReset = makeFilterBankReset();

}  // namespace ostinar
