#include "updater/app/process_end.h"

#include "log/clog.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

namespace Corvane::Updater {

void EndProcess(int status) {
    std::cout.flush();
    ostinar::CSingleton<ostinar::CLog>::Release();
    std::_Exit(status);
}

void Relaunch(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return;
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Whatever was written must reach its reader before the image goes.
    std::cout.flush();
    ::execv(arguments.front().c_str(), argv.data());
}

}  // namespace Corvane::Updater
