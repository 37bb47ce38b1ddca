/*
 * Tests coroutines that components start with StartRoutine: when each kind of wait resumes, and
 * what ends a routine early. The routines run up to their first wait inside StartRoutine and are
 * resumed by the engine's frames after that. They write their progress into a shared Trace, which
 * the test owns too and can read after the routine and its object are gone. Stopping is checked
 * through a marker that lives in the coroutine frame and through the engine's count of running
 * routines.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "tests/platform/engine/EngineFixture.h"

using namespace platform;

namespace {

// Counts how far a routine got and whether its frame was released.
struct Trace {
    int steps = 0;
    // Stays -1 until a routine has recorded a resumption.
    int64_t lastFrame = -1;
    bool frameReleased = false;
};

// Kept as a local of a routine, so it lives in the coroutine frame. Its destructor runs when the
// routine finishes or when the frame is destroyed while suspended, and the shared pointer keeps
// the Trace valid for that write.
struct ReleaseMark {
    std::shared_ptr<Trace> trace;
    ~ReleaseMark() { trace->frameReleased = true; }
};

class Runner : public Component {
public:
    // The routines are static and take their state by value. Parameters are copied into the
    // coroutine frame, so a suspended routine depends neither on the Runner nor on the caller's
    // locals.
    static Routine Waits(std::shared_ptr<Trace> trace, float seconds) {
        ReleaseMark mark{trace};
        for (;;) {
            co_await WaitForSeconds{seconds};
            ++trace->steps;
            trace->lastFrame = Time::frameCount();
        }
    }
    static Routine EveryFrame(std::shared_ptr<Trace> trace) {
        ReleaseMark mark{trace};
        for (;;) {
            co_await NextFrame{};
            ++trace->steps;
            trace->lastFrame = Time::frameCount();
        }
    }
    static Routine Child(std::shared_ptr<Trace> trace) {
        co_await WaitForSeconds{0.5f};
        // Adds 10 where the parent adds 1, so a total of 11 shows that both parts ran.
        trace->steps += 10;
    }
    static Routine Parent(std::shared_ptr<Trace> trace) {
        co_await Child(trace);
        ++trace->steps;
        trace->lastFrame = Time::frameCount();
    }
    static Routine Immediate(std::shared_ptr<Trace> trace) {
        ++trace->steps;
        co_return;
    }
    static Routine AwaitsImmediate(std::shared_ptr<Trace> trace) {
        co_await Immediate(trace);
        ++trace->steps;
    }
    static Routine Until(std::shared_ptr<Trace> trace, std::shared_ptr<bool> flag) {
        auto raised = [flag] { return *flag; };
        co_await WaitUntil{raised};
        ++trace->steps;
        trace->lastFrame = Time::frameCount();
    }
    static Routine Throws(std::shared_ptr<Trace> trace) {
        ++trace->steps;
        // Suspending first moves the exception into a later frame, so it surfaces while the engine
        // is resuming routines and not inside StartRoutine.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
};

class Fixture : public EngineTest {
protected:
    // These initialisers run after the EngineTest constructor and in the order written, so go must
    // stay ahead of runner.
    GameObject* go = GameObject::Create("Host");
    Runner* runner = go->AddComponent<Runner>();
    std::shared_ptr<Trace> trace = std::make_shared<Trace>();
};

TEST_F(Fixture, WaitForSecondsResumesInTheFirstFrameAtOrPastTheTime) {
    engine->RunFrames(10);
    runner->StartRoutine(Runner::Waits(trace, 1.0f));
    // The wait starts after frame 10 and 1 s is 60 frames of 1/60 s. Frames 11 to 69 are too
    // early, and frame 70 resumes it.
    engine->RunFrames(59);
    EXPECT_EQ(trace->steps, 0);
    engine->RunFrame();
    EXPECT_EQ(trace->steps, 1);
    EXPECT_EQ(trace->lastFrame, 70);
}

TEST_F(Fixture, ZeroSecondsAndNextFrameNeverResumeInTheSameFrame) {
    auto zero = std::make_shared<Trace>();
    // A zero wait must still suspend until the next frame. If it resumed at once, the endless loop
    // in Waits would never give control back.
    runner->StartRoutine(Runner::Waits(zero, 0.0f));
    runner->StartRoutine(Runner::EveryFrame(trace));
    engine->RunFrames(3);
    EXPECT_EQ(trace->steps, 3);
    EXPECT_EQ(zero->steps, 3);
}

TEST_F(Fixture, StoppedWithoutResumingWhenTheObjectIsDestroyed) {
    runner->StartRoutine(Runner::EveryFrame(trace));
    GameObject* child = GameObject::Create("Child", go->transform());
    auto childTrace = std::make_shared<Trace>();
    child->AddComponent<Runner>()->StartRoutine(Runner::EveryFrame(childTrace));
    engine->RunFrame();
    // The request is queued until the end of the next frame. That frame still resumes both
    // routines, which takes each from 1 step to 2 before their frames are released.
    Object::Destroy(go);
    engine->RunFrame();  // still resumed in the frame that destroys
    EXPECT_EQ(trace->steps, 2);
    EXPECT_TRUE(trace->frameReleased);
    EXPECT_TRUE(childTrace->frameReleased);
    engine->RunFrames(3);
    EXPECT_EQ(trace->steps, 2);
    EXPECT_EQ(childTrace->steps, 2);
    EXPECT_EQ(engine->runningRoutineCount(), 0u);
}

TEST_F(Fixture, StoppedByDeactivationAndNotRestartedByReactivation) {
    GameObject* child = GameObject::Create("Child", go->transform());
    auto* r = child->AddComponent<Runner>();
    r->StartRoutine(Runner::EveryFrame(trace));
    engine->RunFrame();
    // The routine belongs to the child, whose own flag does not change. Deactivating the parent is
    // enough to stop it, and its frame is released within this call.
    go->SetActive(false);
    EXPECT_TRUE(trace->frameReleased);
    go->SetActive(true);
    engine->RunFrames(3);
    EXPECT_EQ(trace->steps, 1);
}

TEST_F(Fixture, DisablingTheComponentKeepsItsRoutines) {
    runner->StartRoutine(Runner::EveryFrame(trace));
    // Only the component is switched off here, not its object, so the routine goes on stepping
    // once a frame.
    runner->SetEnabled(false);
    engine->RunFrames(2);
    EXPECT_EQ(trace->steps, 2);
}

TEST_F(Fixture, StartingOnAnInactiveObjectFailsWithAnError) {
    go->SetActive(false);
    // The call still returns a handle, one that is not running, and the routine body does not take
    // a step.
    RoutineHandle h = runner->StartRoutine(Runner::EveryFrame(trace));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(log->Contains("inactive"));
    engine->RunFrames(2);
    EXPECT_EQ(trace->steps, 0);
}

TEST_F(Fixture, HandleStopsOneRoutine) {
    auto other = std::make_shared<Trace>();
    RoutineHandle h = runner->StartRoutine(Runner::EveryFrame(trace));
    runner->StartRoutine(Runner::EveryFrame(other));
    engine->RunFrame();
    runner->StopRoutine(h);
    EXPECT_FALSE(h.IsRunning());
    engine->RunFrames(2);
    EXPECT_EQ(trace->steps, 1);
    // One step before the stop and two after it give 3, so stopping the first routine did not
    // touch the second.
    EXPECT_EQ(other->steps, 3);
}

TEST_F(Fixture, AwaitedRoutineRunsToItsEndAndTheCallerGoesOnAtOnce) {
    runner->StartRoutine(Runner::Parent(trace));
    // Child waits 0.5 s, which is 30 frames. In frame 30 it adds 10 and Parent goes on in that
    // same frame to add 1, giving 11.
    engine->RunFrames(29);
    EXPECT_EQ(trace->steps, 0);
    engine->RunFrame();
    EXPECT_EQ(trace->steps, 11);
    EXPECT_EQ(trace->lastFrame, 30);
}

TEST_F(Fixture, AwaitingARoutineThatEndsAtOnceDoesNotSuspend) {
    runner->StartRoutine(Runner::AwaitsImmediate(trace));
    // No frame has run: both steps happened inside StartRoutine, one in the awaited routine and
    // one in its caller.
    EXPECT_EQ(trace->steps, 2);
}

TEST_F(Fixture, DestroyingTheOwnerStopsCallerAndAwaitedRoutine) {
    runner->StartRoutine(Runner::Parent(trace));
    engine->RunFrame();
    Object::DestroyImmediate(go);
    // One second is well past Child's 0.5 s wait, so a surviving routine would have added its
    // steps by now.
    engine->RunSeconds(1.0);
    EXPECT_EQ(trace->steps, 0);
    EXPECT_EQ(engine->runningRoutineCount(), 0u);
}

TEST_F(Fixture, WaitUntilResumesInTheFrameAfterTheConditionHolds) {
    auto flag = std::make_shared<bool>(false);
    runner->StartRoutine(Runner::Until(trace, flag));
    engine->RunFrames(5);
    EXPECT_EQ(trace->steps, 0);
    *flag = true;
    // The flag was raised after frame 5, and the condition is looked at again in frame 6, where
    // the routine resumes.
    engine->RunFrame();
    EXPECT_EQ(trace->steps, 1);
    EXPECT_EQ(trace->lastFrame, 6);
}

class EndOfFrameProbe : public Component {
public:
    std::shared_ptr<std::vector<std::string>> order = std::make_shared<std::vector<std::string>>();
    void LateUpdate() override { order->push_back("late"); }
    static Routine AtEnd(std::shared_ptr<std::vector<std::string>> order) {
        co_await EndOfFrame{};
        order->push_back("end");
        // Awaited while the end of a frame is being handled, this must wait for the end of the
        // following frame. Otherwise "end2" would come before the second "late".
        co_await EndOfFrame{};
        order->push_back("end2");
    }
};

TEST_F(EngineTest, EndOfFrameResumesAfterLateUpdateAndThenOncePerFrame) {
    auto* probe = GameObject::Create("P")->AddComponent<EndOfFrameProbe>();
    engine->RunFrame();
    // The warm-up frame has already logged a "late", which would shift the expected list.
    probe->order->clear();
    probe->StartRoutine(EndOfFrameProbe::AtEnd(probe->order));
    engine->RunFrame();
    engine->RunFrame();
    EXPECT_EQ(*probe->order, (std::vector<std::string>{"late", "end", "late", "end2"}));
}

// An operation that finishes when the test sets done, so the frame of completion is chosen
// exactly.
struct ManualOperation : AsyncOperation {
    bool done = false;
    bool IsDone() const override { return done; }
    float Progress() const override { return done ? 1.0f : 0.0f; }
};

Routine AwaitOperation(std::shared_ptr<ManualOperation> op, std::shared_ptr<Trace> trace) {
    co_await op;
    ++trace->steps;
    trace->lastFrame = Time::frameCount();
}

TEST_F(Fixture, AsyncOperationResumesTheFrameAfterItIsDone) {
    auto op = std::make_shared<ManualOperation>();
    runner->StartRoutine(AwaitOperation(op, trace));
    engine->RunFrames(3);
    EXPECT_EQ(trace->steps, 0);
    op->done = true;
    engine->RunFrame();
    EXPECT_EQ(trace->steps, 1);
}

struct Reports {
    std::vector<float> progress;  // what the report saw, one entry a call
    std::vector<int64_t> frames;  // the frame of each call
    int64_t resumedIn = -1;
};

Routine AwaitReporting(std::shared_ptr<ManualOperation> op, std::shared_ptr<float> progress,
                       std::shared_ptr<Reports> reports) {
    // Takes its completion from the wrapped operation but its progress from a shared float.
    // ManualOperation alone reports just 0 or 1, and the test needs values in between.
    struct Shown : ManualOperation {
        std::shared_ptr<ManualOperation> inner;
        std::shared_ptr<float> progress;
        bool IsDone() const override { return inner->IsDone(); }
        float Progress() const override { return *progress; }
    };
    auto shown = std::make_shared<Shown>();
    shown->inner = op;
    shown->progress = progress;
    auto report = [reports](float p) {
        reports->progress.push_back(p);
        reports->frames.push_back(Time::frameCount());
    };
    co_await WaitReporting{shown, report};
    reports->resumedIn = Time::frameCount();
}

// The bar is drawn in the frame the wait starts and in each frame until the work is done, with
// the progress of that frame, and never once it is done; done work reports nothing.
TEST_F(Fixture, WaitReportingReportsEveryFrameUntilTheWorkIsDone) {
    auto op = std::make_shared<ManualOperation>();
    auto progress = std::make_shared<float>(0.0f);
    auto reports = std::make_shared<Reports>();
    engine->RunFrame();
    const int64_t start = Time::frameCount();
    // The first report is made inside this call, with progress 0 and the frame number still at
    // start. The two frames that follow report 0.25 and 0.5.
    runner->StartRoutine(AwaitReporting(op, progress, reports));
    *progress = 0.25f;
    engine->RunFrame();
    *progress = 0.5f;
    engine->RunFrame();
    op->done = true;
    // The work is done before frame start + 3, so that frame resumes the routine without another
    // report. The two extra frames show that nothing follows.
    engine->RunFrames(3);
    EXPECT_EQ(reports->progress, (std::vector<float>{0.0f, 0.25f, 0.5f}));
    EXPECT_EQ(reports->frames, (std::vector<int64_t>{start, start + 1, start + 2}));
    EXPECT_EQ(reports->resumedIn, start + 3);

    auto done = std::make_shared<Reports>();
    // The operation is already done, so the routine runs straight through inside StartRoutine, in
    // the current frame and without a report.
    runner->StartRoutine(AwaitReporting(op, progress, done));
    EXPECT_TRUE(done->progress.empty());
    EXPECT_EQ(done->resumedIn, Time::frameCount());
}

// Work that is no operation: a condition, and a report that runs until it holds.
Routine AwaitCondition(std::shared_ptr<bool> ready, std::shared_ptr<int> reports) {
    auto isReady = [ready] { return *ready; };
    auto count = [reports] { ++*reports; };
    co_await WaitReporting{isReady, count};
    *reports += 100;
}

TEST_F(Fixture, WaitReportingTakesAConditionForOtherWork) {
    auto ready = std::make_shared<bool>(false);
    auto reports = std::make_shared<int>(0);
    runner->StartRoutine(AwaitCondition(ready, reports));
    engine->RunFrames(2);
    // One report at the start and one in each of two frames make 3. Once the condition holds, no
    // more are added and the final 100 gives 103.
    EXPECT_EQ(*reports, 3);
    *ready = true;
    engine->RunFrames(2);
    EXPECT_EQ(*reports, 103);
}

TEST_F(Fixture, AnExceptionEndsOnlyThatRoutine) {
    runner->StartRoutine(Runner::Throws(trace));
    // The first frame resumes the routine and catches its exception, which is logged. The second
    // shows that the engine keeps running after dropping it.
    engine->RunFrames(2);
    EXPECT_TRUE(log->Contains("boom"));
    EXPECT_EQ(engine->runningRoutineCount(), 0u);
}

class SelfDestroyingRoutine : public Component {
public:
    // Takes a handle to the component and not a plain pointer, since the component goes away while
    // this routine is still running.
    static Routine Run(Ref<SelfDestroyingRoutine> self, std::shared_ptr<Trace> trace) {
        ReleaseMark mark{trace};
        co_await NextFrame{};
        Object::DestroyImmediate(self->gameObject());
        ++trace->steps;  // the routine's own frame is still valid up to its next wait
        co_await NextFrame{};
        trace->steps += 100;
    }
};

TEST_F(Fixture, ARoutineMayDestroyItsOwnObject) {
    auto* c = GameObject::Create("S")->AddComponent<SelfDestroyingRoutine>();
    c->StartRoutine(SelfDestroyingRoutine::Run(c, trace));
    engine->RunFrames(3);
    // The step after the destroy counts, but the routine is not resumed from its next wait, so the
    // 100 is not added and the marker is released.
    EXPECT_EQ(trace->steps, 1);
    EXPECT_TRUE(trace->frameReleased);
}

}  // namespace
