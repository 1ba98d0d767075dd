// The slots and the real writer thread: lines from many threads, bursts far
// above what a slot holds, odd bytes, exactly full slots. Every line must
// arrive once and whole.

#include "log_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <thread>

namespace ostinar {
namespace {

using test::readBytes;
using test::splitLines;

// Runs the log engine with its real writer thread and checks what ends up in the output. In the
// threaded tests, run() writes the configuration, starts the engine, lets several threads log
// numbered messages and joins them before finish() delivers the output. numberedLines() then turns
// that text back into thread and line numbers, and expectEachLineOnceInOrder() looks for losses,
// repeats and wrong order. The last two tests skip this path and feed single lines with a zero
// byte or a length tied to the slot size.
constexpr std::string_view kOverrunPrefix = " [WRITE] Writing too fast, no time to read ! Msg: ";

// The thread and line numbers of the driver-style messages "t<T> n<N> xxx...".
struct Numbered {
    int thread;
    int number;
    bool warned;  // printed at once by a warning path instead of the writer
};

// The first group of the pattern takes whatever stands before "[LOG]": nothing for a normal line,
// the overrun prefix for one printed at once. Lines that do not match, such as plain warnings, are
// skipped, so a damaged line shows up later as a missing number.
std::vector<Numbered> numberedLines(const std::string& output, std::size_t messageBytes) {
    static const std::regex kLine(R"((.*)\[LOG\] -?\d+ +\| \d+ +\| writer +\| info +\| t(\d+) n(\d+) (x*))");
    std::vector<Numbered> found;
    for (const std::string& line : splitLines(output)) {
        std::smatch match;
        if (!std::regex_match(line, match, kLine)) continue;
        // Rebuilding the head from the parsed numbers gives its length: "t0 n5 " is 6 bytes, so a
        // 50-byte message must carry 44 x's. Fewer or more means that two writes cut into each
        // other.
        std::string head = "t" + match[2].str() + " n" + match[3].str() + " ";
        EXPECT_EQ(head.size() + match[4].length(), messageBytes) << "split or joined: " << line;
        EXPECT_TRUE(match[1].length() == 0 || match[1].str() == kOverrunPrefix) << line;
        found.push_back({std::stoi(match[2]), std::stoi(match[3]), match[1].length() > 0});
    }
    return found;
}

// messageBytes must be at least the length of the head, because the subtraction is unsigned and
// would wrap. "t1 n2999 " takes 9 bytes, which leaves 91 x's of 100.
void logNumbered(CLog& log, int thread, int lines, std::size_t messageBytes,
                 std::chrono::microseconds period) {
    for (int n = 0; n < lines; ++n) {
        std::string head = "t" + std::to_string(thread) + " n" + std::to_string(n) + " ";
        log.Info("writer", head, std::string(messageBytes - head.size(), 'x'));
        if (period.count() > 0) std::this_thread::sleep_for(period);
    }
}

// Every line of every thread exactly once; the lines the writer copied come
// in each thread's order.
void expectEachLineOnceInOrder(const std::vector<Numbered>& found, int threads, int lines) {
    std::map<std::pair<int, int>, int> seen;
    std::map<int, int> lastCopied;
    for (const Numbered& line : found) {
        ++seen[{line.thread, line.number}];
        // A warned line is printed at once and may overtake earlier lines still waiting in a slot,
        // so it counts towards completeness but not towards the order.
        if (line.warned) continue;
        auto last = lastCopied.find(line.thread);
        if (last != lastCopied.end()) {
            EXPECT_LT(last->second, line.number) << "thread " << line.thread;
        }
        lastCopied[line.thread] = line.number;
    }
    // The number of distinct keys shows that nothing is missing, and the counts below show that
    // nothing came twice. With 8 threads of 1,000 lines there must be 8,000 keys.
    EXPECT_EQ(seen.size(), std::size_t(threads) * std::size_t(lines));
    for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << "t" << key.first << " n" << key.second;
}

struct ThreadLoad {
    int threads;
    int lines;
    // Pause after each line; zero means logging without a pause.
    std::chrono::microseconds period;
};

class LogWriterTest : public test::LogEngineTest {
protected:
    std::vector<Numbered> run(const ThreadLoad& load, std::size_t messageBytes) {
        writeConf("writer info\n");
        start();
        std::vector<std::thread> threads;
        for (int t = 0; t < load.threads; ++t)
            threads.emplace_back(logNumbered, std::ref(*log_), t, load.lines, messageBytes, load.period);
        // The threads hold a reference to the engine, so they must end before finish() is called.
        for (std::thread& thread : threads) thread.join();
        return numberedLines(finish(), messageBytes);
    }
};

TEST_F(LogWriterTest, ThreadsWithinASlotsRateLoseNothing) {
    // 8 threads, 1,000 lines each over about 3 s: some 6,000 bytes per slot
    // and writer period.
    const ThreadLoad load{8, 1000, std::chrono::microseconds(3000)};
    std::vector<Numbered> found = run(load, 50);
    expectEachLineOnceInOrder(found, load.threads, load.lines);
}

TEST_F(LogWriterTest, ThreadsBeyondTheSlotsAreWrittenAtOnceAndWhole) {
    const ThreadLoad load{25, 200, std::chrono::microseconds(2000)};
    std::vector<Numbered> found = run(load, 60);
    expectEachLineOnceInOrder(found, load.threads, load.lines);
    std::string output = readBytes(outputPath());
    // The warning ends with its own newline, so the log line after it starts cleanly and is parsed
    // like a normal one.
    EXPECT_NE(output.find("WARNING : TOO MANY THREADS ARE WORKING TOGETHER- LOG CAN BE CORRUPTED.\n[LOG] "),
              std::string::npos);
}

TEST_F(LogWriterTest, ABurstFarAboveASlotLosesNothing) {
    const ThreadLoad load{2, 3000, std::chrono::microseconds(0)};
    std::vector<Numbered> found = run(load, 100);
    expectEachLineOnceInOrder(found, load.threads, load.lines);
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const Numbered& line) { return line.warned; }))
        << "the burst did not outrun the writer; the test proves nothing";
}

