// Loading "log.conf" into a running engine: the category table is rebuilt
// and published in one step, and the output file is opened once per engine.

#include "log/clog.h"

#include "log/output_file_name.h"
#include "platform/folders/regular_file.h"

#include <chrono>

namespace ostinar {

namespace {

// A log configuration is a few dozen lines; more is not one.
constexpr std::uint64_t kMaxLogConfBytes = 1024 * 1024;

}  // namespace

void CLog::ParseConfFile(const std::string& text, LogConf& conf, std::ostream& report) {
    std::istringstream in(text);
    ParseLogConf(in, conf, report);
}

void CLog::LoadConf(const std::string& path) {
    if (IsDormant()) return;
    std::lock_guard<std::mutex> lock(confMutex_);
    std::ostringstream report;
    LogConf conf;
    if (path.empty()) {
        report << "#### Log conf file empty.\n";
    } else {
        report << "## Config File : " << path << '\n';
        const FileBytes text = readRegularFile(path, kMaxLogConfBytes);
        if (text.bytes) {
            report << "###################### \n## Log Conf parsing ## \n###################### \n";
            ParseConfFile(*text.bytes, conf, report);
            report << "###################### \n";
        } else if (text.refusal == FileRefusal::Missing) {
            report << "Conf file " << path << " not found.\n";
        } else {
            report << "Conf file " << path << " " << describeRefusal(text.refusal, kMaxLogConfBytes) << ".\n";
        }
    }
    auto table = std::make_unique<const LogCategoryTable>(std::move(conf.categories));
    categories_.store(table.get(), std::memory_order_release);
    // The old table goes once no reader can still be looking at it.
    tableCalls_.WaitForEarlierCalls();
    table_ = std::move(table);
    if (conf.outputFile) outputFileName_ = *conf.outputFile;
    WriteText(report.str());
    OpenOutputFile();
}

void CLog::OpenOutputFile() {
    std::optional<std::string> path;
    if (!outputFileName_.empty()) {
        path = OutputFilePath(outputFileName_, std::time_t(startTicks_ / 10'000'000));
        if (path) {
            outputFileName_ = *path;
            WriteLine({"## Final Output File : ", outputFileName_});
        }
    }
    // Once per engine: a later load finds the file open and says so. An
    // existing file is appended to, so the last session's log stays.
    if (!path || outputFile_.is_open() || !(outputFile_.open(*path, std::ios::app), outputFile_.is_open())) {
        WriteLine({"#### Output file not open (", outputFileName_, ")"});
        return;
    }
    savedOutput_ = RedirectOutput(outputFile_.rdbuf());
    WriteLine({"#### Stdout redirected to file ", outputFileName_});
}

}  // namespace ostinar
