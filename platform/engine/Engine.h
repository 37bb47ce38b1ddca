#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/base/MainThreadQueue.h"
#include "platform/engine/Ref.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/SceneLoadOperation.h"

namespace platform {

class Component;
class GameObject;
class Object;
class Scene;
class Transform;
class TweenRunner;
class InputState;
class Preferences;

// Where the systems that the engine itself knows nothing of (input, physics, rendering, the
// host) plug into the frame.
enum class SystemPhase { Input, Physics, Render, FrameEnd };

// The engine: one per process at a time; the static facades (Time, SceneManager, Object::Destroy,
// Debug, ...) reach it through Engine::Get(). A frame runs, in order: the main-thread queue and
// the Input systems; Start of new components; Update in creation order; routines waiting for the
// next frame, for time, a condition or an operation; LateUpdate; tweens; Physics and Render
// systems; end-of-frame routines; FrameEnd systems; deferred destruction; pending scene loads.
class Engine {
public:
    // The engine starts on the deterministic test clock at 60 frames per second.
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static Engine* Current();

    MainThreadQueue& mainThreadQueue() { return mainThreadQueue_; }

    // Every frame lasts exactly `frameSeconds`.
    void UseTestClock(double frameSeconds = 1.0 / 60.0);
    // Frame durations measured on the steady clock (capped at a third of a second).
    void UseRealClock();
    bool usesTestClock() const { return testClock_; }
    double frameDuration() const { return testFrameSeconds_; }

    void RunFrame();
    void RunFrames(int64_t count);
    // Runs frames until at least `seconds` of frame time have passed.
    void RunSeconds(double seconds);
    bool inFrame() const { return inFrame_; }

    int AddSystem(SystemPhase phase, std::function<void()> system);
    void RemoveSystem(int id);

    // Objects created between Begin and End are activated (Awake, OnEnable) together at End, so
    // that a builder's components see the whole subtree when they wake.
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();

    RoutineScheduler& routines() { return routines_; }
    TweenRunner& tweens() { return *tweens_; }
    InputState& input() { return *input_; }
    Preferences& preferences();
    // Saves and drops the preferences store so that the next use opens it in the new data root.
    void ResetPreferences();

    // Counts for benchmarks and tests.
    size_t liveComponentCount() const;
    size_t runningRoutineCount() const { return routines_.RunningCount(); }

    // Internals of the static facades.
    struct TimeState {
        double time = 0.0;
        double unscaledTime = 0.0;
        double deltaTime = 0.0;
        double unscaledDeltaTime = 0.0;
        double realtimeSinceStartup = 0.0;
        double timeScale = 1.0;
        int64_t frameCount = 0;
    };
    const TimeState& time() const { return time_; }
    void SetTimeScale(double scale) { time_.timeScale = scale < 0 ? 0 : scale; }

    struct AppSettings {
        int targetFrameRate = -1;
        bool screenNeverSleeps = false;
        std::string dataRoot;
        std::string persistentDataPath;
        bool quitRequested = false;
    };
    AppSettings& app() { return app_; }

    GameObject* CreateGameObject(std::string name, Transform* parent);
    void SetActive(GameObject* go, bool active);
    void SetEnabled(Component* c, bool enabled);
    void SetParent(Transform* child, Transform* parent, bool worldPositionStays);
    void SetSiblingIndex(Transform* t, int index);
    void Destroy(Object* object, float delay);
    void DestroyImmediate(Object* object);
    GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays);
    void DontDestroyOnLoad(Object* object);
    void AttachComponent(GameObject* go, std::unique_ptr<Component> c, bool wantsUpdate,
                         bool wantsLateUpdate);
    std::vector<Component*> FindComponents(std::type_index query, bool (*matches)(const Component*),
                                           bool includeInactive);
    std::vector<GameObject*> AllRoots() const;
    Scene* activeScene() const;
    Scene* sceneOfRoot(const GameObject* root) const;

