#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/base/AsyncOperation.h"

namespace platform {

class Component;
class Routine;
struct RoutineEntry;

// Resume in the first frame whose time is at least `seconds` later (never in the same frame).
struct WaitForSeconds {
    float seconds = 0.0f;
};
// Resume in the routine step of the next frame.
struct NextFrame {};
// Resume after rendering, at the end of this frame (of the next one when awaited at that point).
struct EndOfFrame {};
// Resume in the first later frame in which the condition holds. Capture weak handles or values.
// Name the condition before awaiting it: g++ 12 destroys a lambda written inside a co_await
// expression twice, so a temporary lambda is refused here.
//     auto loaded = [op] { return op->IsDone(); };
//     co_await WaitUntil{loaded};
struct WaitUntil {
    WaitUntil() = default;
    template <class F>
    requires std::is_invocable_r_v<bool, F&> WaitUntil(F&& f) : condition(std::forward<F>(f)) {
        static_assert(std::is_lvalue_reference_v<F> || std::is_same_v<std::decay_t<F>, std::function<bool()>>,
                      "name the condition in a local first (see WaitUntil)");
    }
    std::function<bool()> condition;
};
// Wait for work to finish, reporting on it every frame meanwhile (a loading bar, a log line):
// `report` runs in the frame it is awaited and in every later frame until the work is done, never
// after; the routine resumes in the first later frame in which it is done (at once when it is
// done already). Name the callables first, as for WaitUntil.
//     auto bar = [callBack](float progress) { callBack(Loading, progress); };
//     co_await WaitReporting{request.Operation(), bar};    // report gets the operation's Progress()
//     auto written = [&file] { return file.Ready(); };
//     auto full = [callBack] { callBack(Loading, 1.0f); };
//     co_await WaitReporting{written, full};              // any other work: a condition
struct WaitReporting {
    template <class F>
    requires std::is_invocable_v<F&, float> WaitReporting(std::shared_ptr<AsyncOperation> op, F& report) {
        if (!op) return;
        done = [op] { return op->IsDone(); };
        this->report = [op, report]() mutable { report(op->Progress()); };
    }
    template <class D, class F>
    requires(std::is_invocable_r_v<bool, D&>&& std::is_invocable_v<F&>) WaitReporting(D& done, F& report)
        : done(done), report(report) {}

    std::function<bool()> done;
    std::function<void()> report;
};

static_assert(std::is_trivially_destructible_v<WaitForSeconds>);

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, NextFrame, Seconds, EndOfFrame, Until, Operation, Routine };
    Kind kind = Kind::None;
    int64_t frame = 0;          // frame in which the routine suspended
    bool inEndOfFrame = false;  // suspended while end-of-frame routines ran
    double until = 0.0;
    std::function<bool()> condition;
    std::shared_ptr<AsyncOperation> operation;
    std::weak_ptr<RoutineEntry> other;
};

// A handle to a started routine; reads as not running once it ended or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineEntry> entry) : entry_(std::move(entry)) {}
    bool IsRunning() const;
    void Stop();
    explicit operator bool() const { return IsRunning(); }

private:
    friend class Routine;
    std::weak_ptr<RoutineEntry> entry_;
};

// The return type of a timed routine (a C++20 coroutine). A routine does nothing until a
// component starts it (Component::StartRoutine); it then runs at once up to its first wait.
// Parameters are copied into the routine's frame: pass values and weak handles, never references
// to locals, and never write a capturing lambda as a routine.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        RoutineEntry* entry = nullptr;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };

        Awaiter await_transform(WaitForSeconds w);
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(EndOfFrame);
        Awaiter await_transform(WaitUntil&& w);
        Awaiter await_transform(WaitReporting&& w);
        Awaiter await_transform(std::shared_ptr<AsyncOperation> op);
        template <class Op>
        requires(std::derived_from<Op, AsyncOperation> && !std::same_as<Op, AsyncOperation>) Awaiter
            await_transform(std::shared_ptr<Op> op) {
            return await_transform(std::shared_ptr<AsyncOperation>(std::move(op)));
        }
        // Starts the routine on the same component and waits until it ends.
        Awaiter await_transform(Routine&& routine);
        // Waits until an already started routine ends or is stopped.
        Awaiter await_transform(RoutineHandle handle);

    private:
        Awaiter Suspend(RoutineWait w);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

}  // namespace platform
