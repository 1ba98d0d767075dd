/*
 * Sets single parameters in an otherwise zeroed record, converts it with chorusSettings or
 * phaserSettings and checks the resulting stages, decibels and rates. The last test reads the
 * filter bank's reset table directly, where the order of the steps matters as well as their
 * values.
 */
#include "plugin/params/fx_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "plugin/params/curves.h"
#include "plugin/params/program_record.h"

namespace ostinar {
namespace {

// Zeroing every byte makes parameters a test leaves unset read the same on each run.
ProgramRecord zeroRecord() {
    ProgramRecord record;
    std::memset(&record, 0, sizeof(record));
    return record;
}

TEST(FxSettings, ChorusTypeSplitsInThirdsAndLevelsComeFromTheirOwnIds) {
    const struct {
        float type;
        // Values on either side of each third pin the switch points: 0.33 still gives 0, 0.34
        // gives 1.
        int stages;
    } types[] = {{0.0f, 0}, {0.33f, 0}, {0.34f, 1}, {0.66f, 1}, {0.67f, 2}, {1.0f, 2}};
    for (const auto& t : types) {
        ProgramRecord record = zeroRecord();
        record.setValue(348, t.type);
        EXPECT_EQ(chorusSettings(record).stages, t.stages) << t.type;
    }
    ProgramRecord record = zeroRecord();
    record.setValue(kChorusWet, 0.9f);
    record.setValue(kChorusDry, 0.5f);
    record.setValue(281, 0.3f);
    record.setValue(284, 1.0f);
    const ChorusParameterValues s = chorusSettings(record);
    // Both levels fit 48 x value - 36 dB: 0.9 gives 7.2 and 0.5 gives -12.
    EXPECT_NEAR(s.wetDb, 7.2f, 1e-4f);
    EXPECT_NEAR(s.dryDb, -12.0f, 1e-4f);
    EXPECT_EQ(s.depth, 0.3f);
    EXPECT_NEAR(s.spreadRateHz, 1.5f, 1e-5f);
}

TEST(FxSettings, PhaserSharesTheChorusDryLevel) {
    ProgramRecord record = zeroRecord();
    record.setValue(kChorusDry, 1.0f);
    record.setValue(349, 0.49f);
    record.setValue(288, 0.3f);
    record.setValue(289, 0.4f);
    PhaserParameterValues s = phaserSettings(record);
    EXPECT_EQ(s.stages, 6);
    EXPECT_NEAR(s.dryDb, 12.0f, 1e-4f);
    EXPECT_NEAR(s.centreHz, 1000.0f, 0.01f);
    EXPECT_EQ(s.resonance, 0.4f);
    // The upper half includes its boundary: 0.49 gave 6 stages, 0.5 gives 12.
    record.setValue(349, 0.5f);
    EXPECT_EQ(phaserSettings(record).stages, 12);
}

TEST(FxSettings, FilterBankResetCentresEveryBandThenSwitchesBothBusesOn) {
    std::set<ParameterId> ids;
    for (const ParameterStep& step : kFilterBankReset) ids.insert(step.id);
    // The set drops duplicates, so a repeated id in a 31-step table would fail here.
    EXPECT_EQ(ids.size(), 31u);
    EXPECT_EQ(kFilterBankReset.front().id, 163);
    EXPECT_EQ(kFilterBankReset[14].id, 524);
    EXPECT_EQ(kFilterBankReset[27].id, 525);
    EXPECT_EQ(kFilterBankReset[28].id, 189);
    for (int i = 0; i < 29; ++i) EXPECT_EQ(kFilterBankReset[i].value, 0.5f) << i;
    EXPECT_EQ(kFilterBankReset[29].id, 352);
    EXPECT_EQ(kFilterBankReset[30].id, 353);
    EXPECT_EQ(kFilterBankReset[29].value, 1.0f);
    EXPECT_EQ(kFilterBankReset[30].value, 1.0f);
}

}  // namespace
}  // namespace ostinar
