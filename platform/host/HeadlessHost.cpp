/*
 * Runs engine frames in a loop on the calling thread. The signal handler only sets a process-wide
 * flag that the loop reads between frames, so a signal lets the current frame finish. The handlers
 * are in place only during Run, which puts the previous ones back.
 */
#include "platform/host/HeadlessHost.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StderrLogSink.h"

namespace platform {

namespace {

std::atomic<bool> stopSignalled{false};

extern "C" void OnStopSignal(int) {
    stopSignalled.store(true);
}

}  // namespace

HeadlessHost::HeadlessHost(Engine& engine, bool logToStderr) : engine_(engine) {
    if (logToStderr) {
        stderrSink_ = std::make_shared<StderrLogSink>();
        Debug::AddSink(stderrSink_);
    }
}

HeadlessHost::~HeadlessHost() {
    if (stderrSink_) Debug::RemoveSink(stderrSink_);
}

int64_t HeadlessHost::Run(std::optional<int64_t> frameLimit) {
    // Clears a signal left from an earlier run, which would otherwise end this one before its
    // first frame.
    stopSignalled.store(false);
    auto previousInt = std::signal(SIGINT, OnStopSignal);
    auto previousTerm = std::signal(SIGTERM, OnStopSignal);
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    int64_t frames = 0;
    while (!frameLimit || frames < *frameLimit) {
        if (stopSignalled.load() || Application::isQuitRequested()) break;
        engine_.RunFrame();
        ++frames;
        if (!engine_.usesTestClock()) {
            int fps = Application::targetFrameRate();
            if (fps <= 0) fps = 60;
            // Counts from the last deadline, not from now: at 50 fps a first frame of 25 ms misses
            // its 20 ms deadline, yet the second still aims at 40 ms.
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            auto now = Clock::now();
            // After a long stall start afresh rather than racing to catch up.
            if (next < now - std::chrono::milliseconds(250)) next = now;
            std::this_thread::sleep_until(next);
        }
    }
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    return frames;
}

}  // namespace platform
