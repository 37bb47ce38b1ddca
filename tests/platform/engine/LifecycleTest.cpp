/*
 * Tests the life of objects and components as the engine drives it: waking, enabling, starting,
 * updating and destruction, and how they are found and ordered in the hierarchy. Most lifecycle
 * cases attach a Recorder, which appends a "label:Step" string for each callback, then advance the
 * engine with RunFrame and compare the list. Destruction is watched through Ref handles, which
 * turn false once their target is gone. A final case checks the table of layer names, which needs
 * no engine fixture.
 */
#include <gtest/gtest.h>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Ref.h"
#include "tests/platform/engine/EngineFixture.h"

using namespace platform;

namespace {

using Events = std::vector<std::string>;

TEST_F(EngineTest, LifecycleStepsRunInOrderAndStartWaitsForTheFrame) {
    GameObject* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    // On an active object Awake and OnEnable run inside AddComponent. Start is held back until the
    // next frame, where it comes just before the first Update.
    EXPECT_EQ(*r->events, (Events{"r:Awake", "r:OnEnable"}));
    engine->RunFrame();
    EXPECT_EQ(*r->events, (Events{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"}));
}

TEST_F(EngineTest, UpdateRunsInCreationOrder) {
    auto events = std::make_shared<Events>();
    for (const char* name : {"first", "second", "third"}) {
        auto* r = GameObject::Create(name)->AddComponent<Recorder>();
        r->label = name;
        // Awake and OnEnable went into each recorder's own list before this line. From here on the
        // three write to one list, so their order relative to each other can be compared.
        r->events = events;
    }
    engine->RunFrame();
    // Drops the first frame's entries, which include Start, so that the list holds one plain
    // frame.
    events->clear();
    engine->RunFrame();
    // Each phase goes through the three objects before the next phase begins; Update and
    // LateUpdate are not paired per object.
    EXPECT_EQ(*events, (Events{"first:Update", "second:Update", "third:Update", "first:LateUpdate",
                               "second:LateUpdate", "third:LateUpdate"}));
}

TEST_F(EngineTest, InactiveObjectWakesOnActivationAndDeactivationStopsUpdates) {
    GameObject* parent = GameObject::Create("P");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("C", parent->transform());
    auto* r = child->AddComponent<Recorder>();
    engine->RunFrames(2);
    // Not even Awake has run: a component added under an inactive parent stays untouched, however
    // many frames pass. The child's own flag is still true, and the parent alone keeps it
    // inactive.
    EXPECT_TRUE(r->events->empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);
    EXPECT_EQ(*r->events, (Events{"r:Awake", "r:OnEnable"}));
    engine->RunFrame();
    EXPECT_EQ(r->updates, 1);
    parent->SetActive(false);
    // OnDisable arrives inside SetActive, without waiting for a frame.
    EXPECT_EQ(r->events->back(), "r:OnDisable");
    engine->RunFrames(3);
    EXPECT_EQ(r->updates, 1);
}

TEST_F(EngineTest, DisabledComponentIsAwakeButGetsNoStartOrUpdate) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    // This has to come while the object is inactive. On an active object AddComponent would
    // already have called OnEnable.
    r->SetEnabled(false);
    go->SetActive(true);
    engine->RunFrame();
    EXPECT_EQ(*r->events, (Events{"r:Awake"}));
    r->SetEnabled(true);
    engine->RunFrame();
    EXPECT_EQ(*r->events, (Events{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"}));
}

// Destroys its own object from inside Update, either deferred or at once, so both forms can be
// checked against the same Observer.
class SelfDestroyer : public Component {
public:
    bool immediate = false;
    void Update() override {
        if (immediate)
            Object::DestroyImmediate(gameObject());
        else
            Object::Destroy(gameObject());
    }
};

class Observer : public Component {
public:
    Ref<GameObject> watched;
    std::shared_ptr<std::vector<bool>> seen = std::make_shared<std::vector<bool>>();
    // Adds one entry a frame, true while the handle still resolves. LateUpdate follows the Update
    // phase, so the entry shows whether a destroy requested in Update has already taken effect.
    void LateUpdate() override { seen->push_back(watched.Get() != nullptr); }
};

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject* victim = GameObject::Create("Victim");
    victim->AddComponent<SelfDestroyer>();
    auto* child = GameObject::Create("Child", victim->transform())->AddComponent<Recorder>();
    Ref<Recorder> childRef(child);
    // A second owner of the list, so that the OnDestroy entry can be read after the Recorder
    // itself is gone.
    auto events = child->events;
    auto* obs = GameObject::Create("Observer")->AddComponent<Observer>();
    obs->watched = victim;
    engine->RunFrame();
    // Still there in LateUpdate of the frame that asked; gone afterwards, children with it.
    EXPECT_EQ(*obs->seen, std::vector<bool>{true});
    EXPECT_FALSE(obs->watched);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(events->back(), "r:OnDestroy");
    engine->RunFrame();
    EXPECT_EQ(*obs->seen, (std::vector<bool>{true, false}));
}

TEST_F(EngineTest, DestroyImmediateInsideOwnUpdateIsSafe) {
    GameObject* victim = GameObject::Create("Victim");
    victim->AddComponent<SelfDestroyer>()->immediate = true;
    auto* obs = GameObject::Create("Observer")->AddComponent<Observer>();
    obs->watched = victim;
    engine->RunFrame();
    // With the immediate form the handle is already empty in LateUpdate of the same frame, where
    // the deferred form still gave true.
    EXPECT_EQ(*obs->seen, std::vector<bool>{false});
}

TEST_F(EngineTest, DestroyingAComponentLeavesItsObject) {
    GameObject* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    auto events = r->events;
    Object::Destroy(r);
    // Destroy merely queues the component; it can be found until the frame ends.
    EXPECT_NE(go->GetComponent<Recorder>(), nullptr);
    engine->RunFrame();
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(events->back(), "r:OnDestroy");
    Ref<GameObject> ref(go);
    EXPECT_TRUE(ref);
    // A Transform cannot be taken off its object. The call is refused and reported in the log.
    Object::DestroyImmediate(go->transform());
    EXPECT_TRUE(log->Contains("cannot be destroyed"));
}

TEST_F(EngineTest, DelayedDestroyWaitsForFrameTime) {
    Ref<GameObject> go(GameObject::Create("A"));
    Object::Destroy(go, 0.5f);
    // Frames last 1/60 s here, so 0.5 s is 30 frames. After 29 frames about 0.483 s have passed
    // and after 31 about 0.517 s, which leaves a frame of slack on either side for rounding in the
    // summed time.
    engine->RunFrames(29);
    EXPECT_TRUE(go);
    engine->RunFrames(2);
    EXPECT_FALSE(go);
}

TEST_F(EngineTest, ObjectsCreatedDuringUpdateStartNextFrame) {
    struct Spawner : Component {
        Recorder* spawned = nullptr;
        void Update() override {
            // The null check limits this to one spawn, so the pointer keeps naming the object made
            // in the first frame.
            if (!spawned) spawned = GameObject::Create("New")->AddComponent<Recorder>();
        }
    };
    auto* s = GameObject::Create("S")->AddComponent<Spawner>();
    engine->RunFrame();
    ASSERT_NE(s->spawned, nullptr);
    // The new object woke inside the running Update but got neither Start nor Update in that
    // frame. Its first Update falls in the next one, which brings the counter to 1.
    EXPECT_EQ(*s->spawned->events, (Events{"r:Awake", "r:OnEnable"}));
    engine->RunFrame();
    EXPECT_EQ(s->spawned->updates, 1);
}

TEST_F(EngineTest, GetComponentFindsDerivedTypesAndChildren) {
    struct Base : Component {};
    struct Derived : Base {};
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A", root->transform());
    GameObject* b = GameObject::Create("B", a->transform());
    auto* d = b->AddComponent<Derived>();
    EXPECT_EQ(b->GetComponent<Base>(), d);
    EXPECT_EQ(root->GetComponentInChildren<Base>(), d);
    // The upward search begins at the component's own object, so it finds itself.
    EXPECT_EQ(d->GetComponentInParent<Derived>(), d);
    a->SetActive(false);
    // Deactivating A hides B as well, although B's own flag is unchanged. Passing true below
    // brings it back into the search.
    EXPECT_EQ(root->GetComponentInChildren<Base>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Base>(true), d);
    EXPECT_EQ(root->GetComponentsInChildren<Base>(true).size(), 1u);
}

TEST_F(EngineTest, FindByNameAndPathSkipsInactiveObjects) {
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* panel = GameObject::Create("Panel", canvas->transform());
    GameObject* button = GameObject::Create("Button", panel->transform());
    EXPECT_EQ(GameObject::Find("Button"), button);
    EXPECT_EQ(GameObject::Find("Canvas/Panel/Button"), button);
    EXPECT_EQ(canvas->transform()->Find("Panel/Button"), button->transform());
    // Transform::Find follows a path starting at the direct children, so a bare name does not
    // reach a grandchild. GameObject::Find above did find the same bare name at that depth.
    EXPECT_EQ(canvas->transform()->Find("Button"), nullptr);
    panel->SetActive(false);
    EXPECT_EQ(GameObject::Find("Button"), nullptr);
    // Unlike GameObject::Find, the path lookup on a Transform also passes through inactive
    // objects.
    EXPECT_EQ(canvas->transform()->Find("Panel/Button"), button->transform());
}

TEST_F(EngineTest, FindObjectsOfTypeIsInCreationOrderAndSkipsInactive) {
    struct Manager : Component {};
    auto* first = GameObject::Create("1")->AddComponent<Manager>();
    GameObject* hidden = GameObject::Create("2");
    auto* second = hidden->AddComponent<Manager>();
    auto* third = GameObject::Create("3")->AddComponent<Manager>();
    EXPECT_EQ(Object::FindObjectsOfType<Manager>(), (std::vector<Manager*>{first, second, third}));
    hidden->SetActive(false);
    EXPECT_EQ(Object::FindObjectsOfType<Manager>(), (std::vector<Manager*>{first, third}));
    // With inactive objects included, the hidden one is counted again: 2 visible plus 1 hidden
    // gives 3.
    EXPECT_EQ(Object::FindObjectsOfType<Manager>(true).size(), 3u);
}

TEST_F(EngineTest, SiblingOrderMovesToFirstAndLast) {
    GameObject* p = GameObject::Create("P");
    GameObject* a = GameObject::Create("A", p->transform());
    GameObject* b = GameObject::Create("B", p->transform());
    GameObject* c = GameObject::Create("C", p->transform());
    // The children start as A, B, C. This call gives B, C, A, so A has index 2; moving C to the
    // front then gives C, B, A.
    a->transform()->SetAsLastSibling();
    EXPECT_EQ(p->transform()->GetChild(0), b->transform());
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 2);
    c->transform()->SetAsFirstSibling();
    EXPECT_EQ(p->transform()->GetChild(0), c->transform());
    EXPECT_EQ(p->transform()->GetChild(1), b->transform());
}

TEST_F(EngineTest, ParentCycleIsRefused) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", a->transform());
    // Putting A under its own child would close a loop in the hierarchy. The call leaves both
    // parent links as they were and logs an error.
    a->transform()->SetParent(b->transform());
    EXPECT_EQ(b->transform()->parent(), a->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_TRUE(log->Contains("own descendant"));
}

TEST(LayerMaskTest, ProjectLayerTable) {
    EXPECT_EQ(LayerMask::NameToLayer("ARShowObject"), 10);
    for (const char* name : {"ARScanPlane", "ARMovePlane", "InstallObj", "InstallCollider", "Player"}) {
        int layer = LayerMask::NameToLayer(name);
        EXPECT_GE(layer, 0) << name;
        EXPECT_NE(layer, 8) << name;
        EXPECT_NE(layer, 11) << name;
        // The lookup must also work backwards, which would fail if two of these names shared a
        // layer number.
        EXPECT_EQ(LayerMask::LayerToName(layer), name);
    }
    EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
    // An unknown name adds no bit to the mask, even though its lookup gives -1. Layer 10 alone
    // leaves 1 << 10 = 1024.
    EXPECT_EQ(LayerMask::GetMask({"ARShowObject", "NoSuchLayer"}), 1 << 10);
}

}  // namespace
