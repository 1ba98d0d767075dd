// Banks renamed by another process. A bank's name is all that tells banks
// apart in the library, so when another process renames one, the tree read
// again holds a bank of a new name and lacks the old one. The instances that
// had it selected follow it to its new name rather than lose it: a bank that
// vanished is taken to live on as the bank that appeared with the same kind
// (user or factory) and exactly its sub-banks and presets by name, when that
// pairing is one to one. A bank deleted and another one made with the very
// same contents in between reads as a rename too; anything less alike does not.

#include "presets/preset_store.h"

#include <algorithm>

namespace ostinar {

namespace {

bool sameContents(const Bank& a, const Bank& b) {
    if (a.isUser() != b.isUser() || a.subBankCount() != b.subBankCount()) return false;
    for (int s = 0; s < a.subBankCount(); ++s) {
        const std::shared_ptr<SubBank> x = a.subBankAt(s);
        const std::shared_ptr<SubBank> y = b.subBankAt(s);
        if (x->name() != y->name() || x->presetCount() != y->presetCount()) return false;
        for (int p = 0; p < x->presetCount(); ++p)
            if (x->presetAt(p)->name() != y->presetAt(p)->name()) return false;
    }
    return true;
}

bool listsName(const std::vector<std::shared_ptr<Bank>>& banks, const std::string& name) {
    return std::any_of(banks.begin(), banks.end(), [&](const auto& bank) { return bank->name() == name; });
}

// The banks of `from` whose names `other` lacks.
std::vector<std::shared_ptr<Bank>> onlyIn(const std::vector<std::shared_ptr<Bank>>& from,
                                          const std::vector<std::shared_ptr<Bank>>& other) {
    std::vector<std::shared_ptr<Bank>> only;
    for (const auto& bank : from)
        if (!listsName(other, bank->name())) only.push_back(bank);
    return only;
}

}  // namespace

void PresetStore::noteRenamedBanks() {
    renamedBanks_.clear();
    const std::vector<std::shared_ptr<Bank>> vanished = onlyIn(staleBanks_, banks_);
    const std::vector<std::shared_ptr<Bank>> appeared = onlyIn(banks_, staleBanks_);
    auto alike = [](const std::vector<std::shared_ptr<Bank>>& banks, const Bank& like) {
        return std::count_if(banks.begin(), banks.end(),
                             [&](const auto& bank) { return sameContents(*bank, like); });
    };
    for (const auto& old : vanished) {
        const auto match = std::find_if(appeared.begin(), appeared.end(),
                                        [&](const auto& bank) { return sameContents(*bank, *old); });
        if (match == appeared.end() || alike(appeared, *old) != 1 || alike(vanished, **match) != 1) continue;
        renamedBanks_.emplace_back(old->name(), (*match)->name());
    }
}

std::string PresetStore::renamedBankName(const std::string& oldName) const {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    for (const auto& [from, to] : renamedBanks_)
        if (from == oldName) return to;
    return {};
}

}  // namespace ostinar
