// Resources reply reader: any bytes are read as JSON or refused, a tree read
// is never nested deeper than the reader's cap (a deeper reply would run the
// reader out of stack), and a reply counts as valid only when it lists
// exactly "total" resources, at least one, as an array; its first resource
// is then the array's first element.

#include "tests/fuzz/fuzz_check.h"
#include "updater/json_values.h"
#include "updater/resources.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
using ostinar::fuzz::check;

namespace {

int depthOf(const boost::property_tree::ptree& tree) {
    int deepest = 0;
    for (const auto& child : tree) deepest = std::max(deepest, depthOf(child.second));
    return tree.empty() ? 0 : deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    boost::property_tree::ptree tree;
    if (!Corvane::ReadJsonReply(text, tree)) return 0;
    check(depthOf(tree) <= Corvane::UpdateManager::kMaxJsonDepth);
    const Corvane::ParseResourcesReply reply(tree);
    const auto total = tree.get_optional<std::int32_t>("total");
    const auto resources = tree.get_child_optional("resources");
    bool isArray = resources.has_value();
    if (resources)
        for (const auto& child : *resources) isArray = isArray && child.first.empty();
    const bool expected = total && isArray && !resources->empty() && std::size_t(*total) == resources->size();
    check(reply.IsValid() == expected);
    if (reply.IsValid())
        check(reply.First() == resources->front().second);
    else
        check(reply.First().empty() && reply.First().data().empty());
    return 0;
}
