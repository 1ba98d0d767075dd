// The delay-time texts show the times the stereo delay is given.

#include <gtest/gtest.h>

#include <string>

#include "plugin/params/display_text.h"

#include "apply_fixture.h"

namespace ostinar::testing {
namespace {

TEST_F(ApplyTest, DisplayedDelayTimeIsTheTimeTheDelayGets) {
    record.setValue(384, 1.0f);  // free running, not tempo
    struct Case {
        ParameterId id;
        float value;
        const char* text;
    };
    // Long-time curve: 100 ms at 0.1, 500 ms at 0.5, 2,000 ms at 0.8, 5,000 ms at 1.
    const Case cases[] = {{273, 0.5f, "500.00 ms"}, {274, 0.8f, "2000.00 ms"}, {273, 1.0f, "5000.00 ms"}};
    for (const Case& c : cases) {
        engine.clear();
        applier.setParameter(c.id, c.value);
        const auto cmds = commands();
        ASSERT_EQ(cmds.size(), 2u);
        const float applied = c.id == 273 ? cmds[0].message.delayTime1 : cmds[0].message.delayTime2;
        char text[kDisplayTextCapacity];
        formatParameterDisplayText(c.id, record, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.id << " " << c.value;
        EXPECT_NEAR(std::stof(text), applied, 0.01f);
    }
}

}  // namespace
}  // namespace ostinar::testing
