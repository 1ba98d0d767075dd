#include "plugin/params/host_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/params/program_record.h"

namespace ostinar {
namespace {

// A host buffer with guard bytes behind the capacity the writer was given.
struct GuardedBuffer {
    explicit GuardedBuffer(size_t capacity) : capacity(capacity) { std::memset(bytes, '#', sizeof(bytes)); }
    bool guardIntact() const {
        for (size_t i = capacity; i < sizeof(bytes); ++i)
            if (bytes[i] != '#') return false;
        return true;
    }
    std::string text() const { return bytes; }
    size_t capacity;
    char bytes[64];
};

TEST(HostText, NamesAreShortNamesOrParamWithTheId) {
    const struct {
        ParameterId id;
        size_t capacity;
        const char* text;
    } cases[] = {
        {0, 32, "AtTiVca1"},
        {311, 32, "BodShiftDepth"},
        {343, 32, "GenTun"},
        {344, 32, "param 344"},
        {-1, 32, "param -1"},
        {5000, 32, "param 5000"},
        {0, kHostNameCapacity, "AtTiVca1"},
        {311, kHostNameCapacity, "BodShiftDepth"},
        {343, kHostNameCapacity, "GenTun"},
        {344, kHostNameCapacity, "param 344"},
        {-2147483647 - 1, kHostNameCapacity, "param -2147483648"},
        {311, 8, "BodShif"},  // a smaller buffer is never overrun: 7 characters and the terminator
    };
    for (const auto& c : cases) {
        GuardedBuffer buffer(c.capacity);
        const size_t n = writeHostParameterName(c.id, buffer.bytes, c.capacity);
        EXPECT_EQ(buffer.text(), c.text) << c.id;
        EXPECT_EQ(n, std::strlen(c.text));
        EXPECT_TRUE(buffer.guardIntact()) << c.id;
    }
}

TEST(HostText, LabelIsASpaceAndAPercentSign) {
    GuardedBuffer buffer(kHostLabelCapacity);
    writeHostParameterLabel(buffer.bytes, kHostLabelCapacity);
    EXPECT_EQ(buffer.text(), " %");
    EXPECT_TRUE(buffer.guardIntact());
}

TEST(HostText, DisplayPrintsTheStoredValueWithFourDecimalsWithinTheBuffer) {
    ProgramRecord record;
    std::memset(&record, 0, sizeof(record));
    record.setValue(5, 0.25f);
    record.setValue(573, 158.0f);
    record.setValue(574, -1.0f);
    record.setValue(575, 1e30f);
    const struct {
        ParameterId id;
        const char* text;
    } cases[] = {{5, "0.2500"},   {573, "158.0000"}, {574, "-1.0000"},
                 {814, "0.0000"}, {-1, "0.0000"},    {575, "100000001504746621987668"}};
    for (const auto& c : cases) {
        GuardedBuffer buffer(kHostDisplayCapacity);
        writeHostParameterDisplay(c.id, record, buffer.bytes, kHostDisplayCapacity);
        EXPECT_EQ(buffer.text(), std::string(c.text).substr(0, kHostDisplayCapacity - 1)) << c.id;
        EXPECT_TRUE(buffer.guardIntact()) << c.id;
    }
}

TEST(HostText, ZeroCapacityWritesNothing) {
    char byte = '#';
    ProgramRecord record{};
    EXPECT_EQ(writeHostParameterName(0, &byte, 0), 0u);
    EXPECT_EQ(writeHostParameterLabel(&byte, 0), 0u);
    EXPECT_EQ(writeHostParameterDisplay(0, record, &byte, 0), 0u);
    EXPECT_EQ(byte, '#');
}

}  // namespace
}  // namespace ostinar
