#pragma once

// The ordered list of a bank's sub-banks or of a sub-bank's presets. Entries
// are shared: a preset taken out of its sub-bank stays valid for whoever
// still holds it (the merged "All" bank lists the same presets as the real
// sub-banks). An entry's index is the number of its folder; the operations
// that touch folders keep every index naming its entry's folder, also when
// the disk refuses a change.

#include "presets/numbered_folders.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace ostinar {

template <typename Entry>
class NumberedEntryList {
public:
    int count() const { return int(entries_.size()); }
    // Null for a position outside the list.
    std::shared_ptr<Entry> at(int i) const {
        return i >= 0 && std::size_t(i) < entries_.size() ? entries_[std::size_t(i)] : nullptr;
    }
    // The first position with exactly this name, or -1.
    int indexOfName(std::string_view name) const {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i]->name() == name) return int(i);
        return -1;
    }
    void append(std::shared_ptr<Entry> entry) { entries_.push_back(std::move(entry)); }
    void removeAt(int i) { entries_.erase(entries_.begin() + i); }
    void clear() { entries_.clear(); }

    // Orders the entries by name as unsigned bytes (upper case before lower
    // case, a name before the longer names it begins), then renames folders
    // so that numbers follow positions. On a failed rename the list is read
    // back from the disk (see reread) and the failure returned.
    template <typename MakeEntry>
    int sortAndRenumber(const NumberedFolders& level, MakeEntry makeEntry) {
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const auto& a, const auto& b) { return a->name() < b->name(); });
        std::vector<int> numbers;
        for (const auto& entry : entries_) numbers.push_back(entry->index());
        const int result = renumberFolders(level, numbers);
        if (result != 0) {
            reread(level, makeEntry);
            return result;
        }
        for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i]->setIndex(numbers[i]);
        return 0;
    }

    // The list as the disk holds it: one entry per numbered folder with a
    // readable name file, by folder number. An entry whose index names such a
    // folder is kept (with the name file's name); makeEntry(number, name)
    // makes the others.
    template <typename MakeEntry>
    void reread(const NumberedFolders& level, MakeEntry makeEntry) {
        std::vector<std::shared_ptr<Entry>> reread;
        for (const FolderEntry& found : readNumberedFolders(level)) {
            auto kept = std::find_if(entries_.begin(), entries_.end(),
                                     [&](const auto& entry) { return entry->index() == found.number; });
            std::shared_ptr<Entry> entry = kept != entries_.end() ? *kept : makeEntry(found.number);
            entry->setName(found.name.c_str());
            entry->setIndex(found.number);
            reread.push_back(std::move(entry));
        }
        entries_ = std::move(reread);
    }

private:
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace ostinar
