#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TriggerListener.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace platform;

namespace {

using Log = std::shared_ptr<std::vector<std::string>>;

// Notes "owner:Kind:other" for every report, and runs `onEnter` if set.
class Listener : public Component, public TriggerListener {
public:
    Log log = std::make_shared<std::vector<std::string>>();
    std::function<void(Collider&)> onEnter;
    std::function<void(Collider&)> onStay;

    void OnTriggerEnter(Collider& other) override {
        Note("Enter", other);
        if (onEnter) onEnter(other);
    }
    void OnTriggerStay(Collider& other) override {
        Note("Stay", other);
        if (onStay) onStay(other);
    }
    void OnTriggerExit(Collider& other) override { Note("Exit", other); }

private:
    void Note(const char* kind, Collider& other) {
        log->push_back(gameObject()->name + ":" + kind + ":" + other.gameObject()->name);
    }
};

class PhysicsTriggerTest : public PhysicsTest {
protected:
    PhysicsTriggerTest() {
        area = Box("area", {0, 0, 0}, 0, {2, 2, 2});
        area->isTrigger = true;
        areaListener = area->gameObject()->AddComponent<Listener>();
        areaListener->log = events;
    }

    // A kinematic body with a unit box, its listener sharing the test's log.
    BoxCollider* Mover(const std::string& name, Vector3 position) {
        BoxCollider* box = Box(name, position);
        box->gameObject()->AddComponent<Rigidbody>()->isKinematic = true;
        box->gameObject()->AddComponent<Listener>()->log = events;
        return box;
    }

    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(*events);
        return out;
    }

    Log events = std::make_shared<std::vector<std::string>>();
    BoxCollider* area = nullptr;
    Listener* areaListener = nullptr;
};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(PhysicsTriggerTest, EnterStayExitOnceEachInOrderOnBothSides) {
    BoxCollider* mover = Mover("mover", {-5, 0, 0});
    engine->RunFrame();
    EXPECT_EQ(Take(), Events{});

    mover->transform()->SetPosition({-1.2f, 0, 0});  // overlaps the area's edge
    engine->RunFrame();
    EXPECT_EQ(Take(), (Events{"area:Enter:mover", "mover:Enter:area"}));
    engine->RunFrame();
    EXPECT_EQ(Take(), (Events{"area:Stay:mover", "mover:Stay:area"}));
    mover->transform()->SetPosition({-5, 0, 0});
    engine->RunFrame();
    EXPECT_EQ(Take(), (Events{"area:Exit:mover", "mover:Exit:area"}));
    engine->RunFrames(3);
    EXPECT_EQ(Take(), Events{});
}

TEST_F(PhysicsTriggerTest, ReportsReachTheBodyObjectAndNeedABody) {
    // A static solid box in the static area: no body on either side, no report.
    Box("wall", {0.5f, 0, 0});
    engine->RunFrames(2);
    EXPECT_EQ(Take(), Events{});

    // A dynamic body without gravity whose collider sits on a child: both objects hear it.
    auto* root = GameObject::Create("cart");
    root->transform()->SetPosition({0, 0, 0.5f});
    auto* rb = root->AddComponent<Rigidbody>();
    rb->useGravity = false;
    root->AddComponent<Listener>()->log = events;
    auto* wheel = GameObject::Create("wheel", root->transform());
    wheel->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    wheel->AddComponent<Listener>()->log = events;
    engine->RunFrame();
    EXPECT_EQ(Take(), (Events{"area:Enter:wheel", "wheel:Enter:area", "cart:Enter:area"}));

    // A disabled listener hears nothing.
    root->GetComponent<Listener>()->SetEnabled(false);
    engine->RunFrame();
    EXPECT_EQ(Take(), (Events{"area:Stay:wheel", "wheel:Stay:area"}));
}

