// Shared lookup tables: each entry against its definition, at both common rates (the tables do not
// depend on the rate, so a rate change must leave them intact).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/tables.h"
#include "support/engine_fixture.h"

namespace ostinar {
namespace {

struct TableCase {
    const char* name;
    const RangeTable SynthEngine::*table;
    double lo, hi;
    double (*f)(double);
};

double expBase(double base, double x) { return std::pow(base, x); }

const TableCase kTables[] = {
    {"sine", &SynthEngine::sineTable, 0.0, 2.0 * std::numbers::pi, [](double x) { return std::sin(x); }},
    {"512^x", &SynthEngine::exp512Table, -3.0, 3.0, [](double x) { return expBase(512.0, x); }},
    {"8^x", &SynthEngine::exp8Table, -3.0, 3.0, [](double x) { return expBase(8.0, x); }},
    {"64^x", &SynthEngine::exp64Table, -3.0, 3.0, [](double x) { return expBase(64.0, x); }},
    {"10^x", &SynthEngine::exp10Table, -3.0, 3.0, [](double x) { return expBase(10.0, x); }},
    {"16^x", &SynthEngine::exp16Table, -3.0, 3.0, [](double x) { return expBase(16.0, x); }},
    {"tan", &SynthEngine::tangentTable, 0.0, std::numbers::pi / 2.0, [](double x) { return std::tan(x); }},
};

class TablesAtRate : public ::testing::TestWithParam<float> {};

TEST_P(TablesAtRate, EveryTableEntryMatchesItsDefinition) {
    test::EngineFixture rig(GetParam());
    ASSERT_TRUE(rig.prepared());
    for (const auto& c : kTables) {
        const RangeTable& t = rig.engine().*(c.table);
        ASSERT_EQ(t.size, kTableSize) << c.name;
        ASSERT_NE(t.data, nullptr) << c.name;
        EXPECT_FLOAT_EQ(t.lo, static_cast<float>(c.lo)) << c.name;
        EXPECT_FLOAT_EQ(t.hi, static_cast<float>(c.hi)) << c.name;
        // Positions come from the float bounds the table carries, as its readers use them.
        const double lo = t.lo, hi = t.hi;
        for (int32_t i = 0; i < t.size; i += 97) {
            const double x = lo + (hi - lo) * i / t.size;
            const double want = c.f(x);
            EXPECT_NEAR(t.data[i], want, 1e-6 * std::max(1.0, std::fabs(want))) << c.name << " entry " << i;
        }
    }
}

TEST_P(TablesAtRate, SineTableCarriesAGuardEntryEqualToItsFirst) {
    test::EngineFixture rig(GetParam());
    const RangeTable& sine = rig->sineTable;
    EXPECT_EQ(sine.data[kTableSize], sine.data[0]);
    EXPECT_NEAR(sine.data[kTableSize / 4], 1.0, 1e-7);
}

TEST_P(TablesAtRate, SemitoneTableIsCentredOnUnity) {
    test::EngineFixture rig(GetParam());
    SynthEngine& e = rig.engine();
    ASSERT_EQ(e.semitoneTableSize, 1017);
    ASSERT_EQ(e.semitoneTableCentre, 508);
    EXPECT_EQ(e.semitoneTable[508], 1.0f);
    EXPECT_FLOAT_EQ(e.semitoneTable[520], 2.0f);
    EXPECT_FLOAT_EQ(e.semitoneTable[496], 0.5f);
    EXPECT_NEAR(e.semitoneTable[508 + 7] / e.semitoneTable[508], std::pow(2.0, 7.0 / 12.0), 1e-6);
    EXPECT_GT(e.semitoneTable[0], 0.0f);  // 2^(-508/12) is tiny but representable
}

TEST_P(TablesAtRate, StepTablesFollowTheirIntervals) {
    test::EngineFixture rig(GetParam());
    SynthEngine& e = rig.engine();
    EXPECT_FLOAT_EQ(e.semitoneSteps[12], 1.0f);
    EXPECT_FLOAT_EQ(e.semitoneSteps[0], 0.5f);
    EXPECT_FLOAT_EQ(e.semitoneSteps[24], 2.0f);
    EXPECT_FLOAT_EQ(e.intervalSteps[0], 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(e.intervalSteps[12], 1.0f);
    EXPECT_FLOAT_EQ(e.intervalSteps[11], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(e.intervalSteps[24], 64.0f);
    EXPECT_FLOAT_EQ(e.bendSteps[11], 2.0f);   // 12 semitones
    EXPECT_FLOAT_EQ(e.bendSteps[47], 16.0f);  // 48 semitones
    EXPECT_FLOAT_EQ(e.velocityTable[0], 1.0f / 127.0f);
    EXPECT_FLOAT_EQ(e.velocityTable[126], 1.0f);
}

INSTANTIATE_TEST_SUITE_P(CommonRates, TablesAtRate, ::testing::Values(44100.0f, 48000.0f));

TEST(RangeTableLookup, InterpolatesBetweenEntriesAndClampsOutsideTheRange) {
    float data[4] = {0.0f, 10.0f, 20.0f, 30.0f};
    RangeTable t{4, data, 0.0f, 4.0f};
    EXPECT_FLOAT_EQ(lookupLinear(t, 1.5f), 15.0f);
    EXPECT_FLOAT_EQ(lookupLinear(t, -5.0f), 0.0f);
    EXPECT_FLOAT_EQ(lookupLinear(t, 100.0f), 30.0f);
    EXPECT_FLOAT_EQ(lookupLinear(t, std::nanf("")), 0.0f);
    EXPECT_FLOAT_EQ(lookupLinear(RangeTable{}, 1.0f), 0.0f);
}

// A cycle table read where float wraps leave the phase: a tiny negative phase plus the size rounds
// to the size itself, which must read the cycle's start, not the entry past the guard. The entry
// after the guard is poisoned, so that a read of it shows in the result, and the storage ends
// there, so that the sanitizer build stops at anything further.
TEST(CycleTableRead, PhasesAtTheCycleEdgesReadInsideTheTable) {
    constexpr int32_t kSize = 8192;
    std::vector<float> storage(kSize + 2);
    for (int32_t i = 0; i < kSize; ++i)
        storage[size_t(i)] = float(std::sin(2.0 * std::numbers::pi * i / kSize));
    storage[kSize] = storage[0];
    storage[kSize + 1] = std::numeric_limits<float>::quiet_NaN();
    const RangeTable sine{kSize, storage.data(), 0.0f, float(2.0 * std::numbers::pi)};
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float size = float(kSize);
    ASSERT_EQ(-tiny + size, size);  // the rounding the reads must survive
    const float phases[] = {-tiny + size, -1e-4f + size,
                            size,         std::nextafter(size, 0.0f),
                            size + 0.5f,  2.0f * size + 3.25f,
                            -tiny,        -0.25f,
                            0.0f,         4096.5f};
    for (float phase : phases) {
        const float got = readCycle(sine, phase);
        ASSERT_TRUE(std::isfinite(got)) << phase;
        EXPECT_NEAR(got, std::sin(2.0 * std::numbers::pi * double(phase) / kSize), 1e-6) << phase;
    }
}

TEST(PowerBySquaring, MatchesPowForPositiveAndNegativeExponents) {
    const double s = std::pow(2.0, 1.0 / 12.0);
    for (int32_t n : {-508, -13, -1, 0, 1, 12, 47, 508})
        EXPECT_NEAR(powerBySquaring(s, n) / std::pow(s, n), 1.0, 1e-12) << n;
}

}  // namespace
}  // namespace ostinar
