// Vendor-specific requests: the private 'CorX' answers, texts bounded to the
// caller's 32 bytes, and pointers, ids and codes from outside checked.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/four_char_code.h"
#include "preset_fixture.h"

namespace ostinar {
namespace {

// Each test sends requests to a live instance through corx(), where the float picks the request
// and the integer carries its operand, then checks the answer and the bytes left in the buffer.
// SetUp writes a library of two presets before it creates the instance, and fills all 48 bytes
// with 0x5A so that written bytes stand out. Nothing restores that pattern between calls unless a
// test does so itself.
class VendorRequests : public test::FixturePresets {
protected:
    void SetUp() override {
        FixturePresets::SetUp();
        writeLibrary({{"Bank", {{"Sub", {std::string(200, 'N'), "Short"}}}}});
        plugin = create();
        ASSERT_TRUE(plugin);
        buffer.fill(static_cast<char>(0x5A));
    }
    void TearDown() override {
        // The instance goes first, while the fixture it was created on is still set up; as a
        // member it would otherwise outlive the base class's TearDown.
        plugin.reset();
        FixturePresets::TearDown();
    }
    VstIntPtr corx(VstIntPtr value, void* ptr, float code) {
        return plugin->vendorSpecific(static_cast<VstInt32>(fourCharCode("CorX")), value, ptr, code);
    }
    // The caller's 32 bytes and a guard zone behind them.
    bool guardIntact() const {
        for (std::size_t i = 32; i < buffer.size(); ++i)
            if (buffer[i] != 0x5A) return false;
        return true;
    }
    bool untouched() const {
        for (char c : buffer)
            if (c != 0x5A) return false;
        return true;
    }
    Instance plugin;
    std::array<char, 48> buffer{};
};

TEST_F(VendorRequests, LongNameFillsTheWhole32ByteBufferAndNoMore) {
    EXPECT_EQ(corx(0, buffer.data(), 25.0f), 1);
    EXPECT_STREQ(buffer.data(), "AttackTime Vca1");
    // The name has 15 characters, so bytes 15 to 31 must be zero. They held 0x5A before the call,
    // so a terminator alone is not enough.
    for (std::size_t i = std::strlen(buffer.data()); i < 32; ++i) EXPECT_EQ(buffer[i], 0) << i;
    EXPECT_TRUE(guardIntact());
}

TEST_F(VendorRequests, LongNameRequestWithNoBufferWritesNothing) {
    EXPECT_EQ(corx(0, nullptr, 25.0f), 0);
    EXPECT_EQ(corx(5000, nullptr, 25.0f), 0);
}

TEST_F(VendorRequests, IdsWithoutALongNameGiveTheEmptyNameZeroFilled) {
    // 1 << 40 has only zeros in its low 32 bits: narrowed to 32 bits it would become id 0, which
    // does have a long name.
    for (VstIntPtr id : {VstIntPtr{5000}, VstIntPtr{-1}, VstIntPtr{1029}, VstIntPtr{INT_MAX},
                         VstIntPtr{INT_MIN}, VstIntPtr{1} << 40}) {
        // Without the refill, the zeros left by the previous id would let a call that writes
        // nothing pass.
        buffer.fill(static_cast<char>(0x5A));
        EXPECT_EQ(corx(id, buffer.data(), 25.0f), 1) << id;
        for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(buffer[i], 0) << id << " byte " << i;
        EXPECT_TRUE(guardIntact()) << id;
    }
}

TEST_F(VendorRequests, PresetNamesAreCutTo31BytesAndCodesOfNoPresetGiveAnEmptyName) {
    EXPECT_EQ(corx(1001001, buffer.data(), 14.0f), 0);
    // Of the 200 characters 31 remain, with the terminator in byte 31, the last one the caller
    // owns.
    EXPECT_EQ(std::string(buffer.data()), std::string(31, 'N'));
    EXPECT_TRUE(guardIntact());
    EXPECT_EQ(corx(1001002, buffer.data(), 14.0f), 0);
    EXPECT_STREQ(buffer.data(), "Short");
    // "Short" is still in the buffer, so the empty name has to be written over it.
    EXPECT_EQ(corx(VstIntPtr{1} << 40, buffer.data(), 14.0f), 0);
    EXPECT_STREQ(buffer.data(), "");
    EXPECT_EQ(corx(1001001, nullptr, 14.0f), 0);
}

TEST_F(VendorRequests, FixedAnswersAndUnknownRequests) {
    EXPECT_EQ(corx(0, nullptr, 0.0f), 12);
    EXPECT_EQ(corx(0, nullptr, -1.0f), corx(5, nullptr, -1.0f));
    EXPECT_NE(corx(0, nullptr, -1.0f), 0);
    // The fraction of the code is dropped: 12.9 asks the same as 12, the code of the following
    // preset.
    EXPECT_EQ(corx(1001001, nullptr, 12.9f), 1001002);
    EXPECT_EQ(corx(1001002, nullptr, 12.0f), -1);  // the last preset of the last bank
    EXPECT_EQ(corx(VstIntPtr{1} << 40, nullptr, 12.0f), -1);
    float f = 42.7f;
    // The integer is wider than the float, so it starts at zero to keep the bytes that memcpy does
    // not fill defined.
    VstIntPtr bits = 0;
    std::memcpy(&bits, &f, sizeof f);
    EXPECT_EQ(corx(bits, nullptr, 11.0f), 42);
    EXPECT_EQ(corx(bits, nullptr, 10.0f), 0);  // the float 0.0's pattern
    EXPECT_EQ(corx(bits, nullptr, 15.0f), 0);
    // Converting 1e30 or NaN straight to an integer is undefined in C++, so such codes must be
    // sorted out before a request is chosen.
    for (float code : {7.0f, 99.0f, 1e30f, -1e30f, std::nanf("")}) {
        const VstIntPtr answer = corx(0, buffer.data(), code);
        if (std::isnan(code)) {
            EXPECT_EQ(answer, 12);  // no number reads as code 0
        } else {
            EXPECT_EQ(answer, 0) << code;
        }
        EXPECT_TRUE(untouched()) << code;
    }
    EXPECT_EQ(plugin->vendorSpecific(static_cast<VstInt32>(fourCharCode("stCA")),
                                     static_cast<VstIntPtr>(fourCharCode("Whee")), nullptr, 1.0f),
              0);
    // The same code and a buffer answer 1 under 'CorX'; here the first argument alone decides.
    EXPECT_EQ(plugin->vendorSpecific(12345, 0, buffer.data(), 25.0f), 0);
    EXPECT_TRUE(plugin->setViewPosition(17, -4));
    int x = 0, y = 0;
    plugin->getEditorPosition(&x, &y);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, -4);
}

}  // namespace
}  // namespace ostinar
