#pragma once

// The categorised, levelled log engine: one per process, reached through
// CSingleton<CLog>::GetInstance(). A call names a category and a level; it is
// dropped unless the category table lets it through, else formatted into one
// line and handed to the calling thread's slot, which the writer thread
// copies to standard output. Lines look like
//   [LOG] 1234   | 5678  | fakehost        | error  | message
// (elapsed milliseconds, system thread id, category, level, message).
//
// The call family (Log, the level wrappers and Assert) asks IsEnabled before
// it builds a message, so a dropped call costs one table look-up and no
// allocation; an enabled one formats into buffers its thread reuses.

#include "log/call_epochs.h"
#include "log/conf_parser.h"
#include "log/log_buffers.h"
#include "log/log_level.h"
#include "log/message_stream.h"
#include "log/singleton.h"
#include "log/stream_args.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ostinar {

class CLog : public CSingleton<CLog>, public CLogBuffers {
public:
    // A longer line is cut to its first 9998 bytes and its newline.
    static constexpr std::size_t kMaxLineBytes = 9999;

    CLog();
    ~CLog() override;

    // What a log call reaches once the exit has destroyed the engine: an
    // engine that drops every call and loads nothing, with no writer, no
    // notices and nothing to free, so it is never destroyed and a thread that
    // still logs then cannot make a new engine.
    static CLog* LateStandIn();

    bool IsEnabled(std::string_view category, std::int32_t level) const;
    void Write(const char* category, std::int32_t level, const std::ostringstream& message);
    std::string FormatLine(const char* category, std::int32_t level, const std::ostringstream& message) const;

    // Rebuilds the category table from the file at `path` and, the first time
    // a usable output file is named, sends standard output into it.
    void LoadConf(const std::string& path);

    template <class... Values>
    void Log(const char* category, std::int32_t level, const Values&... values) {
        if (!IsEnabled(category, level)) return;
        MessageStream message;
        StreamArgs(message.stream(), values...);
        Write(category, level, message.stream());
    }

    template <class... Values>
    void Debug(const char* category, const Values&... values) {
        Log(category, kLogDebug, values...);
    }
    template <class... Values>
    void Info(const char* category, const Values&... values) {
        Log(category, kLogInfo, values...);
    }
    template <class... Values>
    void Notice(const char* category, const Values&... values) {
        Log(category, kLogNotice, values...);
    }
    template <class... Values>
    void Warning(const char* category, const Values&... values) {
        Log(category, kLogWarning, values...);
    }
    template <class... Values>
    void Error(const char* category, const Values&... values) {
        Log(category, kLogError, values...);
    }

    // A failed condition is reported as an error, the writer flushes and
    // stops (the next line starts it again), and std::logic_error carries the
    // condition text, unless the category is off or set to "assert".
    template <class... Values>
    void Assert(bool condition, const char* conditionText, std::int32_t line, const char* sourceFile,
                const char* category, const Values&... values) {
        if (condition) return;
        Log(category, kLogError, "assert fail  => ", conditionText, "\n", "at file : ", sourceFile, " +",
            line, "\n", values...);
        StopThread();
        if (AssertThrows(category)) throw std::logic_error(conditionText);
    }

private:
    struct StandIn {};
    explicit CLog(StandIn);

    bool AssertThrows(std::string_view category) const;
    void AppendLine(std::string& line, const char* category, std::int32_t level,
                    std::string_view message) const;
    void ParseConfFile(const std::string& text, LogConf& conf, std::ostream& report);
    void OpenOutputFile();

    // The published table, null in the stand-in. Readers look it up inside a
    // call counted in tableCalls_, so a load frees the table it replaces once
    // the readers that may still see it are done.
    std::atomic<const LogCategoryTable*> categories_;
    mutable CallEpochs tableCalls_;
    std::int64_t startTicks_;  // system clock at construction, 100-ns ticks since 1970

    std::mutex confMutex_;                           // serialises loads; guards the members below
    std::unique_ptr<const LogCategoryTable> table_;  // the published one
    std::string outputFileName_;
    std::ofstream outputFile_;
    std::streambuf* savedOutput_ = nullptr;
};

}  // namespace ostinar
