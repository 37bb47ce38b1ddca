/*
 * Plays the mouse against a small scene to check how a loose part is taken, dragged, and either
 * fitted to its ghost or sent home. The fixture lays out a floor, two ghosts under one parent and
 * a part under another, then activates both ghosts by name. Tests aim the mouse through the
 * camera, hold or release button 0 and let frames pass for the guide and the grab manager to
 * react; isFollow, isSet, the part's parent and its collider show the state reached.
 */
#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/render/Highlighter.h"
#include "tests/training/SceneFixture.h"
#include "training/BaseGuide.h"
#include "training/GrabManager.h"

namespace furnish::testing {
namespace {

using platform::GameObject;
using platform::Vector3;

// Two ghosts standing on the floor and the loose part of the first, a little apart.
class GrabTest : public SceneTest {
protected:
    GrabTest() {
        Floor();
        GameObject* rig = GameObject::Create("Rig");
        pack = GameObject::Create("Assembled", rig->transform());
        GameObject* unpack = GameObject::Create("Loose", rig->transform());
        ghost = Ghost("侧板", {0.0f, 0.05f, 0.0f});
        otherGhost = Ghost("隔板", {1.5f, 0.05f, 0.0f});
        // The part and the first ghost share the name "侧板", which is what pairs them; the second
        // ghost has another name, so a wrong match can be told from a right one.
        part = Solid("侧板", start, unpack->transform());
        part->GetComponent<platform::Collider>()->isTrigger = true;
        part->AddComponent<platform::Rigidbody>();
        guide = part->AddComponent<BaseGuide>();
        grab = rig->AddComponent<GrabManager>();
        Frames(1);
        grab->ActiveComponent("侧板");
        grab->ActiveComponent("隔板");
    }

    GameObject* Ghost(const char* name, Vector3 at) {
        GameObject* g = Solid(name, at, pack->transform());
        g->GetComponent<platform::Collider>()->isTrigger = true;
        return g;
    }

    // Presses on the part and drags it along the floor to `to`, a frame at a time.
    void PickUpAndDragTo(Vector3 to, int frames = 20) {
        // One frame with the mouse resting on the part comes before the press, and the button is
        // still down on return: call Drop to let go.
        MouseAt(part->transform()->position());
        Frames(1);
        Button(0, true);
        Frames(1);
        DragTo(to, frames);
    }
    void DragTo(Vector3 to, int frames = 20) {
        // Read once before the loop, since the part itself moves during the drag. With 20 frames
        // each step covers a twentieth of the way, and the last, 20/20, lands on the target.
        const Vector3 from = part->transform()->position();
        for (int i = 1; i <= frames; ++i) {
            MouseAt(Vector3::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames)));
            Frames(1);
        }
    }
    void Drop() {
        Button(0, false);
        Frames(1);
    }

    const Vector3 start{-1.5f, 0.05f, 1.0f};
    GameObject* pack = nullptr;
    GameObject* ghost = nullptr;
    GameObject* otherGhost = nullptr;
    GameObject* part = nullptr;
    BaseGuide* guide = nullptr;
    GrabManager* grab = nullptr;
};

TEST_F(GrabTest, AtStartGhostsAreSeeThroughOnTheirLayerAndThePartOnItsOwn) {
    EXPECT_EQ(ghost->layer, GrabManager::GhostLayer);
    EXPECT_EQ(part->layer, GrabManager::PartLayer);
    EXPECT_EQ(ghost->GetComponent<platform::MeshRenderer>()->sharedMaterials()[0], seeThrough);
    EXPECT_TRUE(ghost->GetComponent<platform::Highlighter>()->flashing());
    EXPECT_EQ(grab->Obj_Pack.Get(), pack->transform());
}

TEST_F(GrabTest, HoverHighlightsYellowAndPressingTakesThePart) {
    MouseAt(part->transform()->position());
    Frames(2);  // the highlighter added in the first frame draws from the next
    auto* h = part->GetComponent<platform::Highlighter>();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->outlineShown());
    EXPECT_EQ(h->outlineColor(), platform::Color::yellow());
    Button(0, true);
    Frames(1);
    EXPECT_EQ(grab->GrabObj.Get(), part);
    EXPECT_TRUE(guide->isFollow);
    EXPECT_TRUE(guide->isHover);
}

TEST_F(GrabTest, DroppedOnItsGhostThePartGlidesIntoPlaceAndTheGhostGoes) {
    PickUpAndDragTo({0.0f, 0.0f, 0.0f});
    // Still held over the ghost: it belongs to the assembled set now but keeps following.
    EXPECT_TRUE(guide->isSet);
    EXPECT_TRUE(guide->isFollow);
    EXPECT_EQ(part->transform()->parent(), pack->transform());
    EXPECT_TRUE(ghost->activeSelf());

    Drop();
    Frames(2);
    EXPECT_FALSE(ghost->activeSelf());
    EXPECT_FALSE(part->GetComponent<platform::Collider>()->enabled());
    EXPECT_FALSE(grab->GrabObj);
    engine->RunSeconds(BaseGuide::FitSeconds + 0.05);
    // Both are children of the assembled set by now, so their local positions can be compared
    // directly; the ghost is inactive but still has its place.
    EXPECT_NEAR(Vector3::Distance(part->transform()->localPosition(), ghost->transform()->localPosition()),
                0.0f, 1e-4f);
}

TEST_F(GrabTest, DroppedAwayItGlidesBackAndCannotBeTakenOnTheWay) {
    PickUpAndDragTo({-0.5f, 0.0f, 2.5f});
    Drop();
    EXPECT_FALSE(part->GetComponent<platform::Collider>()->enabled());
    // A press on the gliding part finds nothing.
    engine->RunSeconds(0.3);
    MouseAt(part->transform()->position());
    Button(0, true);
    Frames(1);
    EXPECT_FALSE(grab->GrabObj);
    Button(0, false);
    // With the 0.3 s before, this takes the glide past 1.1 s, by when the part must be home and
    // its collider on again.
    engine->RunSeconds(0.8);
    EXPECT_NEAR(Vector3::Distance(part->transform()->position(), start), 0.0f, 1e-4f);
    EXPECT_TRUE(part->GetComponent<platform::Collider>()->enabled());
    EXPECT_TRUE(ghost->activeSelf());
}

TEST_F(GrabTest, AGhostOfAnotherNameTakesNothing) {
    PickUpAndDragTo({1.5f, 0.0f, 0.0f});
    EXPECT_FALSE(guide->isSet);
    Drop();
    engine->RunSeconds(1.1);
    EXPECT_TRUE(otherGhost->activeSelf());
    EXPECT_NEAR(Vector3::Distance(part->transform()->position(), start), 0.0f, 1e-4f);
}

TEST_F(GrabTest, OverItsGhostAndAwayAgainBeforeLettingGoItStillGoesBack) {
    PickUpAndDragTo({0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(guide->isSet);
    // Leaving the ghost clears isSet but does not put the part back under its old parent, so the
    // home position is compared in world space below.
    DragTo({0.0f, 0.0f, 2.5f});
    EXPECT_FALSE(guide->isSet);
    Drop();
    engine->RunSeconds(1.1);
    EXPECT_TRUE(ghost->activeSelf());
    EXPECT_EQ(part->transform()->parent(), pack->transform());
    EXPECT_NEAR(Vector3::Distance(part->transform()->position(), start), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace furnish::testing
