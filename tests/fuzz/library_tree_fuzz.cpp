// A library root "save" laid out from the input's bytes (folders, name
// files, stray files, links to a folder and a file outside the library), as
// the store discovers it and the repair pass brings it into shape. Discovery
// names every entry with one word; after the repair the root holds only its
// own files and the banks P0..Pn-1, each bank only its name file and B0..,
// each sub-bank only its name file and I0.., each preset its two files and
// "Patch" files, and a link in an entry's place stays as it is; the next
// discovery finds exactly that tree; nothing outside "save" changes. Names the file layer cannot address stay
// where they are. Before any of that, the first load puts right what a dead process left: its hidden work is
// gone, a live process's stays, and every bank folder that was an entry (numbered, or at its bare number with
// its name file) is discovered, whatever gaps lay between them.

#include "fuzz_check.h"
#include "library_fuzz_folder.h"
#include "presets/library_paths.h"
#include "presets/library_word.h"
#include "presets/preset_store.h"
#include "presets/safe_path.h"
#include "presets/temporary_names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ostinar::fuzz::check;

// Names the layout picks from: what each level keeps, near misses and strangers; the first
// kFolderNames are names of folders.
constexpr const char* kNames[] = {
    "P0",
    "P1",
    "P2",
    "P-1",
    "P01",
    "P",
    "Pa",
    "B0",
    "B1",
    "B2",
    "B-1",
    "B",
    "I0",
    "I1",
    "I2",
    "I01",
    "I",
    "0",
    "1",
    "2",
    "NomPreset",
    "NomBanque",
    "NomInstrument",
    "Parametres",
    "Patch1",
    "PATCHx",
    "patc",
    "controlMidi",
    "presetCache.dat",
    "mapBackground.png",
    "readme.txt",
    "Backup",
    // A dead process's work (no process runs as 999999999), and a live one's
    // (process 1 always runs); last, so the corpus keeps its meaning.
    ".P0.tmp999999999-0",
    ".I1.tmp999999999-4",
    ".import-999999999-0",
    ".B0.tmp1-0",
    ".Parametres.tmp999999999-2",
    ".NomPreset.tmp1-7",
};
constexpr unsigned kFolderNames = 20;
constexpr int kMaxDepth = 5;

class Bytes {
public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
    bool more() const { return at_ < bytes_.size(); }
    unsigned next() { return more() ? static_cast<unsigned char>(bytes_[at_++]) : 0; }
    std::string name() { return kNames[next() % std::size(kNames)]; }
    std::string folderName() { return kNames[next() % kFolderNames]; }
    std::string text(std::size_t longest) {
        const std::size_t n = std::min<std::size_t>(next() % (longest + 1), bytes_.size() - at_);
        at_ += n;
        return std::string(bytes_.substr(at_ - n, n));
    }
    // A folder name of raw bytes, made a name the file system takes.
    std::string rawName() {
        std::string name = text(12);
        for (char& c : name)
            if (c == '/' || c == '\0') c = '_';
        if (name.empty() || name == "." || name == "..") name += '_';
        return name;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

std::string bytesOf(const fs::path& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[64];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

void write(const fs::path& path, std::string_view text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

struct Outside {
    fs::path folder, file;
};

// The tree of the input below `root`.
void layOut(Bytes& bytes, const fs::path& root, const Outside& outside) {
    fs::path at = root;
    int depth = 0;
    std::error_code error;
    while (bytes.more()) {
        switch (bytes.next() % 6) {
            case 0:
            case 5: {
                const bool raw = bytes.next() % 4 == 0;
                const fs::path folder = at / (raw ? bytes.rawName() : bytes.name());
                if (depth < kMaxDepth && fs::create_directory(folder, error)) {
                    at = folder;
                    ++depth;
                }
                break;
            }
            case 1:
                if (depth > 0) {
                    at = at.parent_path();
                    --depth;
                }
                break;
            case 2: {
                const fs::path file = at / bytes.name();
                if (!fs::exists(fs::symlink_status(file, error))) write(file, bytes.text(24));
                break;
            }
            case 3:
                fs::create_directory_symlink(outside.folder, at / bytes.folderName(), error);
                break;
            case 4:
                fs::create_symlink(outside.file, at / bytes.name(), error);
                break;
        }
    }
}

bool isNameWord(const std::string& name) {
    if (name.size() > 511) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return ostinar::isWordByte(static_cast<unsigned char>(c)); });
}

bool startsWithPatch(const std::string& name) {
    if (name.size() < 5) return false;
    for (std::size_t i = 0; i < 5; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != "patch"[i]) return false;
    return true;
}

// What a folder holds: its folders (a link to a folder among them, as the library lists it) and its
// files.
// Names the file layer refuses to address (a control character in them) are left out: the repair
// can neither delete them nor take them for entries, and discovery never asks for them.
struct Listing {
    std::vector<std::string> folders, files;
};

Listing listingOf(const fs::path& folder) {
    Listing listing;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!ostinar::isSafePathComponent(name)) continue;
        std::error_code error;
        const bool isFolder = fs::is_directory(entry.status(error));
        (isFolder ? listing.folders : listing.files).push_back(name);
    }
    std::sort(listing.files.begin(), listing.files.end());
    return listing;
}

