#pragma once
// The AAX side keeps a hosted VST 3 module's state as one chunk: the component's state and the
// controller's, each after its 32-bit length. The chunk comes from a session file, so both
// lengths are checked against the chunk before either part is handed to the module.

#include <cstdint>
#include <cstring>
#include <optional>

namespace ostinar {

constexpr std::uint32_t kStateSizeFieldBytes = 4;

struct Vst3StateParts {
    const std::uint8_t* component = nullptr;
    std::uint32_t componentSize = 0;
    const std::uint8_t* controller = nullptr;
    std::uint32_t controllerSize = 0;
};

// The two parts of a chunk, or nothing when a length reaches past its end.
inline std::optional<Vst3StateParts> splitVst3State(const void* data, std::uint32_t size) {
    if (data == nullptr || size < 2 * kStateSizeFieldBytes) return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    Vst3StateParts parts;
    std::memcpy(&parts.componentSize, bytes, kStateSizeFieldBytes);
    if (parts.componentSize > size - 2 * kStateSizeFieldBytes) return std::nullopt;
    parts.component = bytes + kStateSizeFieldBytes;
    std::memcpy(&parts.controllerSize, parts.component + parts.componentSize, kStateSizeFieldBytes);
    if (parts.controllerSize > size - 2 * kStateSizeFieldBytes - parts.componentSize) return std::nullopt;
    parts.controller = parts.component + parts.componentSize + kStateSizeFieldBytes;
    return parts;
}

}  // namespace ostinar
