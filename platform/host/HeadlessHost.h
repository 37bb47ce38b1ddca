#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

class Engine;
class LogSink;

// Runs the engine with no window: on the real clock paced to the target frame rate (60 when the
// app sets none), or as fast as it goes on the engine's test clock. Stops when the app asks to
// quit, on SIGINT or SIGTERM, or after a frame limit. Log lines go to stderr while it lives.
class HeadlessHost {
public:
    explicit HeadlessHost(Engine& engine, bool logToStderr = true);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Returns the number of frames run.
    int64_t Run(std::optional<int64_t> frameLimit = std::nullopt);

private:
    Engine& engine_;
    std::shared_ptr<LogSink> stderrSink_;
};

}  // namespace platform