// The count of folders when they are exactly prefix0, prefix1, ...; -1 otherwise.
int numberedRun(const Listing& listing, char prefix) {
    const int n = int(listing.folders.size());
    for (int k = 0; k < n; ++k)
        if (std::find(listing.folders.begin(), listing.folders.end(), prefix + std::to_string(k)) ==
            listing.folders.end())
            return -1;
    return n;
}

// The shape after a repair, checked level by level; the counts of each level, as discovery
// should find them.
struct Shape {
    std::vector<std::vector<int>> presets;  // per bank, per sub-bank
};

Shape checkRepaired(const fs::path& save) {
    Shape shape;
    const Listing root = listingOf(save);
    for (const std::string& file : root.files)
        check(file == "controlMidi" || file == "presetCache.dat" || file == "mapBackground.png");
    const int banks = numberedRun(root, 'P');
    check(banks >= 0);
    for (int b = 0; b < banks; ++b) {
        const fs::path bank = save / ("P" + std::to_string(b));
        shape.presets.emplace_back();
        // A linked entry stands as it is: the outside folder, an entry of every level with none
        // below it.
        if (fs::is_symlink(bank)) continue;
        const Listing inBank = listingOf(bank);
        check(inBank.files == std::vector<std::string>{"NomPreset"});
        const int subBanks = numberedRun(inBank, 'B');
        check(subBanks >= 0);
        for (int s = 0; s < subBanks; ++s) {
            const fs::path subBank = bank / ("B" + std::to_string(s));
            if (fs::is_symlink(subBank)) {
                shape.presets.back().push_back(0);
                continue;
            }
            const Listing inSubBank = listingOf(subBank);
            check(inSubBank.files == std::vector<std::string>{"NomBanque"});
            const int presets = numberedRun(inSubBank, 'I');
            check(presets >= 0);
            shape.presets.back().push_back(presets);
            for (int p = 0; p < presets; ++p) {
                if (fs::is_symlink(subBank / ("I" + std::to_string(p)))) continue;
                const Listing inPreset = listingOf(subBank / ("I" + std::to_string(p)));
                check(inPreset.folders.empty());
                int own = 0;
                for (const std::string& file : inPreset.files) {
                    if (file == "NomInstrument" || file == "Parametres")
                        ++own;
                    else
                        check(startsWithPatch(file));
                }
                check(own == 2);
            }
        }
    }
    return shape;
}

bool isRealFolder(const fs::path& path) { return fs::is_directory(fs::symlink_status(path)); }

bool readable(const fs::path& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file) std::fclose(file);
    return file != nullptr;
}

