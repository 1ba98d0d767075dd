// Drives the log engine from several threads, the way the plug-in shell and
// the updater use it, so its output can be read from outside the process.
//
//   ostinar-log-driver [--threads N] [--lines N] [--bytes N] [--period-ms N]
//                      [--category NAME] [--level N] [--no-release] [--detach]
//
// Each thread logs its lines as "t<thread> n<line> " padded with 'x' to about
// --bytes bytes of message, --period-ms apart. Without --no-release the
// engine is released before main returns. With --detach the threads are
// detached and log without end: main returns once each has logged a line,
// so the process exits while they are still logging.

#include "log/clog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    int threads = 1;
    int lines = 10;
    int bytes = 100;
    int periodMs = 0;
    std::string category = "driver";
    int level = ostinar::kLogInfo;
    bool release = true;
    bool detach = false;
};

bool parse(int argc, char** argv, Options& options) {
    struct IntOption {
        const char* name;
        int Options::*field;
    };
    static constexpr IntOption kIntOptions[] = {
        {"--threads", &Options::threads},    {"--lines", &Options::lines}, {"--bytes", &Options::bytes},
        {"--period-ms", &Options::periodMs}, {"--level", &Options::level},
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--no-release") {
            options.release = false;
            continue;
        }
        if (arg == "--detach") {
            options.detach = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        if (arg == "--category") {
            options.category = argv[++i];
            continue;
        }
        bool known = false;
        for (const IntOption& option : kIntOptions)
            if (arg == option.name) {
                options.*option.field = std::atoi(argv[++i]);
                known = true;
            }
        if (!known) return false;
    }
    return options.threads > 0 && options.lines >= 0 && options.bytes >= 0;
}

std::atomic<int> threadsLogging{0};

void logLines(const Options& options, int thread) {
    for (long n = 0; options.detach || n < options.lines; ++n) {
        std::string head = "t" + std::to_string(thread) + " n" + std::to_string(n) + " ";
        std::string padding(head.size() < std::size_t(options.bytes) ? options.bytes - head.size() : 0, 'x');
        ostinar::CSingleton<ostinar::CLog>::GetInstance()->Log(options.category.c_str(), options.level, head,
                                                               padding);
        if (n == 0) ++threadsLogging;
        if (options.periodMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options.periodMs));
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: ostinar-log-driver [--threads N] [--lines N] [--bytes N] [--period-ms N] "
                     "[--category NAME] [--level N] [--no-release] [--detach]\n");
        return 2;
    }
    std::vector<std::thread> threads;
    // Detached threads outlive main's options: each takes its own copy.
    for (int t = 0; t < options.threads; ++t) threads.emplace_back(logLines, options, t);
    for (std::thread& thread : threads) options.detach ? thread.detach() : thread.join();
    while (options.detach && threadsLogging.load() < options.threads) std::this_thread::yield();
    if (options.release) ostinar::CSingleton<ostinar::CLog>::Release();
    return 0;
}
