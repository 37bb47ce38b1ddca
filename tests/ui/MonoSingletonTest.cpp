/*
 * Checks how MonoSingleton finds and caches its one live manager. Instance() is expected to return
 * the first manager or null, to report duplicates in the log, and to search again once the cache
 * has been emptied. The tests add managers to fresh objects and read the result through Instance()
 * and the log.
 */
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "tests/platform/engine/EngineFixture.h"
#include "ui/MonoSingleton.h"

using namespace platform;

namespace furnish {
namespace {

// Named so that the interface tests share a prefix for ctest -R.
using UiMonoSingletonTest = EngineTest;

class TestManager : public MonoSingleton<TestManager> {};

TEST_F(UiMonoSingletonTest, NoManagerGivesNoneAndLogsNothing) {
    EXPECT_EQ(TestManager::Instance(), nullptr);
    EXPECT_TRUE(log->Lines().empty());
}

TEST_F(UiMonoSingletonTest, TwoManagersGiveTheFirstAndLogOnceForThatLookup) {
    auto* first = GameObject::Create("First")->AddComponent<TestManager>();
    GameObject::Create("Second")->AddComponent<TestManager>();
    EXPECT_EQ(TestManager::Instance(), first);
    EXPECT_EQ(TestManager::Instance(), first);
    // Two lookups, one message: the second is answered from the cache, without a new search that
    // would have met both managers again.
    EXPECT_EQ(log->Count("More than 1!"), 1);
}

TEST_F(UiMonoSingletonTest, DestroyingADuplicateEmptiesTheCache) {
    auto* first = GameObject::Create("First")->AddComponent<TestManager>();
    GameObject* second = GameObject::Create("Second");
    second->AddComponent<TestManager>();
    EXPECT_EQ(TestManager::Instance(), first);
    Object::Destroy(second);
    // Destroy() is deferred, unlike DestroyImmediate(); the frame carries it out before the next
    // lookup.
    engine->RunFrame();
    EXPECT_EQ(TestManager::Instance(), first);
    // The refill found one manager only: no second line.
    EXPECT_EQ(log->Count("More than 1!"), 1);
}

TEST_F(UiMonoSingletonTest, DuplicateDestroyedDuringItsStartupLeavesTheSurvivor) {
    struct SelfCheckingManager : MonoSingleton<SelfCheckingManager> {
        void Awake() override {
            // The new manager counts itself too, so a size of 2 means an older one is alive and
            // the newcomer removes its own object.
            if (FindObjectsOfType<SelfCheckingManager>().size() >= 2) Destroy(gameObject());
        }
    };
    auto* survivor = GameObject::Create("Old")->AddComponent<SelfCheckingManager>();
    EXPECT_EQ(SelfCheckingManager::Instance(), survivor);
    GameObject::Create("New")->AddComponent<SelfCheckingManager>();
    EXPECT_EQ(SelfCheckingManager::Instance(), survivor);
    engine->RunFrame();
    EXPECT_EQ(SelfCheckingManager::Instance(), survivor);
    EXPECT_EQ(Object::FindObjectsOfType<SelfCheckingManager>().size(), 1u);
}

TEST_F(UiMonoSingletonTest, DestroyedCachedManagerReadsAsNoneAndTheNextIsFound) {
    GameObject* a = GameObject::Create("A");
    a->AddComponent<TestManager>();
    EXPECT_NE(TestManager::Instance(), nullptr);
    Object::DestroyImmediate(a);
    EXPECT_EQ(TestManager::Instance(), nullptr);
    auto* b = GameObject::Create("B")->AddComponent<TestManager>();
    EXPECT_EQ(TestManager::Instance(), b);
    // A was gone before B was added, so no search met two managers.
    EXPECT_EQ(log->Count("More than 1!"), 0);
}

}  // namespace
}  // namespace furnish