// The bank folders of the root as entries, or -1 when one of them can never
// hold a name file (a folder stands in its place), which hides what follows,
// or when a file or a link bears a bank's name (it keeps a bank from that
// number until the repair clears it; discovery reads through a link).
int bankEntries(const fs::path& save) {
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(save)) {
        const std::string name = entry.path().filename().string();
        if (!ostinar::isSafePathComponent(name)) continue;
        if (!isRealFolder(entry.path())) {
            if (ostinar::numberOfFolderName(name, 'P') || ostinar::numberOfFolderName(name, 0)) return -1;
            continue;
        }
        const fs::path nameFile = entry.path() / "NomPreset";
        if (ostinar::numberOfFolderName(name, 'P')) {
            if (isRealFolder(nameFile)) return -1;
            ++count;
        } else if (ostinar::numberOfFolderName(name, 0) && readable(nameFile)) {
            ++count;
        }
    }
    return count;
}

// In the root, hidden work of the dead process is gone: temporaries, and
// folders of a bank import. A live process's temporary files are kept.
void checkLeftovers(const fs::path& save) {
    for (const fs::directory_entry& entry : fs::directory_iterator(save)) {
        const std::string name = entry.path().filename().string();
        if (!ostinar::isSafePathComponent(name)) continue;
        const std::optional<long> owner = ostinar::temporaryOwner(name);
        check(!owner || !ostinar::processIsGone(*owner));
        check(!isRealFolder(entry.path()) || name != ".import-999999999-0");
    }
}

void checkNames(const ostinar::PresetStore& store) {
    for (int b = 0; b < store.bankCount(); ++b) {
        check(isNameWord(store.bankName(b)));
        for (int s = 0; s < store.subBankCount(b); ++s) {
            check(isNameWord(store.subBankName(b, s)));
            for (int p = 0; p < store.presetCount(b, s); ++p) check(isNameWord(store.presetName(b, s, p)));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& library = ostinar::fuzz::dataFolder();
    const fs::path save = library / "save";
    // Beside the data folder, where no repair may reach.
    static const Outside outside{library.parent_path().parent_path() / "outside",
                                 library.parent_path().parent_path() / "outside-file"};
    std::error_code error;
    fs::remove_all(library, error);
    fs::remove_all(outside.folder, error);
    fs::create_directories(save);
    fs::create_directories(outside.folder / "P0");
    // An entry of every level, so a link to it in an entry's place is one.
    for (const char* nameFile : {"NomPreset", "NomBanque", "NomInstrument"})
        write(outside.folder / nameFile, "Outside");
    write(outside.folder / "Parametres", "");
    write(outside.file, "kept");
    Bytes bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    layOut(bytes, save, outside);

    const int banksBefore = bankEntries(save);
    static const ostinar::PresetStoreSettings settings{"Ostinar", "ZORM"};
    {
        ostinar::PresetStore store(settings);
        checkNames(store);
        checkLeftovers(save);
        if (banksBefore >= 0) check(store.bankCount() == banksBefore);
        store.scanAndRepairRoot();
    }
    const Shape shape = checkRepaired(save);
    check(listingOf(outside.folder).files ==
          (std::vector<std::string>{"NomBanque", "NomInstrument", "NomPreset", "Parametres"}));
    check(listingOf(outside.folder).folders == std::vector<std::string>{"P0"});
    check(listingOf(outside.folder / "P0").files.empty());
    check(bytesOf(outside.folder / "NomPreset") == "Outside" && bytesOf(outside.file) == "kept");

    // Without the cache of the first load, the next one discovers the repaired folders.
    fs::remove(library / "kvbt.dat", error);
    fs::remove(library / "session.dat", error);
    ostinar::PresetStore again(settings);
    checkNames(again);
    check(again.bankCount() == int(shape.presets.size()));
    for (int b = 0; b < again.bankCount(); ++b) {
        check(again.subBankCount(b) == int(shape.presets[b].size()));
        for (int s = 0; s < again.subBankCount(b); ++s) check(again.presetCount(b, s) == shape.presets[b][s]);
    }
    return 0;
}
