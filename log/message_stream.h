#pragma once

// The stream a log call writes its values into. Each thread reuses one
// output string stream, reset to default settings for every message, so a
// call allocates only while its thread's buffer grows to its longest
// message. A message built while another is being built on the same thread
// (a value whose insertion logs) gets a fresh stream of its own.

#include <optional>
#include <sstream>

namespace ostinar {

class MessageStream {
public:
    MessageStream();
    ~MessageStream();
    MessageStream(const MessageStream&) = delete;
    MessageStream& operator=(const MessageStream&) = delete;

    std::ostringstream& stream() { return *stream_; }

private:
    std::optional<std::ostringstream> own_;
    std::ostringstream* stream_;
    bool borrowed_ = false;
};

}  // namespace ostinar
