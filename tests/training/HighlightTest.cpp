#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/render/Highlighter.h"
#include "tests/training/SceneFixture.h"

namespace furnish::testing {
namespace {

using platform::GameObject;
using platform::Highlighter;
using platform::Material;
using platform::MeshRenderer;

using HighlightTest = SceneTest;

std::vector<std::shared_ptr<Material>> Slots(GameObject* go) {
    return go->GetComponent<MeshRenderer>()->sharedMaterials();
}

TEST_F(HighlightTest, SeeThroughRecordsTheOwnMaterialsOnceAndRestoresThem) {
    GameObject* board = Solid("Board", {0, 0, 0}, nullptr, 2);
    const auto own = Slots(board);
    th->SetSneakAlpha(board);
    EXPECT_EQ(Slots(board), (std::vector<std::shared_ptr<Material>>{seeThrough, seeThrough}));
    // A second call must not record the see-through material as the object's own.
    th->SetSneakAlpha(board);
    th->RestoreSneakAlpha(board);
    EXPECT_EQ(Slots(board), own);
    EXPECT_EQ(th->MatDict.size(), 1u);

    // Restored and made see-through again, the object keeps its first record.
    auto repainted = std::make_shared<Material>();
    board->GetComponent<MeshRenderer>()->SetSharedMaterials({repainted, repainted});
    th->SetSneakAlpha(board);
    th->RestoreSneakAlpha(board);
    EXPECT_EQ(Slots(board), own);
}

// Restore builds an array as long as the renderer's is now, taking the record slot by slot; slots
// beyond the record are empty, and a renderer keeps no empty slots, so they go.
TEST_F(HighlightTest, RestoreFitsTheRecordToTheRendererAsItIsNow) {
    struct Case {
        const char* what;
        int recorded;
        int now;
        size_t restored;
    };
    const Case cases[] = {
        {"same length", 2, 2, 2},
        {"more slots now", 1, 3, 1},
        {"fewer slots now", 3, 1, 1},
    };
    for (const Case& c : cases) {
        GameObject* go = Solid(c.what, {0, 0, 0}, nullptr, c.recorded);
        const auto own = Slots(go);
        th->SetSneakAlpha(go);
        go->GetComponent<MeshRenderer>()->SetSharedMaterials(
            std::vector<std::shared_ptr<Material>>(static_cast<size_t>(c.now), seeThrough));
        th->RestoreSneakAlpha(go);
        const auto slots = Slots(go);
        ASSERT_EQ(slots.size(), c.restored) << c.what;
        for (size_t i = 0; i < slots.size(); ++i)
            EXPECT_EQ(slots[i], own[i]) << c.what << " slot " << i;
    }
}

TEST_F(HighlightTest, AllChildDepthFirstAndRestoringWhatWasNeverSeeThroughChangesNothing) {
    GameObject* root = Solid("Root", {0, 0, 0});
    GameObject* bare = GameObject::Create("NoMesh", root->transform());
    GameObject* leaf = Solid("Leaf", {0, 1, 0}, bare->transform());
    GameObject* other = Solid("Other", {2, 0, 0});
    const auto otherOwn = Slots(other);
    th->RestoreAlphaAllChild(other);
    th->RestoreAlphaAllChild(nullptr);
    EXPECT_EQ(Slots(other), otherOwn);
    EXPECT_TRUE(th->MatDict.empty());

    th->TransparentAllChild(root);
    EXPECT_EQ(Slots(root)[0], seeThrough);
    EXPECT_EQ(Slots(leaf)[0], seeThrough);
    EXPECT_EQ(th->MatDict.size(), 2u);  // the object without a mesh is passed over
    th->RestoreAlphaAllChild(root);
    EXPECT_NE(Slots(leaf)[0], seeThrough);
}

TEST_F(HighlightTest, RequestsOnObjectsWithoutAHighlighter) {
    GameObject* plain = Solid("Plain", {0, 0, 0});
    // Off on an object that never had a highlight: nothing is added, nothing breaks.
    th->HighlightCancel(plain);
    th->HighlightCancel(nullptr);
    th->HighlightObject(nullptr);
    th->HoverObject(nullptr, platform::Color::yellow());
    EXPECT_EQ(plain->GetComponent<Highlighter>(), nullptr);
    // Hover and flash add one the first time, and only one.
    th->HoverObject(plain, platform::Color::yellow());
    th->HighlightObject(plain);
    EXPECT_EQ(plain->GetComponents<Highlighter>().size(), 1u);
}

TEST_F(HighlightTest, HoverLastsWhileAskedFlashingPulsesUntilOff) {
    GameObject* go = Solid("Part", {0, 0, 0});
    GameObject* child = Solid("Inner", {0, 1, 0}, go->transform());
    auto outlined = [&](GameObject* g) { return g->GetComponent<MeshRenderer>()->outline; };

    th->HoverObject(go, platform::Color::yellow());
    Frames(1);
    EXPECT_TRUE(outlined(go));
    EXPECT_TRUE(outlined(child));
    EXPECT_EQ(go->GetComponent<MeshRenderer>()->outlineColor, platform::Color::yellow());
    Frames(1);  // not asked again
    EXPECT_FALSE(outlined(go));

    th->HighlightObject(go);
    // Flashing: shown every frame, its colour going from the first to the second and back.
    bool sawFirst = false, sawSecond = false;
    auto* h = go->GetComponent<Highlighter>();
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        EXPECT_TRUE(outlined(go)) << "frame " << i;
        const platform::Color c = go->GetComponent<MeshRenderer>()->outlineColor;
        sawFirst |= std::abs(c.g - h->flashColor.g) < 0.05f;
        sawSecond |= std::abs(c.g - h->flashColor2.g) < 0.05f;
    }
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(sawSecond);
    th->HighlightCancel(go);
    Frames(30);
    EXPECT_FALSE(outlined(go));
}

}  // namespace
}  // namespace furnish::testing
