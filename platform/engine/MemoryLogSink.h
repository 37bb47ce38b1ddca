#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Debug.h"

namespace platform {

// Keeps every line in memory, for tests and the automation driver to read.
class MemoryLogSink : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    void Write(LogLevel level, std::string_view message) override;
    std::vector<Line> Lines() const;
    // How many lines equal `text` exactly.
    int Count(std::string_view text) const;
    // Whether some line contains `fragment`.
    bool Contains(std::string_view fragment) const;
    int CountAtLevel(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace platform
