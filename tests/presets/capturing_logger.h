#pragma once

// Collects what the library writes to the log while a test runs.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace ostinar::test {

class CapturingLogger : public juce::Logger {
public:
    CapturingLogger() { juce::Logger::setCurrentLogger(this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger(nullptr); }
    int count(const juce::String& message) {
        std::lock_guard<std::mutex> guard(mutex_);
        return int(std::count(lines_.begin(), lines_.end(), message));
    }
    int countContaining(const juce::String& text) {
        std::lock_guard<std::mutex> guard(mutex_);
        return int(std::count_if(lines_.begin(), lines_.end(),
                                 [&text](const juce::String& line) { return line.contains(text); }));
    }

protected:
    void logMessage(const juce::String& message) override {
        std::lock_guard<std::mutex> guard(mutex_);
        lines_.push_back(message);
    }

private:
    std::mutex mutex_;
    std::vector<juce::String> lines_;
};

}  // namespace ostinar::test
