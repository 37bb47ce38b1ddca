/*
 * Joins prefix, message and newline first, so each log line reaches stderr in one fwrite; the
 * message needs no null terminator.
 */
#include "platform/engine/StderrLogSink.h"

#include <cstdio>
#include <string>

namespace platform {

void StderrLogSink::Write(LogLevel level, std::string_view message) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::string line = std::string(prefix) + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace platform