TEST_F(LogWriterTest, AZeroByteDoesNotEndTheCopy) {
    writeConf("writer info\n");
    start();
    // The explicit length of 12 keeps the zero byte and the text after it; without it the string
    // would stop at "before".
    log_->Info("writer", std::string("before\0after", 12));
    log_->Info("writer", "next line");
    std::string output = finish();
    // Twenty bytes reach up to the closing bracket of the next "[LOG]", so the newline and the
    // start of the following line are checked too.
    EXPECT_NE(output.find(std::string("| before\0after\n[LOG] ", 20)), std::string::npos);
    EXPECT_NE(output.find("| next line\n"), std::string::npos);
}

TEST_F(LogWriterTest, TwoHalfSlotLinesFillASlotExactly) {
    writeConf("");
    start();
    // Half a slot less one letter, plus the newline added below, makes each message exactly
    // kSlotBytes / 2 long.
    std::string first(CLogBuffers::kSlotBytes / 2 - 1, 'a');
    std::string second(CLogBuffers::kSlotBytes / 2 - 1, 'b');
    first += '\n';
    second += '\n';
    // Pushed straight after the slot is claimed, before the writer's next pass.
    log_->PushMessage(first.data(), std::int32_t(first.size()));
    log_->PushMessage(second.data(), std::int32_t(second.size()));
    log_->PushMessage("third\n", 6);
    std::vector<std::string> lines = splitLines(finish());
    // Whether a line is copied or printed at once depends on the writer's timing, so both forms
    // are accepted, but their sum must be one.
    for (const std::string& expected : {first, second, std::string("third\n")}) {
        std::string whole = expected.substr(0, expected.size() - 1);
        long count = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line == whole || line == std::string(kOverrunPrefix) + whole;
        });
        EXPECT_EQ(count, 1) << whole.substr(0, 10);
    }
}

}  // namespace
}  // namespace ostinar
