#include <gtest/gtest.h>

#include <memory>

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
    int64_t lastFrame = -1;
    bool frameReleased = false;
};

struct ReleaseMark {
    std::shared_ptr<Trace> trace;
    ~ReleaseMark() { trace->frameReleased = true; }
};

class Runner : public Component {
public:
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
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
};

class Fixture : public EngineTest {
protected:
    GameObject* go = GameObject::Create("Host");
    Runner* runner = go->AddComponent<Runner>();
    std::shared_ptr<Trace> trace = std::make_shared<Trace>();
};

TEST_F(Fixture, WaitForSecondsResumesInTheFirstFrameAtOrPastTheTime) {
    engine->RunFrames(10);
    runner->StartRoutine(Runner::Waits(trace, 1.0f));
    engine->RunFrames(59);
    EXPECT_EQ(trace->steps, 0);
    engine->RunFrame();
    EXPECT_EQ(trace->steps, 1);
    EXPECT_EQ(trace->lastFrame, 70);
}

TEST_F(Fixture, ZeroSecondsAndNextFrameNeverResumeInTheSameFrame) {
    auto zero = std::make_shared<Trace>();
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
    go->SetActive(false);
    EXPECT_TRUE(trace->frameReleased);
    go->SetActive(true);
    engine->RunFrames(3);
    EXPECT_EQ(trace->steps, 1);
}

TEST_F(Fixture, DisablingTheComponentKeepsItsRoutines) {
    runner->StartRoutine(Runner::EveryFrame(trace));
    runner->SetEnabled(false);
    engine->RunFrames(2);
    EXPECT_EQ(trace->steps, 2);
}

TEST_F(Fixture, StartingOnAnInactiveObjectFailsWithAnError) {
    go->SetActive(false);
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
    EXPECT_EQ(other->steps, 3);
}

TEST_F(Fixture, AwaitedRoutineRunsToItsEndAndTheCallerGoesOnAtOnce) {
    runner->StartRoutine(Runner::Parent(trace));
    engine->RunFrames(29);
    EXPECT_EQ(trace->steps, 0);
    engine->RunFrame();
    EXPECT_EQ(trace->steps, 11);
    EXPECT_EQ(trace->lastFrame, 30);
}

TEST_F(Fixture, AwaitingARoutineThatEndsAtOnceDoesNotSuspend) {
    runner->StartRoutine(Runner::AwaitsImmediate(trace));
    EXPECT_EQ(trace->steps, 2);
}

TEST_F(Fixture, DestroyingTheOwnerStopsCallerAndAwaitedRoutine) {
    runner->StartRoutine(Runner::Parent(trace));
    engine->RunFrame();
    Object::DestroyImmediate(go);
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
        co_await EndOfFrame{};
        order->push_back("end2");
    }
};

TEST_F(EngineTest, EndOfFrameResumesAfterLateUpdateAndThenOncePerFrame) {
    auto* probe = GameObject::Create("P")->AddComponent<EndOfFrameProbe>();
    engine->RunFrame();
    probe->order->clear();
    probe->StartRoutine(EndOfFrameProbe::AtEnd(probe->order));
    engine->RunFrame();
    engine->RunFrame();
    EXPECT_EQ(*probe->order, (std::vector<std::string>{"late", "end", "late", "end2"}));
}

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

TEST_F(Fixture, AnExceptionEndsOnlyThatRoutine) {
    runner->StartRoutine(Runner::Throws(trace));
    engine->RunFrames(2);
    EXPECT_TRUE(log->Contains("boom"));
    EXPECT_EQ(engine->runningRoutineCount(), 0u);
}

class SelfDestroyingRoutine : public Component {
public:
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
    EXPECT_EQ(trace->steps, 1);
    EXPECT_TRUE(trace->frameReleased);
}

}  // namespace
