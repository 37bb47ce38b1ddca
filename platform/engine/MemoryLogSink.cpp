/*
 * Appends log lines to a list and answers queries by scanning it, with one mutex around every
 * access so threads can write while another reads. The mutex is not recursive, so a method holding
 * it must not call another public method of this class.
 */
#include "platform/engine/MemoryLogSink.h"

namespace platform {

void MemoryLogSink::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    // The text is copied because the view need not outlive the call.
    lines_.push_back({level, std::string(message)});
}

std::vector<MemoryLogSink::Line> MemoryLogSink::Lines() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, made under the lock, so the caller can walk it while writing goes on.
    return lines_;
}

int MemoryLogSink::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& line : lines_)
        n += line.text == text ? 1 : 0;
    return n;
}

bool MemoryLogSink::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines_) {
        if (line.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

int MemoryLogSink::CountAtLevel(LogLevel level) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& line : lines_)
        n += line.level == level ? 1 : 0;
    return n;
}

void MemoryLogSink::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace platform
