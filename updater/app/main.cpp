// The updater's entry: the JUCE application runs its message loop until the
// window ends it; an installed update then gives the process to the
// product's own command line.

#include "log/clog.h"
#include "updater/app/process_end.h"
#include "updater/app/updater_application.h"

int main(int argc, char* argv[]) {
    using namespace Corvane::Updater;
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
        return new JUCEUpdaterApplication();
    };
    juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
    if (RelaunchRequested() && !RelaunchArguments().empty()) {
        Relaunch(RelaunchArguments());
        EndProcess(1);
    }
    (void)ostinar::CSingleton<ostinar::CLog>::GetInstance();
    ostinar::CSingleton<ostinar::CLog>::Release();
    return 0;
}
