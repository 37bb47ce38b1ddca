/*
 * Turns each co_await in a routine into a RoutineWait kept in its promise. An await_transform
 * either returns a ready Awaiter, so the routine goes on without a pause, or passes its wait to
 * Suspend. The Awaiter does nothing on suspension; RoutineScheduler reads the wait later and
 * resumes the routine once it is met. Routine owns the coroutine frame until Release hands it
 * over, while RoutineHandle holds only a weak pointer to the started entry.
 */
#include "platform/engine/Routine.h"

#include <exception>
#include <string>

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RoutineScheduler.h"

namespace platform {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void Routine::promise_type::unhandled_exception() {
    // A routine that throws ends there; the exception does not leave the frame loop.
    try {
        // Once this handler returns, the coroutine reaches its final suspend point, so the
        // scheduler sees it as done and a parent awaiting it goes on.
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("A routine ended with an exception: ") + e.what());
    } catch (...) {
        Debug::LogError("A routine ended with an exception");
    }
}

Routine::promise_type::Awaiter Routine::promise_type::Suspend(RoutineWait w) {
    const auto& t = Engine::Get().time();
    // Except for EndOfFrame, the scheduler resumes only in a frame after this one, so even a wait
    // of 0 seconds lasts until the next frame.
    w.frame = t.frameCount;
    wait = std::move(w);
    return Awaiter{false};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForSeconds w) {
    RoutineWait r;
    r.kind = RoutineWait::Kind::Seconds;
    r.until = Engine::Get().time().time + static_cast<double>(w.seconds);
    return Suspend(std::move(r));
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
    RoutineWait r;
    r.kind = RoutineWait::Kind::NextFrame;
    return Suspend(std::move(r));
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(EndOfFrame) {
    RoutineWait r;
    r.kind = RoutineWait::Kind::EndOfFrame;
    r.inEndOfFrame = Engine::Get().routines().InEndOfFrame();
    return Suspend(std::move(r));
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitUntil&& w) {
    if (!w.condition) return Awaiter{true};
    RoutineWait r;
    r.kind = RoutineWait::Kind::Until;
    r.condition = w.condition;  // a copy: the awaited temporary lives on until the routine resumes
    return Suspend(std::move(r));
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitReporting&& w) {
    if (!w.done || w.done()) return Awaiter{true};
    if (w.report) w.report();
    RoutineWait r;
    r.kind = RoutineWait::Kind::Until;
    r.condition = [done = std::move(w.done), report = std::move(w.report)] {
        if (done()) return true;
        if (report) report();
        return false;
    };
    return Suspend(std::move(r));
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(std::shared_ptr<AsyncOperation> op) {
    if (!op || op->IsDone()) return Awaiter{true};
    RoutineWait r;
    r.kind = RoutineWait::Kind::Operation;
    r.operation = std::move(op);
    return Suspend(std::move(r));
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(Routine&& routine) {
    if (!routine.Valid() || !entry) return Awaiter{true};
    // Start runs the child up to its first wait; if it ends there, the call below finds it not
    // running and this routine goes on without suspending.
    RoutineHandle child = Engine::Get().routines().Start(entry->owner, std::move(routine), entry);
    return await_transform(child);
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(RoutineHandle handle) {
    if (!handle.IsRunning()) return Awaiter{true};
    RoutineWait r;
    r.kind = RoutineWait::Kind::Routine;
    r.other = handle.entry_;
    // Lets Stop on this routine reach the awaited one, and lets Finish resume this routine at once
    // when a child it started ends.
    if (entry) entry->child = handle.entry_;
    return Suspend(std::move(r));
}

bool RoutineHandle::IsRunning() const {
    // The lock fails once the scheduler has dropped the entry, which reads as ended.
    auto e = entry_.lock();
    return e && !e->finished && !e->stopped;
}

void RoutineHandle::Stop() {
    auto e = entry_.lock();
    if (e && Engine::Current()) Engine::Get().routines().Stop(e);
}

}  // namespace platform
