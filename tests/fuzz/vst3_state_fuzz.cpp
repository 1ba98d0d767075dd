// A hosted VST 3 module's state chunk: whatever the bytes, the split either refuses them or gives
// two parts that lie inside the chunk, one after the other behind their lengths, and a chunk built
// again from those parts splits into the same parts.

#include <cstdint>
#include <cstring>
#include <vector>

#include "plugshell/vst3/state_parts.h"
#include "tests/fuzz/fuzz_check.h"

using ostinar::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > UINT32_MAX) return 0;
    const auto parts = ostinar::splitVst3State(data, std::uint32_t(size));
    if (!parts) return 0;
    const std::uint8_t* end = data + size;
    check(parts->component == data + ostinar::kStateSizeFieldBytes);
    check(parts->component + parts->componentSize + ostinar::kStateSizeFieldBytes == parts->controller);
    check(parts->controller + parts->controllerSize <= end);

    std::vector<std::uint8_t> again(2 * ostinar::kStateSizeFieldBytes + parts->componentSize +
                                    parts->controllerSize);
    std::memcpy(again.data(), &parts->componentSize, ostinar::kStateSizeFieldBytes);
    std::memcpy(again.data() + ostinar::kStateSizeFieldBytes, parts->component, parts->componentSize);
    std::uint8_t* controllerAt = again.data() + ostinar::kStateSizeFieldBytes + parts->componentSize;
    std::memcpy(controllerAt, &parts->controllerSize, ostinar::kStateSizeFieldBytes);
    std::memcpy(controllerAt + ostinar::kStateSizeFieldBytes, parts->controller, parts->controllerSize);
    const auto reparsed = ostinar::splitVst3State(again.data(), std::uint32_t(again.size()));
    check(reparsed && reparsed->componentSize == parts->componentSize &&
          reparsed->controllerSize == parts->controllerSize);
    check(std::memcmp(reparsed->component, parts->component, parts->componentSize) == 0);
    check(std::memcmp(reparsed->controller, parts->controller, parts->controllerSize) == 0);
    return 0;
}
