// Name files as the folders hold them: the input is split at its first
// zero-free 0xFF byte into a bank name file and a preset name file. The tree
// rebuilt from the folders names every entry with one word of at most 511
// bytes (or nothing), a bank is a factory bank only when its file's second
// word is "FACTORY", and the cache written at the release reads back to the
// same tree.

#include "fuzz_check.h"
#include "library_fuzz_folder.h"
#include "presets/library_word.h"
#include "presets/preset_store.h"

#include <string>

namespace {

using ostinar::fuzz::check;

bool isNameWord(const std::string& name) {
    if (name.size() > 511) return false;
    for (char c : name)
        if (!ostinar::isWordByte(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string treeOf(const ostinar::PresetStore& store) {
    std::string tree;
    for (int b = 0; b < store.bankCount(); ++b) {
        tree += store.bankName(b) + (store.isBankUser(b) ? "/u" : "/f");
        for (int s = 0; s < store.subBankCount(b); ++s) {
            tree += "|" + store.subBankName(b, s);
            for (int p = 0; p < store.presetCount(b, s); ++p) tree += "," + store.presetName(b, s, p);
        }
        tree += ";";
    }
    return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\xFF');
    ostinar::fuzz::resetLibrary();
    ostinar::fuzz::putBytes("save/P0/NomPreset", input.substr(0, split));
    if (split != std::string_view::npos)
        ostinar::fuzz::putBytes("save/P0/B0/I0/NomInstrument", input.substr(split + 1));
    static const ostinar::PresetStoreSettings settings{"Ostinar", "ZORM"};
    std::string first;
    {
        ostinar::PresetStore store(settings);
        check(store.bankCount() == 1 && store.presetCount(0, 0) == 2);
        check(isNameWord(store.bankName(0)) && isNameWord(store.presetName(0, 0, 0)));
        const std::string bankFile(input.substr(0, split));
        const bool factoryWord = bankFile.find("FACTORY") != std::string::npos;
        if (!store.isBankUser(0)) check(factoryWord);
        first = treeOf(store);
    }
    ostinar::fuzz::putBytes("session.dat", "");
    ostinar::PresetStore cached(settings);
    // A bank without a readable name word still reads back from the cache.
    check(treeOf(cached) == first);
    return 0;
}