    void RegisterScene(std::string name, int buildIndex, std::function<void()> build);
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);
    int AddSceneLoadedListener(std::function<void(const std::string&)> listener);
    void RemoveSceneLoadedListener(int id);
    // Frames an asynchronous load takes, the last one completing it.
    void SetAsyncLoadFrames(int frames) { asyncLoadFrames_ = frames < 1 ? 1 : frames; }

    using ResourceBuilder = std::function<void(GameObject& root)>;
    void RegisterResource(std::string name, ResourceBuilder build);
    bool HasResource(std::string_view name) const;
    GameObject* LoadResource(std::string_view name);
    GameObject* InstantiateResource(std::string_view name, Transform* parent);

private:
    struct SceneEntry {
        std::string name;
        int buildIndex;
        std::function<void()> build;
    };
    struct PendingLoad {
        const SceneEntry* entry;
        std::shared_ptr<SceneLoadOperation> op;
        int framesLeft;
    };
    struct System {
        int id;
        SystemPhase phase;
        std::function<void()> run;
    };
    struct TypeBucket {
        std::vector<Component*> components;
    };
    struct PendingDestroy {
        Ref<Object> object;
        double at;
    };

    void AdvanceClock();
    void RunSystems(SystemPhase phase);
    void RunStarts();
    void RunDestroyQueue();
    void RunPendingLoads();
    void CompactUpdateLists();
    void RequestRefresh(Component* c);
    void RefreshLive(Component* c);
    void PropagateActive(GameObject* go);
    void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) const;
    void DestroyObjectNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void Unregister(Component* c);
    const SceneEntry* FindScene(std::string_view name) const;
    const SceneEntry* FindScene(int buildIndex) const;
    void LoadSceneNow(const SceneEntry& entry);
    std::unique_ptr<GameObject> TakeFromOwner(GameObject* go);
    void InsertIntoOwner(std::unique_ptr<GameObject> go, Transform* parent, Scene* scene, int index);
    std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject* go);
    bool IsTemplate(const GameObject* go) const;
    void ReportNoScene(std::string_view what) const;

    MainThreadQueue mainThreadQueue_;
    TimeState time_;
    AppSettings app_;
    bool testClock_ = true;
    double testFrameSeconds_ = 1.0 / 60.0;
    std::chrono::steady_clock::time_point startWall_;
    std::chrono::steady_clock::time_point lastWall_;
    bool inFrame_ = false;
    int batchDepth_ = 0;
    std::vector<Ref<Component>> batchPending_;

    std::vector<std::unique_ptr<Scene>> scenes_;  // loaded scenes; the first is the active one
    std::unique_ptr<Scene> dontDestroyScene_;
    std::unique_ptr<Scene> templateScene_;
    std::vector<SceneEntry> sceneEntries_;
    std::vector<PendingLoad> pendingLoads_;
    const SceneEntry* pendingImmediateLoad_ = nullptr;
    int asyncLoadFrames_ = 3;
    std::vector<std::pair<int, std::function<void(const std::string&)>>> sceneLoadedListeners_;
    int nextListenerId_ = 1;

    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_;
    size_t updateHoles_ = 0;
    std::unordered_map<std::type_index, TypeBucket> registry_;
    std::vector<Ref<Component>> startQueue_;
    std::vector<PendingDestroy> destroyQueue_;
    uint64_t nextSerial_ = 1;
    size_t componentCount_ = 0;

    std::vector<System> systems_;
    int nextSystemId_ = 1;

    std::unordered_map<std::string, ResourceBuilder> resources_;
    std::unordered_map<std::string, Ref<GameObject>> loadedTemplates_;

    RoutineScheduler routines_;
    std::unique_ptr<TweenRunner> tweens_;
    std::unique_ptr<InputState> input_;
    std::unique_ptr<Preferences> preferences_;
};

}  // namespace platform
