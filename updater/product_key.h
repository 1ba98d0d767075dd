#pragma once

// The key of a product the updater knows: its SKU and the resource type
// asked of the server ("soft" for every product of the updater). Keys order
// by SKU, then by type, each compared byte by byte.

#include <compare>
#include <string>

namespace Corvane::UpdateManager {

struct ProductKey {
    std::string sku;
    std::string type;

    auto operator<=>(const ProductKey&) const = default;
};

}  // namespace Corvane::UpdateManager
