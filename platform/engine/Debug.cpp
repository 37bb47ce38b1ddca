/*
 * Passes each log line to the registered sinks in the order they were added. One mutex guards both
 * the list and the writing, which is what keeps sink calls one at a time.
 */
#include "platform/engine/Debug.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct SinkList {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
};

// Built on first use, so logging works even from another file's static initialiser.
SinkList& Sinks() {
    static SinkList list;
    return list;
}

}  // namespace

void Debug::Log(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Debug::LogWarning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Debug::LogError(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Debug::Write(LogLevel level, std::string_view message) {
    auto& list = Sinks();
    // Held while the sinks run and not recursive: a sink must not log or change the sink list from
    // Write.
    std::lock_guard lock(list.mutex);
    for (auto& sink : list.sinks)
        sink->Write(level, message);
}

void Debug::AddSink(std::shared_ptr<LogSink> sink) {
    auto& list = Sinks();
    std::lock_guard lock(list.mutex);
    list.sinks.push_back(std::move(sink));
}

void Debug::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& list = Sinks();
    std::lock_guard lock(list.mutex);
    list.sinks.erase(std::remove(list.sinks.begin(), list.sinks.end(), sink), list.sinks.end());
}

}  // namespace platform
