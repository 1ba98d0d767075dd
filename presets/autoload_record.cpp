#include "presets/autoload_record.h"

#include "platform/folders/regular_file.h"
#include "presets/data_folder.h"
#include "presets/file_io.h"
#include "presets/library_paths.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

namespace ostinar {

namespace {

// The record lists file names; more than this is not ours.
constexpr std::uintmax_t kMaxRecordBytes = 1024 * 1024;
constexpr std::size_t kDigestDigits = 16;

bool isDigest(std::string_view text) {
    return text.size() == kDigestDigits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

// FNV-1a over the bytes: with the name and the size it tells a file seen
// before from a new one; nothing here needs to resist a forger.
AutoloadEntry describeAutoloadFile(const std::filesystem::path& file) {
    AutoloadEntry entry;
    OpenedFile in = openRegularFile(file, kMaxBankFileBytes);
    if (!in.isOpen()) return entry;
    std::uint64_t hash = 14695981039346656037ull;
    char buffer[4096];
    std::uint64_t size = 0;
    for (;;) {
        const ssize_t n = ::read(in.fd(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return entry;
        if (n == 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            hash ^= static_cast<unsigned char>(buffer[i]);
            hash *= 1099511628211ull;
        }
        size += std::uint64_t(n);
        if (size > kMaxBankFileBytes) return entry;  // grew past the cap while read
    }
    char digits[kDigestDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    entry.size = size;
    entry.digest = digits;
    entry.fileName = file.filename().string();
    return entry;
}

std::vector<AutoloadEntry> parseAutoloadRecord(std::string_view text) {
    std::vector<AutoloadEntry> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t firstSpace = line.find(' ');
        if (firstSpace == std::string_view::npos) continue;
        const std::size_t secondSpace = line.find(' ', firstSpace + 1);
        if (secondSpace == std::string_view::npos) continue;
        AutoloadEntry entry;
        const std::string_view size = line.substr(0, firstSpace);
        const auto [rest, error] = std::from_chars(size.data(), size.data() + size.size(), entry.size);
        if (error != std::errc() || rest != size.data() + size.size() || size.empty()) continue;
        const std::string_view digest = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        if (!isDigest(digest)) continue;
        entry.digest = digest;
        entry.fileName = line.substr(secondSpace + 1);
        if (entry.fileName.empty() || entry.fileName.find('\0') != std::string::npos) continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string formatAutoloadRecord(const std::vector<AutoloadEntry>& entries) {
    std::string text;
    for (const AutoloadEntry& entry : entries) {
        if (entry.fileName.empty() ||
            entry.fileName.find_first_of(std::string_view("\n\0", 2)) != std::string::npos ||
            !isDigest(entry.digest))
            continue;
        text += std::to_string(entry.size) + " " + entry.digest + " " + entry.fileName + "\n";
    }
    return text;
}

void AutoloadRecord::read() {
    entries_.clear();
    const std::filesystem::path path = dataFolder() / kAutoloadRecordFileName;
    const FileBytes text = readRegularFile(path, kMaxRecordBytes);
    if (text.bytes) entries_ = parseAutoloadRecord(*text.bytes);
}

bool AutoloadRecord::contains(const AutoloadEntry& entry) const {
    return !entry.fileName.empty() && std::find(entries_.begin(), entries_.end(), entry) != entries_.end();
}

void AutoloadRecord::add(AutoloadEntry entry) {
    if (entry.fileName.empty() || contains(entry)) return;
    entries_.push_back(std::move(entry));
    changed_ = true;
}

void AutoloadRecord::remove(const AutoloadEntry& entry) {
    if (std::erase(entries_, entry) > 0) changed_ = true;
}

int AutoloadRecord::write() {
    if (!changed_) return kFileOk;
    const std::string text = formatAutoloadRecord(entries_);
    auto file = createFileIO(settings_);
    if (const int opened = file->open(kAutoloadRecordFileName, "wb"); opened != kFileOk) return opened;
    const int written = text.empty() ? kFileOk : file->write(text.data(), 1, text.size());
    const int closed = file->close();
    const int result = written != kFileOk ? written : closed;
    if (result == kFileOk) changed_ = false;
    return result;
}

}  // namespace ostinar
