/*
 * Builds a viewer page with its buttons and a model of three parts, then presses the buttons and
 * reads the result from the parts' materials, active flags and highlighters. The panel reaches the
 * parts through its CognizeObj, and the see-through material comes from the THManager. Each test
 * calls Build first, which wires the scene and runs one frame, so the panel has started before a
 * button is pressed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/render/Highlighter.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ScrollRect.h"
#include "tests/training/StudyFixture.h"
#include "training/CognizePanel.h"
#include "training/THManager.h"
#include "ui/ButtonEvent.h"

using namespace platform;

namespace furnish::testing {
namespace {

// A viewer page over a model of three boxes, its buttons built as a scene would.
class CognizePanelTest : public StudyTest {
protected:
    void Build(bool withModel) {
        // The whole scene is put together inside one batch, so the panel's buttons and model are
        // assigned before the first frame runs.
        engine->BeginBatch();
        th = GameObject::Create("THManager")->AddComponent<THManager>();
        // The same material instance is kept in the fixture, because SeeThrough compares pointers
        // and not the look of the material.
        th->ReplaceMat = seeThrough;
        GameObject* holder = GameObject::Create("Model");
        model = holder->AddComponent<CognizeObj>();
        GameObject* piece = GameObject::Create("Piece", holder->transform());
        model->EquOBj = piece;
        for (const char* name : {"A", "B", "C"}) {
            GameObject* part = GameObject::Create(name, piece->transform());
            auto* renderer = part->AddComponent<MeshRenderer>();
            renderer->sharedMesh = std::make_shared<const MeshData>(primitives::Box(1, 1, 1));
            renderer->SetSharedMaterial(own);
            model->Equs.emplace_back(part);
        }
        model->ObjCamera = GameObject::Create("ObjCamera", holder->transform())->AddComponent<Camera>();

        GameObject* page = GameObject::Create("Page", root->transform());
        panel = page->AddComponent<CognizePanel>();
        auto button = [&](const char* name, bool repeat = false) {
            GameObject* go = GameObject::Create(name, page->transform());
            go->AddComponent<RectTransform>();
            // The four arrows act for as long as they are held, so they carry a ButtonEvent beside
            // the Button; the other buttons need just a press.
            if (repeat) go->AddComponent<ButtonEvent>();
            return Ref<Button>(go->AddComponent<Button>());
        };
        // The order matters: EquBt[i] chooses Equs[i], so EquBt[1] stands for part B.
        for (const char* name : {"EquBt0", "EquBt1", "EquBt2"})
            panel->EquBt.push_back(button(name));
        panel->ScrollUp = button("ScrollUp");
        panel->ScrollDown = button("ScrollDown");
        panel->Up = button("Up", true);
        panel->Down = button("Down", true);
        panel->Left = button("Left", true);
        panel->Right = button("Right", true);
        panel->RecoverBt = button("RecoverBt");
        panel->HideBt = button("HideBt");
        panel->DesPirture = GameObject::Create("DesPirture", page->transform());
        GameObject* scroll = GameObject::Create("EquScroll", page->transform());
        scroll->AddComponent<RectTransform>();
        GameObject* content = GameObject::Create("Content", scroll->transform());
        scroll->AddComponent<ScrollRect>()->content = content->AddComponent<RectTransform>();
        // Unrestricted movement keeps the scroll view from pulling the content back, so the
        // position read is the one the buttons or SetContentY left.
        scroll->GetComponent<ScrollRect>()->movementType = ScrollRect::MovementType::Unrestricted;
        panel->EquScroll = scroll;
        panel->Video = GameObject::Create("Video", page->transform());
        // Without this the model is still in the scene but the panel doesn't know of it, which is
        // the case of a page that has just a picture.
        if (withModel) panel->Model = model;
        engine->EndBatch();
        engine->RunFrame();
    }
    bool SeeThrough(int i) const {
        return model->Equs[i]->GetComponent<MeshRenderer>()->sharedMaterials().front() == seeThrough;
    }
    bool Flashing(int i) const {
        auto* h = model->Equs[i]->GetComponent<Highlighter>();
        // A part that was never highlighted may have no Highlighter, and that counts as not
        // flashing.
        return h && h->flashing();
    }
    float ContentY() const {
        return panel->EquScroll->GetComponent<ScrollRect>()->content->anchoredPosition.y;
    }
    void SetContentY(float y) {
        panel->EquScroll->GetComponent<ScrollRect>()->content->anchoredPosition.y = y;
    }

    std::shared_ptr<Material> own = std::make_shared<Material>();
    std::shared_ptr<Material> seeThrough = std::make_shared<Material>();
    Ref<THManager> th;
    Ref<CognizeObj> model;
    Ref<CognizePanel> panel;
};

TEST_F(CognizePanelTest, APartAmongSeeThroughOthersOrAloneAsHideBtSays) {
    Build(true);
    panel->EquBt[1]->Press();
    EXPECT_EQ(panel->currentIndex, 1);
    // The chosen part keeps its own material while the others turn see-through, and all three stay
    // active.
    EXPECT_TRUE(SeeThrough(0) && !SeeThrough(1) && SeeThrough(2));
    EXPECT_TRUE(Flashing(1));
    EXPECT_FALSE(Flashing(0));

    // HideBt with a part chosen shows it again in the other mode: alone.
    panel->HideBt->Press();
    EXPECT_FALSE(model->Equs[0]->activeSelf());
    EXPECT_TRUE(model->Equs[1]->activeSelf());
    EXPECT_FALSE(model->Equs[2]->activeSelf());
    EXPECT_FALSE(SeeThrough(1));
    panel->EquBt[2]->Press();
    EXPECT_TRUE(model->Equs[2]->activeSelf() && !model->Equs[1]->activeSelf());
    EXPECT_FALSE(Flashing(1)) << "the last choice stops flashing";

    // 整体: every part back, its own materials, no highlight; the mode stays.
    model->EquOBj->transform()->SetLocalScale({5, 5, 5});
    // Scale and turn are put out of place first, so that the reset to a scale of 2 and no rotation
    // can be seen.
    model->EquOBj->transform()->SetLocalEulerAngles({0, 90, 0});
    panel->RecoverBt->Press();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(model->Equs[i]->activeSelf());
        EXPECT_FALSE(SeeThrough(i));
        EXPECT_FALSE(Flashing(i));
    }
    EXPECT_EQ(panel->currentIndex, CognizePanel::NoPart);
    EXPECT_EQ(model->EquOBj->transform()->localScale().x, 2.0f);
    EXPECT_NEAR(model->EquOBj->transform()->localEulerAngles().y, 0.0f, 1e-3);
    EXPECT_TRUE(panel->isHide);
}

TEST_F(CognizePanelTest, HideBtWithNothingChosenOnlyFlipsTheMode) {
    Build(true);
    panel->HideBt->Press();
    EXPECT_TRUE(panel->isHide);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(model->Equs[i]->activeSelf()) << "nothing shown differently yet";
    // The flipped mode takes effect with the next choice, which shows part A alone.
    panel->EquBt[0]->Press();
    EXPECT_TRUE(model->Equs[0]->activeSelf());
    EXPECT_FALSE(model->Equs[1]->activeSelf());
}

TEST_F(CognizePanelTest, ScrollStepsStopAtTheListsEnds) {
    Build(true);
    struct Case {
        float from;
        bool up;
        float to;
    };
    // A step is 150: 300 goes up to 150, and 0 down to 150. At 0 and at 2143 there is no further
    // step, but 2100 still takes a whole one to 2250, so the lower end is tested on the position
    // before the step, not after it.
    const std::vector<Case> cases = {
        {0.0f, true, 0.0f},    {300.0f, true, 150.0f},    {2143.0f, false, 2143.0f},
        {0.0f, false, 150.0f}, {2100.0f, false, 2250.0f},
    };
    for (const Case& c : cases) {
        SetContentY(c.from);
        (c.up ? panel->ScrollUp : panel->ScrollDown)->Press();
        EXPECT_EQ(ContentY(), c.to) << c.from << (c.up ? " up" : " down");
    }
}

TEST_F(CognizePanelTest, TheArrowsZoomAndTurnWhileHeldWithinTheirBounds) {
    Build(true);
    model->ObjCamera->fieldOfView = 60.0f;
    auto* in = panel->Up->GetComponent<ButtonEvent>();
    // Setting the flag directly holds the arrow down without a pointer; it stays held until it is
    // cleared below.
    in->isPointerDown = true;
    // From 60 to 18 is 42 degrees, which at 3.5 a second takes 12 seconds, so 20 are enough to
    // reach the bound.
    engine->RunSeconds(20.0);
    in->isPointerDown = false;
    EXPECT_LE(model->ObjCamera->fieldOfView, 18.0f);
    // The last step may pass 18 by less than one frame's worth, 3.5 / 60 or about 0.058, so the
    // view ends between roughly 17.94 and 18.
    EXPECT_GT(model->ObjCamera->fieldOfView, 18.0f - 3.5f / 60.0f - 1e-4f);
    auto* left = panel->Left->GetComponent<ButtonEvent>();
    left->isPointerDown = true;
    engine->RunSeconds(0.5);
    left->isPointerDown = false;
    // Half a second at 20 degrees a second is 10; the tolerance of 0.5 allows for one frame more
    // or less, about 0.33.
    EXPECT_NEAR(model->EquOBj->transform()->localEulerAngles().y, 10.0f, 0.5f) << "20 degrees a second";
}

TEST_F(CognizePanelTest, APageWithoutAModelShowsItsPictureAndWiresNothing) {
    Build(false);
    EXPECT_TRUE(panel->DesPirture->activeSelf());
    EXPECT_FALSE(panel->EquScroll->activeSelf());
    // The press has to go nowhere: no part becomes current, and the arrow's PointerDown has no
    // listeners either.
    panel->EquBt[0]->Press();
    EXPECT_EQ(panel->currentIndex, CognizePanel::NoPart);
    EXPECT_TRUE(panel->Up->GetComponent<ButtonEvent>()->PointerDown.empty());
}

TEST_F(CognizePanelTest, ThePagesModelComesAndGoesWithThePage) {
    Build(true);
    // A part is chosen before the page is hidden, so that its return has a choice and see-through
    // parts to undo.
    panel->EquBt[1]->Press();
    panel->gameObject()->SetActive(false);
    // The model follows the page within one frame, in both directions, so a frame runs after each
    // switch.
    engine->RunFrame();
    EXPECT_FALSE(model->gameObject()->activeSelf());
    panel->gameObject()->SetActive(true);
    engine->RunFrame();
    EXPECT_TRUE(model->gameObject()->activeSelf());
    EXPECT_EQ(panel->currentIndex, CognizePanel::NoPart) << "shown again as the whole piece";
    EXPECT_FALSE(SeeThrough(0));
}

}  // namespace
}  // namespace furnish::testing
