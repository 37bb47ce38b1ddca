/*
 * Checks picking up, carrying and dropping objects with Pick, and the trigger area that counts
 * objects and pulls them in with AreaDetecte. The carry tests aim the mouse, click and let frames
 * pass, then read the object's pose and its collider and body flags. The area tests place objects
 * directly and give the engine two frames to report the contact. In both, objects start as
 * kinematic bodies without gravity, so they stay where they are put.
 */
#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "tests/training/SceneFixture.h"
#include "training/AreaDetecte.h"
#include "training/Pick.h"

namespace furnish::testing {
namespace {

using platform::GameObject;
using platform::Vector3;

class CarryTest : public SceneTest {
protected:
    CarryTest() {
        Floor();
        pick = GameObject::Create("Hand")->AddComponent<Pick>();
        pick->HoldingDistance = 20.0f;
        // Layer 0 alone can be picked at first; a test that uses another layer has to add it to
        // this mask.
        pick->PickItemLayer = platform::LayerMask::Of(0);
        pick->SetItemLayer = platform::LayerMask::GetMask({"InstallCollider"});
    }

    GameObject* Item(const char* name, Vector3 at, const char* tag = "Bucket") {
        GameObject* go = Solid(name, at);
        go->tag = tag;
        auto* body = go->AddComponent<platform::Rigidbody>();
        // Kinematic and weightless keeps the object from falling before it is taken. It also gives
        // the drop something to show, as a dropped object ends with both flags reversed.
        body->isKinematic = true;
        body->useGravity = false;
        return go;
    }
    // One frame sees the button down and one sees it up, so a second call counts as a new press
    // and not as a button still held.
    void Click() {
        Button(0, true);
        Frames(1);
        Button(0, false);
        Frames(1);
    }
    platform::Collider* ColliderOf(GameObject* go) { return go->GetComponent<platform::Collider>(); }

    Pick* pick = nullptr;
};

TEST_F(CarryTest, AClickTakesAnObjectItFollowsTheSurfaceAndTheNextClickDropsIt) {
    GameObject* bucket = Item("Bucket", {0.0f, 0.05f, 0.0f});
    MouseAt(bucket->transform()->position());
    Click();
    ASSERT_EQ(pick->ItemBeTaken.Get(), bucket);
    EXPECT_TRUE(ColliderOf(bucket)->isTrigger);
    // False because the collider was solid when taken. The drop further down goes by that and
    // makes it solid again, while a collider that was a trigger already gives true.
    EXPECT_FALSE(pick->ReSetTrigger);

    MouseAt({1.0f, 0.0f, 1.0f});
    engine->RunSeconds(1.05);
    EXPECT_NEAR(Vector3::Distance(bucket->transform()->position(), {1.0f, 0.0f, 1.0f}), 0.0f, 0.02f);
    // A carried object is turned to -90 degrees about x, whatever rotation it had when taken.
    EXPECT_NEAR(
        platform::Quaternion::Angle(bucket->transform()->rotation(), platform::Quaternion::Euler(-90, 0, 0)),
        0.0f, 0.5f);

    // A click while carrying drops it where it is, even over another pickable object.
    GameObject* other = Item("Other", {1.0f, 0.05f, 1.0f});
    MouseAt(other->transform()->position());
    Click();
    EXPECT_FALSE(pick->ItemBeTaken);
    EXPECT_FALSE(ColliderOf(bucket)->isTrigger);
    EXPECT_TRUE(bucket->GetComponent<platform::Rigidbody>()->useGravity);
    EXPECT_FALSE(bucket->GetComponent<platform::Rigidbody>()->isKinematic);
}

TEST_F(CarryTest, WithSmoothingAHalfTheRestIsCoveredEachFrame) {
    pick->Smoothing = 0.5f;
    GameObject* bucket = Item("Bucket", {0.0f, 0.05f, 0.0f});
    MouseAt(bucket->transform()->position());
    Click();
    const Vector3 target{2.0f, 0.0f, 0.0f};
    MouseAt(target);
    // Measured after the click, whose frames already carry the object. From about 2 away the
    // distances then run 1, 0.5, 0.25, 0.125.
    float before = Vector3::Distance(bucket->transform()->position(), target);
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        const float now = Vector3::Distance(bucket->transform()->position(), target);
        EXPECT_NEAR(now, before * 0.5f, 1e-3f) << "frame " << i;
        before = now;
    }
}

TEST_F(CarryTest, ATriggerStaysATriggerAndTheHeldLayerLosesItsCollider) {
    GameObject* trigger = Item("Trigger", {0.0f, 0.05f, 0.0f});
    ColliderOf(trigger)->isTrigger = true;
    MouseAt(trigger->transform()->position());
    Click();
    EXPECT_TRUE(pick->ReSetTrigger);
    // This second click drops the object, which must leave its collider a trigger as it was
    // before.
    Click();
    EXPECT_TRUE(ColliderOf(trigger)->isTrigger);

    GameObject* held = Item("Held", {-1.0f, 0.05f, 0.0f});
    held->layer = Pick::HeldLayer;
    // The fixture's mask holds layer 0 alone, so without this line the click would pass over the
    // object. On this layer the collider is switched off while carried.
    pick->PickItemLayer |= platform::LayerMask::Of(Pick::HeldLayer);
    MouseAt(held->transform()->position());
    Click();
    EXPECT_EQ(pick->ItemBeTaken.Get(), held);
    EXPECT_FALSE(ColliderOf(held)->enabled());
}

class AreaTest : public SceneTest {
protected:
    AreaTest() {
        GameObject* go = GameObject::Create("Area");
        go->transform()->SetPosition(areaAt);
        // Turned by 90 degrees so that the pose checks notice a missing rotation as well as a
        // missing move.
        go->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f});
        auto* box = go->AddComponent<platform::BoxCollider>();
        box->isTrigger = true;
        // A unit box around (3, 0.5, 0) reaches from 2.5 to 3.5 in x and from -0.5 to 0.5 in z, so
        // `inside` lies within it, slightly off centre, and `away` is six units off.
        box->size = {1.0f, 1.0f, 1.0f};
        area = go->AddComponent<AreaDetecte>();
        // The events are optional and have to be created before a listener can be added to them.
        area->AreaDetecteEnter.emplace();
        area->AreaDetecteExit.emplace();
        area->AreaDetecteEnter->AddListener([this] { ++entered; });
        area->AreaDetecteExit->AddListener([this] { ++exited; });
    }
    GameObject* Thing(const char* name, const char* tag = "Bucket") {
        GameObject* go = Solid(name, away);
        go->tag = tag;
        auto* body = go->AddComponent<platform::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        return go;
    }
    void MoveTo(GameObject* go, Vector3 at) {
        go->transform()->SetPosition(at);
        // Enter and exit are reported while frames run, so the counters and the list are read
        // after these two.
        Frames(2);
    }

    const Vector3 areaAt{3.0f, 0.5f, 0.0f};
    const Vector3 inside{3.1f, 0.5f, 0.1f};
    const Vector3 away{-3.0f, 0.5f, 0.0f};
    AreaDetecte* area = nullptr;
    int entered = 0;
    int exited = 0;
};

