#pragma once

#include <chrono>
#include <functional>

#include "platform/base/MainThreadQueue.h"

namespace testsupport {

// Stands in for the engine's frame loop in tests: drains `queue` once a "frame" and calls
// `frame()` after each drain until it returns true, or until `limit` of wall-clock time has
// passed. Returns whether `frame()` returned true.
bool RunFramesUntil(platform::MainThreadQueue& queue, const std::function<bool()>& frame,
                    std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace testsupport
