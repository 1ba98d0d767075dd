#include "log/message_stream.h"

#include <string>

namespace ostinar {

namespace {

struct ThreadStream {
    std::ostringstream stream;
    bool inUse = false;
};

ThreadStream& threadStream() {
    thread_local ThreadStream threadStream;
    return threadStream;
}

// The settings of a newly constructed stream. Assigning an empty text keeps
// the buffer's capacity.
void resetToDefaults(std::ostringstream& stream) {
    stream.str(std::string());
    stream.clear();
    stream.flags(std::ios_base::skipws | std::ios_base::dec);
    stream.precision(6);
    stream.width(0);
    stream.fill(' ');
}

}  // namespace

MessageStream::MessageStream() {
    ThreadStream& shared = threadStream();
    if (shared.inUse) {
        stream_ = &own_.emplace();
        return;
    }
    shared.inUse = true;
    borrowed_ = true;
    stream_ = &shared.stream;
    resetToDefaults(*stream_);
}

MessageStream::~MessageStream() {
    if (borrowed_) threadStream().inUse = false;
}

}  // namespace ostinar
