// Golden renders: every patch, rate and host block size of the table renders
// exactly the samples whose checksum is committed. Any change to the sound,
// however small, fails here; one meant to change it regenerates the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>

#include "plugin_test_support.h"
#include "tools/golden-renders/golden_renders.h"

namespace ostinar::golden {
void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.name(); }
}  // namespace ostinar::golden

namespace ostinar {
namespace {

constexpr const char* kRegenerate =
    "cmake --build build --target golden-renders && build/tools/golden-renders/golden-renders";

const std::map<std::string, std::uint64_t>& committedChecksums() {
    static const auto sums = golden::readChecksums(OSTINAR_GOLDEN_CHECKSUMS);
    return sums;
}

class GoldenRender : public test::PrivateDataFolder,
                     public ::testing::WithParamInterface<golden::RenderCase> {
protected:
    void SetUp() override {
        test::PrivateDataFolder::SetUp();
        std::string error;
        ASSERT_TRUE(golden::installFactoryLibrary(root, error)) << error;
    }
};

TEST_P(GoldenRender, OutputMatchesTheCommittedChecksum) {
    const golden::RenderCase& c = GetParam();
    const auto committed = committedChecksums().find(c.name());
    ASSERT_NE(committed, committedChecksums().end())
        << c.name() << " has no committed checksum in " << OSTINAR_GOLDEN_CHECKSUMS
        << "; regenerate: " << kRegenerate;
    float peak = 0.0f;
    const std::uint64_t sum = golden::renderChecksum(OSTINAR_SO, c, peak);
    EXPECT_GT(peak, 0.01f) << "the phrase is silent";
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(sum));
    EXPECT_EQ(sum, committed->second)
        << c.name() << " renders " << hex
        << ", not the committed checksum. If the sound is meant to change, regenerate: " << kRegenerate;
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenRender, ::testing::ValuesIn(golden::renderCases()),
                         [](const auto& info) { return info.param.name(); });

}  // namespace
}  // namespace ostinar
