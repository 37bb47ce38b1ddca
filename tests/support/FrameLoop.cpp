#include "tests/support/FrameLoop.h"

#include <thread>

namespace testsupport {

bool RunFramesUntil(platform::MainThreadQueue& queue, const std::function<bool()>& frame,
                    std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        queue.Drain();
        if (frame()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        // Leaves the cores to the threads under test; a real frame is far longer.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace testsupport
