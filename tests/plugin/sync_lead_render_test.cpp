// The sync lead's notes where its master's cycle outlasts the sync edge's countdown, played as the
// factory sound tests play them (a fresh instance, a tenth of a second of silence, then the key held
// for a tenth of a second in blocks of 512), against the left side's samples committed in
// tests/plugin/fixture/sync_lead/ (raw 32-bit floats in the machine's order). They were rendered by
// the build from before the sync countdown was changed for masters whose cycle is shorter than it:
// hard sync must keep the timing it always had wherever it never ran away. The highest keys, where
// the change applies, are held to the level of the patch without its sync cable by the factory
// sound tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "factory_rig.h"
#include "plugin_test_support.h"

namespace ostinar::test {
namespace {

class SyncLeadRender : public PrivateDataFolder {};

std::vector<float> committedRender(int note) {
    const std::string path = std::string(OSTINAR_SOURCE_DIR) + "/tests/plugin/fixture/sync_lead/note" +
                             std::to_string(note) + ".f32";
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::vector<float> samples;
    float x;
    while (in.read(reinterpret_cast<char*>(&x), sizeof x)) samples.push_back(x);
    return samples;
}

std::vector<float> renderNote(int note) {
    Instrument synth;
    ProgramRecord record{};
    std::string error;
    const factory::PresetDesign* design = factoryDesign("Sync_Lead");
    EXPECT_NE(design, nullptr);
    if (design) {
        EXPECT_TRUE(factory::buildPresetRecord(*design, record, error)) << error;
    }
    synth.setState(record);
    synth.render(0.1);
    const std::size_t from = synth.left.size();
    synth.noteOn(note);
    synth.render(0.1);
    return {synth.left.begin() + std::ptrdiff_t(from), synth.left.end()};
}

TEST_F(SyncLeadRender, NotesBelowTheTopRenderSampleForSampleAsCommitted) {
    for (int note : {36, 48, 60, 84, 96}) {
        SCOPED_TRACE(testing::Message() << "note " << note);
        const std::vector<float> committed = committedRender(note), now = renderNote(note);
        ASSERT_EQ(now.size(), committed.size());
        double peak = 0.0, worst = 0.0;
        std::size_t first = now.size();
        for (std::size_t i = 0; i < now.size(); ++i) {
            peak = std::max(peak, double(std::fabs(committed[i])));
            const double d = std::fabs(double(now[i]) - double(committed[i]));
            if (d > 1e-6 && first == now.size()) first = i;
            worst = std::max(worst, d);
        }
        EXPECT_GT(peak, 0.05) << "the committed note is silent";
        EXPECT_LE(worst, 1e-6) << "first difference at sample " << first;
    }
}

}  // namespace
}  // namespace ostinar::test