TEST_F(AreaTest, ALimitOfOneTakesTheFirstAndIgnoresASecondUntilTheFirstLeft) {
    area->ColliderNumLimit = 1;
    GameObject* first = Thing("First");
    GameObject* second = Thing("Second");
    MoveTo(first, inside);
    EXPECT_EQ(entered, 1);
    // At z = 0.3 the second object is in the box beside the first, but the limit of one is already
    // used up.
    MoveTo(second, inside + Vector3{0.0f, 0.0f, 0.2f});
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(area->ColliderList.size(), 1u);

    MoveTo(first, away);
    EXPECT_EQ(exited, 1);
    // The list is empty although the second object still stands in the area: a place that comes
    // free is not given to one already inside.
    EXPECT_TRUE(area->ColliderList.empty());
    // The second object has to leave and come in again to be counted. It waits two units beside
    // the first, clear of it.
    MoveTo(second, away + Vector3{0.0f, 0.0f, 2.0f});
    MoveTo(second, inside);
    EXPECT_EQ(entered, 2);
    ASSERT_EQ(area->ColliderList.size(), 1u);
    EXPECT_EQ(area->ColliderList[0].Get(), second);
}

TEST_F(AreaTest, AnotherTagRunsNothingAndIsNotPulled) {
    // Pulling is switched on, so the unchanged position proves that the tag is checked before the
    // object is moved.
    area->isSetPos = true;
    GameObject* stranger = Thing("Stranger", "Untagged");
    MoveTo(stranger, inside);
    EXPECT_EQ(entered, 0);
    EXPECT_TRUE(area->ColliderList.empty());
    EXPECT_EQ(stranger->transform()->position(), inside);
}

TEST_F(AreaTest, PullingInSmoothlyAtOnceOrAdoptingEndsAtTheAreaPose) {
    struct Case {
        const char* what;
        bool smoothing;
        bool parent;
        bool freeze;
        double seconds;  // to wait after entering
    };
    const Case cases[] = {
        {"at once", false, false, true, 0.0},
        {"at once, adopted", false, true, false, 0.0},
        {"over a second", true, false, true, 1.1},
        {"over a second, adopted", true, true, true, 1.1},
    };
    int n = 0;
    for (const Case& c : cases) {
        area->isSetPos = true;
        area->isSmoothing = c.smoothing;
        area->isSetParent = c.parent;
        area->isFreeze = c.freeze;
        GameObject* bucket = Thing(("Bucket" + std::to_string(n++)).c_str());
        MoveTo(bucket, inside);
        if (c.smoothing) {
            // It entered about 0.14 from the centre, and after two frames of smoothing it must not
            // have arrived yet.
            EXPECT_GT(Vector3::Distance(bucket->transform()->position(), areaAt), 0.01f) << c.what;
        }
        engine->RunSeconds(c.seconds);
        EXPECT_NEAR(Vector3::Distance(bucket->transform()->position(), areaAt), 0.0f, 1e-3f) << c.what;
        EXPECT_NEAR(
            platform::Quaternion::Angle(bucket->transform()->rotation(), area->transform()->rotation()), 0.0f,
            0.5f)
            << c.what;
        EXPECT_EQ(bucket->transform()->parent() == area->transform(), c.parent) << c.what;
        // Freezing shows as a switched-off collider; the one case without it keeps its collider
        // on.
        EXPECT_EQ(!bucket->GetComponent<platform::Collider>()->enabled(), c.freeze) << c.what;
        // The next case starts with an empty area.
        bucket->transform()->SetParent(nullptr);
        // The finished object still sits at the area's centre. Without its collider, and with the
        // list cleared, it can't count as an occupant in the next case.
        bucket->GetComponent<platform::Collider>()->SetEnabled(false);
        area->ColliderList.clear();
        Frames(2);
    }
}

}  // namespace
}  // namespace furnish::testing
