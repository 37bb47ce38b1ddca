/*
 * Tests loading scenes by name or build index, both directly and as an awaited operation. Scenes
 * are registered as builder functions, and loading one destroys the current scene's objects,
 * except for trees kept with DontDestroyOnLoad, before the test looks at what remains. Outside a
 * frame a direct load takes effect at once; requested during a frame it waits for the frame's end.
 * An asynchronous load spreads over three frames and swaps the scenes at the end of the last.
 */
#include <gtest/gtest.h>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "tests/platform/engine/EngineFixture.h"

using namespace platform;

namespace {

class Marker : public Component {
public:
    std::shared_ptr<std::vector<std::string>> woke;
    void Awake() override {
        // A builder's components wake after the whole scene exists.
        if (woke) woke->push_back(std::to_string(gameObject()->transform()->childCount()));
    }
};

class SceneFixture : public EngineTest {
protected:
    SceneFixture() {
        // The builder reads woke when the scene is loaded, not here. The member is declared below
        // but is initialised before this constructor body runs.
        SceneManager::Register("First", 0, [this] {
            GameObject* root = GameObject::Create("FirstRoot");
            // The list is assigned after AddComponent has returned. If Awake ran inside that call
            // it would find a null pointer and record nothing, so the entry "1" proves that waking
            // was put off.
            root->AddComponent<Marker>()->woke = woke;
            GameObject::Create("Child", root->transform());
        });
        SceneManager::Register("Slam", 1, [] { GameObject::Create("SlamRoot"); });
    }
    std::shared_ptr<std::vector<std::string>> woke = std::make_shared<std::vector<std::string>>();
};

TEST_F(SceneFixture, LoadReplacesSceneButKeepsSurvivors) {
    SceneManager::LoadScene(0);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
    EXPECT_EQ(*woke, std::vector<std::string>{"1"});
    GameObject* manager = GameObject::Create("Manager");
    GameObject* managerChild = GameObject::Create("Panel", manager->transform());
    // Marking the root keeps its whole tree, so the Panel child survives along with it.
    Object::DontDestroyOnLoad(manager);
    Ref<GameObject> firstRoot(GameObject::Find("FirstRoot"));
    ASSERT_TRUE(firstRoot);

    SceneManager::LoadScene("Slam");
    EXPECT_FALSE(firstRoot);
    EXPECT_EQ(GameObject::Find("Manager"), manager);
    EXPECT_EQ(GameObject::Find("Manager/Panel"), managerChild);
    EXPECT_NE(GameObject::Find("SlamRoot"), nullptr);
    EXPECT_EQ(SceneManager::ActiveSceneBuildIndex(), 1);

    // A second load shows that the kept object lasts beyond one change of scene.
    SceneManager::LoadScene("First");
    EXPECT_EQ(GameObject::Find("Manager"), manager);
    EXPECT_EQ(GameObject::Find("SlamRoot"), nullptr);
}

TEST_F(SceneFixture, DontDestroyOnLoadOnAChildIsRefused) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent->transform());
    // Survival is granted to root objects alone. The refused child stays in its scene and is
    // destroyed with it on the next load.
    Object::DontDestroyOnLoad(child);
    EXPECT_TRUE(log->Contains("root objects"));
    SceneManager::LoadScene("Slam");
    EXPECT_EQ(GameObject::Find("C"), nullptr);
}

class LoadInUpdate : public Component {
public:
    void Update() override {
        // Asks for the load in the second frame. The first frame passes without a change, so the
        // test can see that the swap belongs to the frame that requested it.
        if (Time::frameCount() == 2) SceneManager::LoadScene("Slam");
    }
};

TEST_F(SceneFixture, LoadInsideAFrameHappensAtItsEnd) {
    SceneManager::LoadScene("First");
    GameObject* survivor = GameObject::Create("Survivor");
    Object::DontDestroyOnLoad(survivor);
    survivor->AddComponent<LoadInUpdate>();
    engine->RunFrame();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
    engine->RunFrame();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Slam");
    EXPECT_EQ(GameObject::Find("FirstRoot"), nullptr);
}

TEST_F(SceneFixture, UnknownSceneLogsAndChangesNothing) {
    SceneManager::LoadScene("First");
    SceneManager::LoadScene("Nowhere");
    // An unknown build index gives a null operation, so a caller has to check the result before
    // awaiting it.
    EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
    EXPECT_TRUE(log->Contains("Nowhere"));
}

struct LoadTrace {
    std::vector<float> progress;
    bool resumed = false;
    bool slamPresentOnResume = false;
};

class Loader : public Component {
public:
    static Routine Load(std::shared_ptr<LoadTrace> trace) {
        auto op = SceneManager::LoadSceneAsync("Slam");
        // Runs inside StartRoutine, before the first wait, and so records the starting progress of
        // 0.
        trace->progress.push_back(op->Progress());
        co_await op;
        trace->resumed = true;
        trace->slamPresentOnResume = GameObject::Find("SlamRoot") != nullptr;
    }
};

class ProgressWatcher : public Component {
public:
    std::shared_ptr<SceneLoadOperation> op;
    std::shared_ptr<LoadTrace> trace;
    void Update() override {
        if (op && !op->IsDone()) trace->progress.push_back(op->Progress());
    }
};

TEST_F(SceneFixture, AsyncLoadReportsProgressAndResumesTheAwaitingRoutine) {
    SceneManager::LoadScene("First");
    GameObject* ui = GameObject::Create("UI");
    // The routine's owner has to outlive the swap. If it belonged to the old scene, the routine
    // would be stopped before it could resume.
    Object::DontDestroyOnLoad(ui);
    auto trace = std::make_shared<LoadTrace>();
    ui->AddComponent<Loader>()->StartRoutine(Loader::Load(trace));
    EXPECT_EQ(trace->progress, std::vector<float>{0.0f});
    engine->RunFrames(2);
    EXPECT_FALSE(trace->resumed);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
    engine->RunFrame();  // the third frame ends with the swap
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Slam");
    // The swap came at the end of the third frame, after routines had their turn, so the waiting
    // routine resumes in the fourth and finds SlamRoot already there.
    EXPECT_FALSE(trace->resumed);
    engine->RunFrame();
    EXPECT_TRUE(trace->resumed);
    EXPECT_TRUE(trace->slamPresentOnResume);
}

TEST_F(SceneFixture, AsyncProgressRisesThenCompletes) {
    auto op = SceneManager::LoadSceneAsync("Slam");
    bool notified = false;
    // The callback holds a reference to the local flag. The loop below runs until the operation is
    // done, so the flag is still in scope when the callback fires.
    op->OnCompleted([&notified] { notified = true; });
    std::vector<float> seen;
    while (!op->IsDone()) {
        seen.push_back(op->Progress());
        engine->RunFrame();
    }
    EXPECT_TRUE(notified);
    EXPECT_EQ(op->Progress(), 1.0f);
    // Progress is read once before each of the three frames the load takes, and each reading must
    // be higher than the one before.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_LT(seen[1], seen[2]);
}

TEST_F(SceneFixture, RoutineOwnedByTheOldSceneDiesWithIt) {
    SceneManager::LoadScene("First");
    auto trace = std::make_shared<LoadTrace>();
    GameObject::Find("FirstRoot")->AddComponent<Loader>()->StartRoutine(Loader::Load(trace));
    // The swap destroys FirstRoot at the end of frame 3. A routine that outlived it would have
    // resumed in frame 4, so five frames are enough to notice.
    engine->RunFrames(5);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Slam");
    EXPECT_FALSE(trace->resumed);
}

}  // namespace
