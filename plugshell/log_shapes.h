#pragma once

// The log engine as Plugshell's sources reach it, and the message shapes
// their lines share: the source file name of a call site, the trace prefix
// "file:line [ Class::method ] " and named values.

#include "log/clog.h"

namespace ostinar {

// The process's log engine, held for the one call made through it.
inline CSingleton<CLog>::Access PlugshellLog() { return CSingleton<CLog>::GetInstance(); }

// The part of a compile-time source path after its last separator.
constexpr const char* SourceFileName(const char* path) {
    const char* name = path;
    for (const char* at = path; *at != '\0'; ++at)
        if (*at == '/' || *at == '\\') name = at + 1;
    return name;
}

}  // namespace ostinar

// Values that open a trace line: file name, ':', line, " [ ", method, " ] ".
#define PLUGSHELL_TRACE(method) ::ostinar::SourceFileName(__FILE__), ':', __LINE__, " [ ", method, " ] "
// The short form: file name, ':', line and a space.
#define PLUGSHELL_SHORT_TRACE ::ostinar::SourceFileName(__FILE__), ':', __LINE__, " "

// One named value of a variable dump: a newline, "[LOG] ## ", the name,
// " = ", then the value (the next argument).
#define PLUGSHELL_NAMED(name) '\n', "[LOG] ## ", name, " = "
