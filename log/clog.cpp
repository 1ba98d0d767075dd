/*
 * Decides whether a log call passes, turns it into one padded text line and hands that line to the
 * calling thread's slot. The published category table is asked first; the line then gets its
 * prefix and goes to PushMessage. Construction sets the start time before loading the
 * configuration, and destruction stops the writer before standard output gets its old buffer back.
 */
#include "log/clog.h"

#include "log/startup_conf.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <new>

namespace ostinar {

namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
constexpr std::int64_t kTicksPerMs = 10'000;
constexpr std::size_t kCategoryWidth = 15;
constexpr std::size_t kLevelWidth = 6;

// Fields are minimum widths: a longer value is written whole.
void appendPadded(std::string& line, std::string_view value, std::size_t width) {
    line.append(value);
    // With a width of 6, "error" gets one blank; "warning" is longer, and the test keeps the
    // unsigned subtraction from wrapping.
    if (value.size() < width) line.append(width - value.size(), ' ');
}

std::int64_t nowTicks() {
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

CLog::CLog() : categories_(nullptr), table_(std::make_unique<const LogCategoryTable>()) {
    categories_.store(table_.get(), std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(OutputLock());
        std::cout.clear();
    }
    WriteLine({"#### Log engine initialization."});
    // Elapsed times and the stamp in the output file's name count from here, so this comes before
    // LoadConf.
    startTicks_ = nowTicks();
    StartThread();
    if (std::optional<std::string> conf = StartupConfPath()) LoadConf(*conf);
}

CLog::~CLog() {
    StopThread();
    WriteLine({"#### Log engine destruction."});
    // Standard output still points into outputFile_, which ends with this object, so the old
    // buffer must return before the close.
    if (savedOutput_ != nullptr) RedirectOutput(savedOutput_);
    outputFile_.close();
}

CLog::CLog(StandIn) : CLogBuffers(CLogBuffers::Dormant{}), categories_(nullptr), startTicks_(0) {}

CLog* CLog::LateStandIn() {
    // Static storage, never destroyed: the stand-in allocates nothing.
    alignas(CLog) static unsigned char storage[sizeof(CLog)];
    static CLog* const standIn = new (storage) CLog(StandIn{});
    return standIn;
}

bool CLog::IsEnabled(std::string_view category, std::int32_t level) const {
    // Opened before the pointer is read, so a load that swaps tables waits for this look-up before
    // it frees the old one.
    CallEpochs::Scope reading(tableCalls_);
    const LogCategoryTable* table = categories_.load(std::memory_order_acquire);
    if (table == nullptr) return false;
    auto found = table->find(category);
    // A category missing from the table is off. With threshold 3, levels 3 and 4 pass and 2 is
    // dropped.
    return found != table->end() && level >= found->second;
}

bool CLog::AssertThrows(std::string_view category) const {
    CallEpochs::Scope reading(tableCalls_);
    const LogCategoryTable* table = categories_.load(std::memory_order_acquire);
    if (table == nullptr) return false;
    auto found = table->find(category);
    // A threshold of "except" (5) drops the error line yet still throws.
    return found != table->end() && found->second < kLogAssert;
}

void CLog::AppendLine(std::string& line, const char* category, std::int32_t level,
                      std::string_view message) const {
    thread_local const unsigned threadId = unsigned(gettid());
    // The elapsed time keeps its low 32 bits, so after 2^31 ms it turns negative.
    const auto elapsedMs =
        std::int32_t(std::uint32_t(std::uint64_t((nowTicks() - startTicks_) / kTicksPerMs)));
    // The longest prefix takes 6 + 11 + 3 + 10 + 3 = 33 characters, so nothing is cut and the
    // returned length is the stored one.
    char prefix[64];
    const int prefixLength =
        std::snprintf(prefix, sizeof prefix, "[LOG] %-6d | %-5u | ", int(elapsedMs), threadId);
    line.append(prefix, std::size_t(prefixLength));
    appendPadded(line, category, kCategoryWidth);
    line.append(" | ");
    appendPadded(line, LogLevelName(level), kLevelWidth);
    line.append(" | ");
    line.append(message);
    line.push_back('\n');
}

std::string CLog::FormatLine(const char* category, std::int32_t level,
                             const std::ostringstream& message) const {
    std::string line;
    AppendLine(line, category, level, message.view());
    return line;
}

void CLog::Write(const char* category, std::int32_t level, const std::ostringstream& message) {
    if (!IsEnabled(category, level)) return;
    thread_local std::string line;
    line.clear();
    AppendLine(line, category, level, message.view());
    if (line.size() > kMaxLineBytes) {
        // A 12000-byte line becomes 9998 bytes and a newline, which still fits an empty slot of
        // 10000.
        line.resize(kMaxLineBytes - 1);
        line.push_back('\n');
    }
    PushMessage(line.data(), std::int32_t(line.size()));
}

}  // namespace ostinar
