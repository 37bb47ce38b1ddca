#pragma once

#include "platform/engine/Debug.h"

namespace platform {

// Writes each line to stderr, prefixed with its level for warnings and errors.
class StderrLogSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view message) override;
};

}  // namespace platform
