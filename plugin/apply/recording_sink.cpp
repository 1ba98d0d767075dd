/*
 * Logs commands and cable changes as events and keeps one source output per input jack. The try
 * calls go through the plain ones, so a try that succeeds leaves the same event, and a refused one
 * changes nothing. Clearing the events leaves the connections standing.
 */
#include "plugin/apply/recording_sink.h"

namespace ostinar {

RecordingCommandSink::RecordingCommandSink() {
    // connect takes a negative entry as a free jack, so kNoJack has to be negative.
    for (int32_t& c : connections_) c = kNoJack;
}

int32_t RecordingCommandSink::dispatch(ModuleMessage& message, ModuleCode code) {
    events_.push_back({Kind::Command, code, message, kNoJack, kNoJack});
    return 0;
}

int32_t RecordingCommandSink::connect(int32_t out, int32_t in) {
    events_.push_back({Kind::Connect, ModuleCode{}, ModuleMessage{}, out, in});
    if (in < 0 || in >= kInputJackCount || out < 0 || out >= kOutputJackCount) return 0;
    // The first cable stays: with output 5 in jack 3, connect(7, 3) is logged and returns 0, yet
    // jack 3 still reads 5 until it is unplugged.
    if (connections_[in] < 0) connections_[in] = out;
    return 0;
}

void RecordingCommandSink::unplugInput(int32_t in) {
    events_.push_back({Kind::Unplug, ModuleCode{}, ModuleMessage{}, kNoJack, in});
    if (in >= 0 && in < kInputJackCount) connections_[in] = kNoJack;
}

bool RecordingCommandSink::tryDispatch(const ModuleMessage& message, ModuleCode code) {
    if (refusing_) return false;
    // dispatch takes a non-const reference, so the caller's message is copied first.
    ModuleMessage copy = message;
    dispatch(copy, code);
    return true;
}

bool RecordingCommandSink::tryConnect(int32_t out, int32_t in) {
    if (refusing_) return false;
    connect(out, in);
    return true;
}

bool RecordingCommandSink::tryUnplugInput(int32_t in) {
    if (refusing_) return false;
    unplugInput(in);
    return true;
}

int32_t RecordingCommandSink::getInputConnection(int32_t in) const {
    return in >= 0 && in < kInputJackCount ? connections_[in] : kNoJack;
}

std::vector<int32_t> RecordingCommandSink::codes() const {
    std::vector<int32_t> result;
    for (const Event& e : events_)
        if (e.kind == Kind::Command) result.push_back(static_cast<int32_t>(e.code));
    return result;
}

std::vector<RecordingCommandSink::Event> RecordingCommandSink::commands() const {
    std::vector<Event> result;
    for (const Event& e : events_)
        if (e.kind == Kind::Command) result.push_back(e);
    return result;
}

}  // namespace ostinar
