/*
 * Runs the scene: it owns objects through scenes and parents, keeps lists of their components, and
 * drives lifecycle steps, routines, tweens and systems from RunFrame. Creation, activation and
 * reparenting lead to RefreshLive, which decides on Awake, OnEnable and OnDisable; Start waits in
 * a queue for the next frame's start step. Callbacks may create or destroy almost anything, so
 * loops around them hold Refs, walk by index or work on copies. Batches postpone callbacks until a
 * copied or built tree is complete, and scene loads asked for during a frame wait for its end.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "platform/engine/Component.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/InputState.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TweenRunner.h"

namespace platform {

namespace {

// The one running engine: set by the constructor, cleared at the end of the destructor. Get aborts
// when it is null, while Current simply returns null.
Engine* current = nullptr;

// The default data root: $XDG_DATA_HOME/furnish, else ~/.local/share/furnish.
std::string DefaultDataRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/furnish";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/furnish";
    // With neither variable usable, the root is relative to the working directory.
    return "furnish-data";
}

// Build index 3 becomes "#3", which sets it apart from a scene name in the error message.
std::string BuildIndexName(int buildIndex) {
    std::string s = std::to_string(buildIndex);
    s.insert(s.begin(), '#');
    return s;
}

}  // namespace

namespace detail {

// Redirects handles inside a fresh copy. If an original's component refers to its own child, the
// copied handle still points at the original child until Apply switches it to the copied one.
class CloneRemap {
public:
    std::unordered_map<const Object*, Object*> copies;
    std::unordered_set<RefBase*> refs;

    void Apply() {
        for (RefBase* ref : refs) {
            Object* target = ref->GetObject();
            if (!target) continue;
            auto it = copies.find(target);
            // Targets outside the copied subtree have no entry, so those handles go on pointing at
            // the shared object.
            if (it != copies.end()) ref->block_ = BlockOf(it->second);
        }
    }
};

// This and the next two functions use activeCloneRemap without a check, so they may only be called
// while Instantiate has it set.
void NoteCopiedRef(RefBase* ref) {
    activeCloneRemap->refs.insert(ref);
}
void ForgetCopiedRef(RefBase* ref) {
    // A handle that goes away during cloning must leave the set, or Apply would follow a dead
    // address.
    activeCloneRemap->refs.erase(ref);
}
void MoveCopiedRef(RefBase* from, RefBase* to) {
    // Only a handle that was already noted passes its place on; moving an unrelated one must not
    // enlist it.
    if (activeCloneRemap->refs.erase(from) > 0) activeCloneRemap->refs.insert(to);
}

std::vector<Component*> FindComponents(std::type_index query, ComponentMatcher matches,
                                       bool includeInactive) {
    return Engine::Get().FindComponents(query, matches, includeInactive);
}

}  // namespace detail

Engine::Engine() {
    if (current) {
        std::fputs("fatal: a second platform::Engine was created while one is running\n", stderr);
        std::abort();
    }
    // Set before the scenes and helpers below are made, so Engine::Get already works in their
    // constructors.
    current = this;
    startWall_ = lastWall_ = std::chrono::steady_clock::now();
    app_.dataRoot = DefaultDataRoot();
    // activeScene takes the front of this list without checking, so there must be a scene from the
    // start.
    scenes_.push_back(std::make_unique<Scene>("Untitled", -1));
    dontDestroyScene_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    templateScene_ = std::make_unique<Scene>("Templates", -1);
    tweens_ = std::make_unique<TweenRunner>();
    input_ = std::make_unique<InputState>();
}

Engine::~Engine() {
    // Everything is destroyed the regular way so that OnDisable and OnDestroy run.
    tweens_->KillAll();
    for (GameObject* root : AllRoots())
        DestroyImmediate(root);
    // AllRoots leaves templates out, so they get a pass of their own. The pointers are copied
    // first because each destruction erases from roots_.
    std::vector<GameObject*> templates;
    for (const auto& root : templateScene_->roots_)
        templates.push_back(root.get());
    for (GameObject* t : templates)
        DestroyImmediate(t);
    routines_.Clear();
    // Saved after the OnDestroy calls so that what they change is written too. The current pointer
    // is cleared last because those callbacks may still use Engine::Get.
    if (preferences_) preferences_->Save();
    current = nullptr;
}

Engine& Engine::Get() {
    if (!current) {
        std::fputs("fatal: the platform engine is used before a platform::Engine exists\n", stderr);
        std::abort();
    }
    return *current;
}

Engine* Engine::Current() {
    return current;
}

Preferences& Engine::preferences() {
    // Opened on first use, so a data root set before then is the one that counts.
    if (!preferences_) preferences_ = std::make_unique<Preferences>(app_.dataRoot + "/prefs.json");
    return *preferences_;
}

void Engine::ResetPreferences() {
    if (preferences_) preferences_->Save();
    preferences_.reset();
}

void Engine::UseTestClock(double frameSeconds) {
    testClock_ = true;
    // A zero or negative step would stop time and keep RunSeconds from ending, so it falls back to
    // 1/60 s.
    testFrameSeconds_ = frameSeconds > 0 ? frameSeconds : 1.0 / 60.0;
}

void Engine::UseRealClock() {
    testClock_ = false;
    // Restarts the measurement; otherwise the whole time spent on the test clock would arrive as
    // one step.
    lastWall_ = std::chrono::steady_clock::now();
}

void Engine::AdvanceClock() {
    ++time_.frameCount;
    double dt;
    if (testClock_) {
        dt = testFrameSeconds_;
        time_.realtimeSinceStartup = time_.realtimeSinceStartup + dt;
    } else {
        auto now = std::chrono::steady_clock::now();
        dt = std::chrono::duration<double>(now - lastWall_).count();
        lastWall_ = now;
        time_.realtimeSinceStartup = std::chrono::duration<double>(now - startWall_).count();
        // Caps the step after a stall: a 2 s pause advances unscaledTime by only a third of a
        // second, while realtimeSinceStartup, set above, has the full 2 s.
        dt = std::min(dt, 1.0 / 3.0);
    }
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    // Only deltaTime and time follow timeScale; at 0 they stand still while the unscaled values
    // run on.
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    if (testClock_ && time_.timeScale == 1.0) {
        // Multiplying rather than summing keeps long test runs free of drift.
        time_.time = time_.unscaledTime = static_cast<double>(time_.frameCount) * testFrameSeconds_;
        time_.realtimeSinceStartup = time_.time;
    }
}

void Engine::RunFrame() {
    if (inFrame_) {
        Debug::LogError("RunFrame called from inside a frame; ignored");
        return;
    }
    inFrame_ = true;
    AdvanceClock();
    // Work queued for the main thread runs before input, Start and Update, so all of them see its
    // effects in this frame.
    mainThreadQueue_.Drain();
    input_->now = time_.unscaledTime;
    input_->BeginFrame();
    RunSystems(SystemPhase::Input);
    RunStarts();

    // Walked by index because an Update may attach components and make the vector reallocate. Such
    // newcomers are not started yet and wait for the next frame; destroyed ones have left a null
    // entry.
    for (size_t i = 0; i < updaters_.size(); ++i) {
        Component* c = updaters_[i];
        if (c && c->live_ && c->started_) c->Update();
    }
    routines_.Tick(RoutineScheduler::Phase::Routines, time_.frameCount, time_.time);
    for (size_t i = 0; i < lateUpdaters_.size(); ++i) {
        Component* c = lateUpdaters_[i];
        if (c && c->live_ && c->started_) c->LateUpdate();
    }
    // Tweens take the scaled step, so they pause with timeScale 0, and they run after LateUpdate
    // but before rendering.
    tweens_->Tick(time_.deltaTime, time_.frameCount);
    RunSystems(SystemPhase::Physics);
    RunSystems(SystemPhase::Render);
    routines_.Tick(RoutineScheduler::Phase::EndOfFrame, time_.frameCount, time_.time);
    RunSystems(SystemPhase::FrameEnd);
    // Objects due for destruction go before a pending scene load replaces the scene. Closing the
    // gaps comes last, when nothing is walking the update lists any more.
    RunDestroyQueue();
    RunPendingLoads();
    CompactUpdateLists();
    inFrame_ = false;
}

void Engine::RunFrames(int64_t count) {
    for (int64_t i = 0; i < count; ++i)
        RunFrame();
}

void Engine::RunSeconds(double seconds) {
    // The small margin keeps a rounding error from costing an extra frame: 0.5 s at test steps of
    // 0.1 s runs 5 frames, even if the sum ends a hair short.
    double end = time_.unscaledTime + seconds - 1e-9;
    while (time_.unscaledTime < end)
        RunFrame();
}

int Engine::AddSystem(SystemPhase phase, std::function<void()> system) {
    int id = nextSystemId_++;
    systems_.push_back({id, phase, std::move(system)});
    return id;
}

void Engine::RemoveSystem(int id) {
    for (auto& s : systems_) {
        // Only emptied here, because a system may remove itself or another while RunSystems is
        // walking the list; RunSystems erases the empty entries afterwards.
        if (s.id == id) s.run = nullptr;
    }
}

void Engine::RunSystems(SystemPhase phase) {
    for (size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i].phase == phase && systems_[i].run) {
            auto run = systems_[i].run;  // a system may add or remove systems
            run();
        }
    }
    systems_.erase(std::remove_if(systems_.begin(), systems_.end(), [](const System& s) { return !s.run; }),
                   systems_.end());
}

void Engine::RunStarts() {
    // Components created by a Start get theirs in the same step.
    while (!startQueue_.empty()) {
        std::vector<Ref<Component>> batch;
        // Taking the batch out lets a Start queue more components without disturbing this loop;
        // the outer loop then picks them up.
        batch.swap(startQueue_);
        for (auto& ref : batch) {
            Component* c = ref.Get();
            if (!c) continue;
            // Cleared even when Start is skipped below, so a component disabled in the meantime is
            // queued again once it is re-enabled.
            c->startQueued_ = false;
            if (c->started_ || !c->live_) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

size_t Engine::liveComponentCount() const {
    return componentCount_;
}

// ---- creation and activation ----

GameObject* Engine::CreateGameObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(GameObject::Token{}, std::move(name));
    GameObject* go = owned.get();
    auto transform = std::make_unique<Transform>();
    go->transform_ = transform.get();
    transform->gameObject_ = go;
    transform->serial_ = nextSerial_++;
    // The transform gets no Awake call and bypasses AttachComponent, so it is neither in the
    // registry nor in the component count.
    transform->awoken_ = true;
    go->components_.push_back(std::move(transform));
    // A parent that is being destroyed would take the new object with it, so the object becomes a
    // root of the active scene instead.
    if (parent && (parent->gameObject()->destroying_)) parent = nullptr;
    InsertIntoOwner(std::move(owned), parent, parent ? nullptr : activeScene(), -1);
    go->activeInHierarchy_ = parent ? parent->gameObject()->activeInHierarchy_ : true;
    return go;
}

void Engine::AttachComponent(GameObject* go, std::unique_ptr<Component> c, bool wantsUpdate,
                             bool wantsLateUpdate) {
    Component* raw = c.get();
    raw->gameObject_ = go;
    // Serials rise in the order of attachment; FindComponents sorts by them.
    raw->serial_ = nextSerial_++;
    raw->wantsUpdate_ = wantsUpdate;
    raw->wantsLateUpdate_ = wantsLateUpdate;
    go->components_.push_back(std::move(c));
    ++componentCount_;
    auto& bucket = registry_[std::type_index(typeid(*raw))];
    // Remembering its own position lets Unregister remove the component without a search.
    raw->registrySlot_ = static_cast<int32_t>(bucket.components.size());
    bucket.components.push_back(raw);
    if (wantsUpdate) {
        raw->updateSlot_ = static_cast<int32_t>(updaters_.size());
        updaters_.push_back(raw);
    }
    if (wantsLateUpdate) {
        raw->lateUpdateSlot_ = static_cast<int32_t>(lateUpdaters_.size());
        lateUpdaters_.push_back(raw);
    }
    // On an inactive object nothing runs yet; PropagateActive asks for the refresh when the object
    // is activated.
    if (go->activeInHierarchy_) RequestRefresh(raw);
}

void Engine::RequestRefresh(Component* c) {
    if (batchDepth_ > 0) {
        // Held as a Ref, since the component may be gone by the time the batch ends.
        batchPending_.emplace_back(c);
        return;
    }
    RefreshLive(c);
}

void Engine::EndBatch() {
    // Batches nest and only the outermost end runs the postponed steps. The depth is 0 by then, so
    // refreshes requested by those steps happen at once.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    std::vector<Ref<Component>> pending;
    pending.swap(batchPending_);
    for (auto& ref : pending) {
        if (Component* c = ref.Get()) RefreshLive(c);
    }
}

void Engine::RefreshLive(Component* c) {
    if (c->destroying_) return;
    // Awake may destroy this very component; the guard then reads as none and c must not be
    // touched again.
    Ref<Component> guard(c);
    GameObject* go = c->gameObject_;
    if (go->activeInHierarchy_ && !c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        if (!guard) return;
    }
    // Worked out after Awake, which may have disabled the component or deactivated its object; in
    // that case OnEnable does not follow.
    bool want = go->activeInHierarchy_ && c->enabled_ && !c->destroying_;
    if (want && !c->live_) {
        // Set before OnEnable so that a refresh caused from inside it does not call it a second
        // time.
        c->live_ = true;
        if (!c->started_ && !c->startQueued_) {
            c->startQueued_ = true;
            startQueue_.push_back(guard);
        }
        c->OnEnable();
    } else if (!want && c->live_) {
        c->live_ = false;
        c->OnDisable();
    }
}

void Engine::SetEnabled(Component* c, bool enabled) {
    // A transform cannot be disabled; the request is ignored.
    if (dynamic_cast<Transform*>(c)) return;
    if (c->enabled_ == enabled) return;
    c->enabled_ = enabled;
    if (c->gameObject_->activeInHierarchy_) RequestRefresh(c);
}

void Engine::SetActive(GameObject* go, bool active) {
    if (go->activeSelf_ == active) return;
    go->activeSelf_ = active;
    PropagateActive(go);
}

void Engine::PropagateActive(GameObject* go) {
    // Flags first, for the whole subtree, then the steps: a step sees the final state.
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        Transform* p = g->transform_->parent_;
        bool parentActive = p ? p->gameObject()->activeInHierarchy_ : true;
        bool now = parentActive && g->activeSelf_;
        // A child that is switched off itself keeps its state when its parent is activated, so its
        // whole branch is skipped.
        if (now == g->activeInHierarchy_) continue;
        g->activeInHierarchy_ = now;
        changed.push_back(g);
        auto& kids = g->transform_->children_;
        // Pushed in reverse because the stack hands back the last entry first; siblings are thus
        // handled in their order.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back(it->get());
    }
    std::vector<Ref<Component>> comps;
    std::vector<bool> deactivated;
    for (GameObject* g : changed) {
        for (auto& c : g->components_) {
            comps.emplace_back(c.get());
            deactivated.push_back(!g->activeInHierarchy_);
        }
    }
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].Get();
        if (!c) continue;
        RequestRefresh(c);
        // Routines also stop for disabled components, which get no OnDisable here. The handle is
        // read again because the refresh may have destroyed the component, and an object
        // reactivated in the meantime keeps its routines.
        if (deactivated[i] && (c = comps[i].Get()) && !c->gameObject_->activeInHierarchy_)
            routines_.StopAll(c);
    }
}

// ---- hierarchy ----

std::vector<std::unique_ptr<GameObject>>& Engine::SiblingsOf(GameObject* go) {
    // A child is owned by its parent's list and a root by its scene's; scene_ is set only on
    // roots.
    if (Transform* p = go->transform_->parent_) return p->children_;
    return go->scene_->roots_;
}

// Ownership passes to the caller: until InsertIntoOwner is called the object has neither parent
// nor scene, and dropping the result deletes it with its subtree.
std::unique_ptr<GameObject> Engine::TakeFromOwner(GameObject* go) {
    auto& list = SiblingsOf(go);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == go) {
            std::unique_ptr<GameObject> owned = std::move(*it);
            list.erase(it);
            go->transform_->parent_ = nullptr;
            go->scene_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

void Engine::InsertIntoOwner(std::unique_ptr<GameObject> go, Transform* parent, Scene* scene, int index) {
    GameObject* raw = go.get();
    auto& list = parent ? parent->children_ : scene->roots_;
    raw->transform_->parent_ = parent;
    raw->scene_ = parent ? nullptr : scene;
    // An index of -1 or one past the end appends.
    if (index < 0 || index >= static_cast<int>(list.size()))
        list.push_back(std::move(go));
    else
        list.insert(list.begin() + index, std::move(go));
}

void Engine::SetParent(Transform* child, Transform* parent, bool worldPositionStays) {
    GameObject* go = child->gameObject();
    if (parent == child->parent_ && parent) {
        // Setting the same parent again only moves the child to the end of its siblings.
        SetSiblingIndex(child, -1);
        return;
    }
    // Such a move would make a loop that no scene owns.
    if (parent && parent->IsChildOf(child)) {
        Debug::LogError("SetParent: '" + go->name + "' cannot become a child of its own descendant");
        return;
    }
    if (go->destroying_ || (parent && parent->gameObject()->destroying_)) {
        Debug::LogWarning("SetParent: '" + go->name + "' is being destroyed; not moved");
        return;
    }
    // Read before the object is detached, because these values depend on the old parent.
    Vector3 worldPos = child->position();
    Quaternion worldRot = child->rotation();
    Vector3 worldScale = child->lossyScale();
    Scene* targetScene = nullptr;
    if (!parent) {
        // A root stays in the scene it came from.
        Transform* r = child->root();
        targetScene = r->gameObject()->scene_;
        // An object taken out of a template must not stay among the templates, where it would
        // never be found, so it goes to the active scene.
        if (!targetScene || targetScene == templateScene_.get()) targetScene = activeScene();
    }
    std::unique_ptr<GameObject> owned = TakeFromOwner(go);
    if (!owned) return;
    InsertIntoOwner(std::move(owned), parent, targetScene, -1);
    if (worldPositionStays) {
        child->SetPosition(worldPos);
        child->SetRotation(worldRot);
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        // World scale 6 under a parent scaled by 2 needs a local 3. With a parent scale of almost
        // 0, the world value is used undivided.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
        child->SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    // The new parent may differ in being active, so the subtree's flags and callbacks are brought
    // up to date.
    PropagateActive(go);
}

// The index counts positions after the object has been taken out: moving A to 1 in A, B, C gives
// B, A, C.
void Engine::SetSiblingIndex(Transform* t, int index) {
    GameObject* go = t->gameObject();
    Transform* parent = t->parent_;
    Scene* scene = go->scene_;
    std::unique_ptr<GameObject> owned = TakeFromOwner(go);
    if (!owned) return;
    InsertIntoOwner(std::move(owned), parent, scene, index);
}

Scene* Engine::activeScene() const {
    return scenes_.front().get();
}

Scene* Engine::sceneOfRoot(const GameObject* root) const {
    return root->scene_;
}

std::vector<GameObject*> Engine::AllRoots() const {
    std::vector<GameObject*> out;
    for (const auto& s : scenes_)
        for (const auto& r : s->roots_)
            out.push_back(r.get());
    for (const auto& r : dontDestroyScene_->roots_)
        out.push_back(r.get());
    return out;
}

bool Engine::IsTemplate(const GameObject* go) const {
    const Transform* t = go->transform();
    // Climbs to the root first because children carry no scene of their own.
    while (t->parent())
        t = t->parent();
    return t->gameObject()->scene_ == templateScene_.get();
}

void Engine::DontDestroyOnLoad(Object* object) {
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (!go) {
        // A component stands for its object, which must be a root.
        if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
    }
    if (!go) return;
    if (go->transform_->parent_) {
        Debug::LogWarning("DontDestroyOnLoad only works for root objects: '" + go->name + "'");
        return;
    }
    if (go->scene_ == dontDestroyScene_.get() || go->scene_ == templateScene_.get()) return;
    std::unique_ptr<GameObject> owned = TakeFromOwner(go);
    if (owned) InsertIntoOwner(std::move(owned), nullptr, dontDestroyScene_.get(), -1);
}

std::vector<Component*> Engine::FindComponents(std::type_index query, bool (*matches)(const Component*),
                                               bool includeInactive) {
    std::vector<Component*> out;
    for (auto& [type, bucket] : registry_) {
        if (bucket.components.empty()) continue;
        // A bucket holds components of one exact class, so testing the first answers for the rest.
        if (type != query && !matches(bucket.components.front())) continue;
        for (Component* c : bucket.components) {
            if (c->destroying_ || c->gameObject_->destroying_) continue;
            if (!includeInactive && !c->gameObject_->activeInHierarchy_) continue;
            if (IsTemplate(c->gameObject_)) continue;
            out.push_back(c);
        }
    }
    // Puts results in order of attachment, whatever the order of the buckets and of the entries
    // within them.
    std::sort(out.begin(), out.end(),
              [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
    return out;
}

// ---- destruction ----

void Engine::Destroy(Object* object, float delay) {
    // The delay counts in scaled time, so it stands still while timeScale is 0; a negative delay
    // counts as none.
    if (!object) return;
    // Between frames this is the end of the next frame.
    destroyQueue_.push_back({Ref<Object>(object), time_.time + std::max(0.0f, delay)});
}

void Engine::RunDestroyQueue() {
    // OnDestroy may destroy more; those go in this pass too.
    for (int round = 0; round < 64 && !destroyQueue_.empty(); ++round) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& p : destroyQueue_) {
            if (p.at <= time_.time + 1e-9)
                due.push_back(std::move(p));
            else
                later.push_back(std::move(p));
        }
        // Entries not yet due go back before any callback runs, so a Destroy call from OnDestroy
        // is added to the live queue and handled in the next round. Whatever is left after 64
        // rounds waits for the next frame.
        destroyQueue_ = std::move(later);
        if (due.empty()) break;
        for (auto& p : due) {
            // An object queued twice reads as none the second time.
            if (Object* o = p.object.Get()) DestroyImmediate(o);
        }
    }
}

void Engine::DestroyImmediate(Object* object) {
    if (!object) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyObjectNow(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c)) {
            Debug::LogError("A Transform cannot be destroyed; destroy its object instead ('" +
                            c->gameObject()->name + "')");
            return;
        }
        DestroyComponentNow(c);
    }
}

void Engine::CollectSubtree(GameObject* go, std::vector<GameObject*>& out) const {
    out.push_back(go);
    for (const auto& child : go->transform_->children_)
        CollectSubtree(child.get(), out);
}

void Engine::DestroyObjectNow(GameObject* go) {
    // Callbacks may ask to destroy the same object again; the outer call finishes the work.
    if (go->destroying_) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(go, subtree);
    std::vector<Ref<GameObject>> objects;
    std::vector<Ref<Component>> comps;
    for (GameObject* g : subtree) {
        // The whole subtree is marked before any callback, so SetParent refuses to move its
        // objects and CreateGameObject does not add children to them.
        g->destroying_ = true;
        objects.emplace_back(g);
        for (auto& c : g->components_)
            comps.emplace_back(c.get());
    }
    for (auto& ref : comps) {
        Component* c = ref.Get();
        if (!c || c->destroying_) continue;
        c->destroying_ = true;
        routines_.StopAll(c);
        if (c->live_) {
            c->live_ = false;
            c->OnDisable();
        }
    }
    for (auto& ref : objects) {
        // Cleared between the two passes: OnDisable still sees the object as active, OnDestroy
        // sees it inactive.
        if (GameObject* g = ref.Get()) g->activeInHierarchy_ = false;
    }
    for (auto& ref : comps) {
        Component* c = ref.Get();
        if (!c) continue;
        routines_.StopAll(c);
        // A component that was never awake gets no OnDestroy. Transforms are marked awake without
        // an Awake call, hence the extra test.
        if (c->awoken_ && !dynamic_cast<Transform*>(c)) {
            c->awoken_ = false;
            c->OnDestroy();
        }
    }
    for (auto& ref : comps) {
        // The registry and update lists hold raw pointers, so these must be gone before the
        // components are deleted.
        if (Component* c = ref.Get()) Unregister(c);
    }
    // The owner goes out of scope at the end of this function, which is what deletes the object.
    std::unique_ptr<GameObject> owned = TakeFromOwner(go);
    // Deleting the root deletes the subtree; handles read as none from here on.
}

void Engine::DestroyComponentNow(Component* c) {
    if (c->destroying_) return;
    c->destroying_ = true;
    // OnDisable or OnDestroy may destroy the whole object and this component with it, so the guard
    // is tested after each.
    Ref<Component> guard(c);
    routines_.StopAll(c);
    if (c->live_) {
        c->live_ = false;
        c->OnDisable();
    }
    if (!guard) return;
    if (c->awoken_) {
        // Cleared before the call so that OnDestroy runs once, even if it destroys the whole
        // object, whose destruction also looks at this flag.
        c->awoken_ = false;
        c->OnDestroy();
    }
    if (!guard) return;
    routines_.StopAll(c);
    Unregister(c);
    auto& list = c->gameObject_->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == c) {
            std::unique_ptr<Component> owned = std::move(*it);
            // Taken out of the list before it is deleted, so the destructor finds the object's
            // component list intact.
            list.erase(it);
            break;
        }
    }
}

void Engine::Unregister(Component* c) {
    // Transforms and components already unregistered have no slot, so a repeated call does
    // nothing.
    if (c->registrySlot_ < 0) return;
    auto& bucket = registry_[std::type_index(typeid(*c))].components;
    size_t slot = static_cast<size_t>(c->registrySlot_);
    if (slot < bucket.size() && bucket[slot] == c) {
        // The last entry fills the gap and learns its new slot, which is quick but changes the
        // bucket's order.
        bucket[slot] = bucket.back();
        bucket[slot]->registrySlot_ = static_cast<int32_t>(slot);
        bucket.pop_back();
    }
    c->registrySlot_ = -1;
    if (c->updateSlot_ >= 0) {
        // Nulled, not erased, because RunFrame may be walking this list by index; erasing would
        // shift entries and skip one.
        updaters_[static_cast<size_t>(c->updateSlot_)] = nullptr;
        c->updateSlot_ = -1;
        ++updateHoles_;
    }
    if (c->lateUpdateSlot_ >= 0) {
        lateUpdaters_[static_cast<size_t>(c->lateUpdateSlot_)] = nullptr;
        c->lateUpdateSlot_ = -1;
        ++updateHoles_;
    }
    if (!dynamic_cast<Transform*>(c)) --componentCount_;
}

void Engine::CompactUpdateLists() {
    if (updateHoles_ == 0) return;
    // Keeps the order of updates and corrects the stored slots: A, null, B becomes A, B, and B's
    // slot goes from 2 to 1.
    auto compact = [](std::vector<Component*>& list, int32_t Component::*slot) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[w] = list[r];
            list[w]->*slot = static_cast<int32_t>(w);
            ++w;
        }
        list.resize(w);
    };
    compact(updaters_, &Component::updateSlot_);
    compact(lateUpdaters_, &Component::lateUpdateSlot_);
    updateHoles_ = 0;
}

// ---- copies ----

GameObject* Engine::Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original) {
        Debug::LogError("Instantiate: the object to copy is none");
        return nullptr;
    }
    // No Awake or OnEnable runs until the copy is complete, with components attached and handles
    // redirected.
    BeginBatch();
    detail::CloneRemap remap;
    std::vector<std::pair<const GameObject*, GameObject*>> pairs;

    // The structure first, so that every handle into the subtree has its copy to point at.
    std::function<GameObject*(const GameObject*, Transform*)> copyTree = [&](const GameObject* src,
                                                                             Transform* under) {
        GameObject* dst = CreateGameObject(src->name, under);
        dst->tag = src->tag;
        dst->layer = src->layer;
        dst->activeSelf_ = src->activeSelf_;
        // CreateGameObject took the object to be switched on, so the flag is worked out again with
        // the source's own setting.
        dst->activeInHierarchy_ =
            src->activeSelf_ && (under ? under->gameObject()->activeInHierarchy_ : true);
        dst->transform_->localPosition_ = src->transform_->localPosition_;
        dst->transform_->localRotation_ = src->transform_->localRotation_;
        dst->transform_->localScale_ = src->transform_->localScale_;
        remap.copies[src] = dst;
        remap.copies[src->transform_] = dst->transform_;
        pairs.emplace_back(src, dst);
        for (const auto& child : src->transform_->children_)
            copyTree(child.get(), dst->transform_);
        return dst;
    };
    GameObject* copy = copyTree(original, parent);
    copy->name = original->name + "(Clone)";
    // Under a parent, the copied local values count from the new parent unless the world position
    // is to stay. The scale is copied as a local value in both cases.
    if (!parent || worldPositionStays) {
        copy->transform_->SetPosition(original->transform_->position());
        copy->transform_->SetRotation(original->transform_->rotation());
    }

    struct Pending {
        GameObject* owner;
        std::unique_ptr<Component> copy;
        const Component* source;
    };
    // Copies wait here unattached, because handles can be redirected only once every component has
    // its copy in the map.
    std::vector<Pending> pending;
    detail::activeCloneRemap = &remap;
    for (auto& [src, dst] : pairs) {
        for (const auto& c : src->components_) {
            // CreateGameObject has already made the transform; components on their way out are not
            // copied.
            if (c.get() == src->transform_ || c->destroying_) continue;
            std::unique_ptr<Component> clone = c->Clone();
            if (!clone) {
                Debug::LogError("Instantiate: a component of '" + src->name + "' cannot be copied; skipped");
                continue;
            }
            remap.copies[c.get()] = clone.get();
            pending.push_back({dst, std::move(clone), c.get()});
        }
    }
    detail::activeCloneRemap = nullptr;
    remap.Apply();
    for (auto& p : pending) {
        // The copy constructor takes over only the enabled flag, so without this line a copy could
        // not be copied by default in turn.
        p.copy->cloner_ = p.source->cloner_;
        AttachComponent(p.owner, std::move(p.copy), p.source->wantsUpdate_, p.source->wantsLateUpdate_);
    }
    EndBatch();
    return copy;
}

// ---- scenes ----

void Engine::ReportNoScene(std::string_view what) const {
    Debug::LogError("Scene '" + std::string(what) + "' couldn't be loaded: it is not registered");
}

void Engine::RegisterScene(std::string name, int buildIndex, std::function<void()> build) {
    for (auto& e : sceneEntries_) {
        // Both the name and the index must be unique, since either one can be used to load the
        // scene.
        if (e.name == name || e.buildIndex == buildIndex) {
            Debug::LogError("Scene '" + name + "' or build index " + std::to_string(buildIndex) +
                            " registered twice; the later registration is ignored");
            return;
        }
    }
    sceneEntries_.push_back({std::move(name), buildIndex, std::move(build)});
}

const Engine::SceneEntry* Engine::FindScene(std::string_view name) const {
    for (const auto& e : sceneEntries_)
        if (e.name == name) return &e;
    return nullptr;
}

const Engine::SceneEntry* Engine::FindScene(int buildIndex) const {
    for (const auto& e : sceneEntries_)
        if (e.buildIndex == buildIndex) return &e;
    return nullptr;
}

void Engine::LoadScene(std::string_view name) {
    const SceneEntry* e = FindScene(name);
    if (!e) return ReportNoScene(name);
    // Loading now would destroy objects whose Update may be running, so it waits for the frame's
    // end. If several loads are asked for in one frame, the last one counts.
    if (inFrame_)
        pendingImmediateLoad_ = e;
    else
        LoadSceneNow(*e);
}

void Engine::LoadScene(int buildIndex) {
    const SceneEntry* e = FindScene(buildIndex);
    if (!e) return ReportNoScene(BuildIndexName(buildIndex));
    if (inFrame_)
        pendingImmediateLoad_ = e;
    else
        LoadSceneNow(*e);
}

std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(std::string_view name) {
    const SceneEntry* e = FindScene(name);
    if (!e) {
        ReportNoScene(name);
        return nullptr;
    }
    auto op = std::make_shared<SceneLoadOperation>();
    // The wait is a number of frames, so an asynchronous load also makes no progress between
    // frames.
    pendingLoads_.push_back({e, op, asyncLoadFrames_});
    return op;
}

std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(int buildIndex) {
    const SceneEntry* e = FindScene(buildIndex);
    if (!e) {
        ReportNoScene(BuildIndexName(buildIndex));
        return nullptr;
    }
    auto op = std::make_shared<SceneLoadOperation>();
    pendingLoads_.push_back({e, op, asyncLoadFrames_});
    return op;
}

void Engine::RunPendingLoads() {
    if (const SceneEntry* e = pendingImmediateLoad_) {
        // Cleared first, so a LoadScene call made while this scene is being built is kept for the
        // next frame.
        pendingImmediateLoad_ = nullptr;
        LoadSceneNow(*e);
    }
    if (pendingLoads_.empty()) return;
    // One asynchronous load advances at a time, in the order they were asked for.
    PendingLoad& load = pendingLoads_.front();
    --load.framesLeft;
    if (load.framesLeft > 0) {
        // With 4 load frames the progress reads 0.25, 0.5 and 0.75 before the load. With 20 it
        // would reach 0.95, but the next line holds it at 0.9.
        load.op->progress_ =
            1.0f - static_cast<float>(load.framesLeft) / static_cast<float>(asyncLoadFrames_);
        load.op->progress_ = std::min(load.op->progress_, 0.9f);
        return;
    }
    // Moved out before loading because callbacks may ask for more loads, and a growing vector
    // would leave the reference dangling.
    PendingLoad done = std::move(load);
    pendingLoads_.erase(pendingLoads_.begin());
    LoadSceneNow(*done.entry);
    done.op->Complete();
}

void Engine::LoadSceneNow(const SceneEntry& entry) {
    std::vector<GameObject*> roots;
    for (const auto& s : scenes_)
        for (const auto& r : s->roots_)
            roots.push_back(r.get());
    // Destroying one root may destroy another through its callbacks; the Ref then reads as none.
    std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
    for (auto& r : refs) {
        if (GameObject* g = r.Get()) DestroyObjectNow(g);
    }
    // The scenes are emptied by now. Objects marked with DontDestroyOnLoad live in a scene outside
    // this list and stay.
    scenes_.clear();
    scenes_.push_back(std::make_unique<Scene>(entry.name, entry.buildIndex));
    // Copied before build runs, so what the listeners receive does not depend on the entry
    // afterwards.
    std::string name = entry.name;
    BeginBatch();
    if (entry.build) entry.build();
    EndBatch();
    // A copy, so listeners may add or remove others; one removed during this round is still called
    // in it.
    auto listeners = sceneLoadedListeners_;
    for (auto& [id, fn] : listeners)
        fn(name);
}

int Engine::AddSceneLoadedListener(std::function<void(const std::string&)> listener) {
    int id = nextListenerId_++;
    sceneLoadedListeners_.emplace_back(id, std::move(listener));
    return id;
}

void Engine::RemoveSceneLoadedListener(int id) {
    std::erase_if(sceneLoadedListeners_, [id](const auto& p) { return p.first == id; });
}

// ---- resources ----

void Engine::RegisterResource(std::string name, ResourceBuilder build) {
    // Registering a name again replaces the earlier builder.
    resources_[std::move(name)] = std::move(build);
}

bool Engine::HasResource(std::string_view name) const {
    return resources_.count(std::string(name)) > 0;
}

GameObject* Engine::InstantiateResource(std::string_view name, Transform* parent) {
    auto it = resources_.find(std::string(name));
    if (it == resources_.end()) {
        Debug::LogError("Resource '" + std::string(name) + "' not found");
        return nullptr;
    }
    std::string leaf(name);
    // The object is named after the last part of the path: "props/chair" gives "chair".
    if (auto slash = leaf.rfind('/'); slash != std::string::npos) leaf = leaf.substr(slash + 1);
    auto build = it->second;  // the builder may register more resources
    // The builder can add components and children freely; their Awake calls come once it has
    // returned.
    BeginBatch();
    GameObject* root = CreateGameObject(leaf, parent);
    build(*root);
    EndBatch();
    return root;
}

GameObject* Engine::LoadResource(std::string_view name) {
    std::string key(name);
    // The same template is handed out as long as it exists; once destroyed, its handle reads as
    // none and it is built again.
    if (auto it = loadedTemplates_.find(key); it != loadedTemplates_.end() && it->second) return it->second;
    auto it = resources_.find(key);
    if (it == resources_.end()) {
        Debug::LogError("Resource '" + key + "' not found");
        return nullptr;
    }
    // Templates live in a scene of their own below an inactive holder: never awake, never found.
    if (templateScene_->roots_.empty()) {
        // Put together by hand because CreateGameObject would make it an active root of the active
        // scene.
        auto holder = std::make_unique<GameObject>(GameObject::Token{}, "Templates");
        auto transform = std::make_unique<Transform>();
        holder->transform_ = transform.get();
        transform->gameObject_ = holder.get();
        holder->components_.push_back(std::move(transform));
        holder->activeSelf_ = false;
        holder->activeInHierarchy_ = false;
        InsertIntoOwner(std::move(holder), nullptr, templateScene_.get(), -1);
    }
    Transform* holder = templateScene_->roots_.front()->transform();
    std::string leaf = key;
    if (auto slash = leaf.rfind('/'); slash != std::string::npos) leaf = leaf.substr(slash + 1);
    auto build = it->second;
    // The template takes over the holder's inactive state, so AttachComponent requests no refresh
    // and the builder triggers no Awake.
    GameObject* root = CreateGameObject(leaf, holder);
    build(*root);
    loadedTemplates_[key] = Ref<GameObject>(root);
    return root;
}

}  // namespace platform