TEST_F(PhysicsTriggerTest, LeavingTheWorldEndsTheOverlapWithoutExit) {
    BoxCollider* mover = Mover("mover", {0, 0, 0});
    engine->RunFrame();
    EXPECT_EQ(Take(), (Events{"area:Enter:mover", "mover:Enter:area"}));

    mover->SetEnabled(false);
    engine->RunFrame();
    EXPECT_EQ(Take(), Events{});
    EXPECT_EQ(PhysicsWorld::Current()->overlapCount(), 0u);
    mover->SetEnabled(true);  // still inside: a fresh overlap
    engine->RunFrame();
    EXPECT_EQ(Take(), (Events{"area:Enter:mover", "mover:Enter:area"}));
}

TEST_F(PhysicsTriggerTest, DestroyDuringAReportStopsReportsOnTheDestroyed) {
    Mover("first", {0.5f, 0, 0});
    Mover("second", {-0.5f, 0, 0});
    // The area destroys at once whatever enters it first.
    areaListener->onEnter = [](Collider& other) { Object::DestroyImmediate(other.gameObject()); };
    engine->RunFrame();
    Events got = Take();
    ASSERT_EQ(got.size(), 2u);  // each mover's own Enter never comes: it is gone
    EXPECT_EQ(got[0].rfind("area:Enter:", 0), 0u);
    EXPECT_EQ(got[1].rfind("area:Enter:", 0), 0u);
    EXPECT_NE(got[0], got[1]);
    engine->RunFrames(2);
    EXPECT_EQ(Take(), Events{});

    // A listener destroying its own object while reports to others are pending.
    BoxCollider* third = Mover("third", {0, 0, 0});
    third->GetComponent<Listener>()->onEnter = [](Collider&) {};
    areaListener->onEnter = nullptr;
    areaListener->onStay = [this](Collider&) { Object::DestroyImmediate(area->gameObject()); };
    engine->RunFrame();
    EXPECT_EQ(Take(), (Events{"area:Enter:third", "third:Enter:area"}));
    engine->RunFrame();
    EXPECT_EQ(Take(), (Events{"area:Stay:third"}));
    engine->RunFrames(2);
    EXPECT_EQ(Take(), Events{});
}

TEST_F(PhysicsTriggerTest, TurningACarriedColliderIntoATriggerStartsReports) {
    // A carried piece over a static solid box: solid against solid reports nothing, until the
    // piece is made a trigger; made solid again, the trigger overlap is over.
    Box("shelf", {10, 0, 0})->gameObject()->AddComponent<Listener>()->log = events;
    BoxCollider* piece = Mover("piece", {10, 0.5f, 0});
    engine->RunFrame();
    EXPECT_EQ(Take(), Events{});
    piece->isTrigger = true;
    engine->RunFrame();
    EXPECT_EQ(Take(), (Events{"shelf:Enter:piece", "piece:Enter:shelf"}));
    piece->isTrigger = false;
    engine->RunFrame();
    EXPECT_EQ(Take(), (Events{"shelf:Exit:piece", "piece:Exit:shelf"}));
    EXPECT_EQ(PhysicsWorld::Current()->overlapCount(), 0u);
}

// Past Bullet's pools of pairs (kept small on purpose) every overlap is still reported: 600 bodies,
// each in a trigger of its own.
TEST_F(PhysicsTriggerTest, MorePairsThanThePoolsHoldAreAllReported) {
    constexpr int kPairs = 600;
    for (int i = 0; i < kPairs; ++i) {
        const Vector3 at{10.0f + 3.0f * static_cast<float>(i), 0, 0};
        Box(std::to_string(i).insert(0, 1, 't'), at)->isTrigger = true;
        Mover(std::to_string(i).insert(0, 1, 'm'), at + Vector3{0.5f, 0, 0});
    }
    engine->RunFrame();
    const Events events = Take();
    const auto entered = std::count_if(events.begin(), events.end(), [](const std::string& e) {
        return e.find(":Enter:t") != std::string::npos;
    });
    EXPECT_EQ(entered, kPairs);
}
