// A tree cache as a process finds it after a clean release: whatever the
// bytes, the store's tree is either one the cache lists whole (every level
// holding entries) or the tree of the folders, and the cache written at the
// release lists the folders again.

#include "fuzz_check.h"
#include "library_fuzz_folder.h"
#include "presets/preset_store.h"

#include <string>

namespace {

using ostinar::fuzz::check;

bool isFolderTree(const ostinar::PresetStore& store) {
    return store.bankCount() == 1 && store.bankName(0) == "Keys" && store.subBankCount(0) == 1 &&
           store.subBankName(0, 0) == "Main" && store.presetCount(0, 0) == 2 &&
           store.presetName(0, 0, 0) == "A" && store.presetName(0, 0, 1) == "B";
}

bool isWholeTree(const ostinar::PresetStore& store) {
    if (store.bankCount() < 1) return false;
    for (int b = 0; b < store.bankCount(); ++b) {
        if (store.subBankCount(b) < 1) return false;
        for (int s = 0; s < store.subBankCount(b); ++s)
            if (store.presetCount(b, s) < 1) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ostinar::fuzz::resetLibrary();
    ostinar::fuzz::putBytes("kvbt.dat", std::string_view(reinterpret_cast<const char*>(data), size));
    ostinar::fuzz::putBytes("session.dat", "");
    static const ostinar::PresetStoreSettings settings{"Ostinar", "ZORM"};
    {
        ostinar::PresetStore store(settings);
        check(isFolderTree(store) || isWholeTree(store));
        // The merged bank lists every preset of the tree once.
        int listed = 0, merged = 0;
        for (int b = 0; b < store.bankCount(); ++b)
            for (int s = 0; s < store.subBankCount(b); ++s) listed += store.presetCount(b, s);
        for (int s = 0; s < store.subBankCount(store.bankCount()); ++s)
            merged += store.presetCount(store.bankCount(), s);
        check(listed == merged);
    }
    ostinar::PresetStore again(settings);
    check(isFolderTree(again));
    return 0;
}
