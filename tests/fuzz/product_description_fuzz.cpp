// Product description reader: any resource object the server sends is
// either taken, with every field as the resource holds it, or refused; the
// release notes land inside "temp" whatever the SKU, and any platform window
// answers without failing.

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_folder.h"
#include "updater/product_description.h"
#include "updater/resources.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

using ostinar::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        std::cout.setstate(std::ios::failbit);  // refused keys are printed
        const std::filesystem::path folder = ostinar::fuzz::privateFolder();
        std::filesystem::current_path(folder);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    boost::property_tree::ptree resource;
    if (!Corvane::ReadJsonReply(text, resource)) return 0;
    const std::string sku = resource.get("product_sku", "");
    Corvane::UpdateManager::ProductDescription description;
    if (!Corvane::UpdateManager::ProductDescriptionFactory().Create(sku, "soft", "1.0", resource,
                                                                    description))
        return 0;
    check(description.sku == sku && description.name == resource.get<std::string>("name"));
    check(description.version == resource.get<std::string>("version"));
    check(!description.productPage.empty() || resource.get("resources_site_link", "x").empty());
    if (!description.releaseNotesUrl.empty()) {
        const std::filesystem::path file = description.releaseNotesUrl.substr(std::string("file://").size());
        check(file.parent_path() == "temp" &&
              file.filename() == Corvane::UpdateManager::ReleaseNotesFileName(sku));
        check(std::filesystem::exists(file));
    }
    description.IsOSSupported();
    return 0;
}
