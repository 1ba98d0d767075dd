/*
 * Turns the command line into a window and, at the end, keeps the window's answer. The results lie
 * in file-level variables because main() reads them after JUCE has deleted the application object.
 */
#include "updater/app/updater_application.h"

#include "updater/app/command_line.h"
#include "updater/app/process_end.h"

#include <iostream>

namespace Corvane::Updater {

namespace {

std::vector<std::string> relaunchArguments;
bool relaunchRequested = false;

}  // namespace

const std::vector<std::string>& RelaunchArguments() { return relaunchArguments; }
bool RelaunchRequested() { return relaunchRequested; }

void JUCEUpdaterApplication::initialise(const juce::String&) {
    std::vector<std::string> arguments;
    for (const juce::String& argument : getCommandLineParameterArray())
        arguments.push_back(argument.toStdString());
    const CommandLine line = ParseCommandLine(arguments);
    // Kept before the usage check, so later steps need not hold on to the parsed line.
    relaunchArguments = line.relaunch;
    if (!line.usable) {
        PrintUsage(std::cout);
        EndProcess(1);
    }
    lookAndFeel_ = std::make_unique<UpdaterLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel_.get());
    window_ = std::make_unique<UpdaterWindow>(line.sku, line.server);
    window_->Start();
}

void JUCEUpdaterApplication::shutdown() {
    // Read before the reset below, since the flag lives in the window.
    if (window_) relaunchRequested = window_->RelaunchRequested();
    window_.reset();
    // The window must be gone by now, and lookAndFeel_ still alive.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

}  // namespace Corvane::Updater
