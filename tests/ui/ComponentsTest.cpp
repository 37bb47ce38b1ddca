/*
 * Exercises small interface components by simulated touch and by direct calls: a list that loads
 * its next page, a button that repeats while held, a hint overlay, two loading displays and a
 * marker that faces the camera. The touch helpers change the input state and then run a frame, so
 * a gesture advances one frame per step. The scroll fixture adds a list and records its callbacks
 * in calls and nextPages, which its tests compare with the finger's path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/engine/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "tests/ui/UiFixture.h"
#include "ui/ButtonEvent.h"
#include "ui/LoadingObject.h"
#include "ui/LoadingPanel.h"
#include "ui/LookAtCamera.h"
#include "ui/ScrollRectRef.h"
#include "ui/UIHint.h"

using namespace platform;

namespace furnish::testing {
namespace {

// The interface root on a 720 x 1280 screen (a pixel is a canvas unit) with touch routing.
class UiComponentsTest : public UiTest {
protected:
    UiComponentsTest() {
        Input::State().SetScreenSize(720, 1280);
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    // Corner and size are in canvas units from the root's corner, and equal touch coordinates
    // here. An element at {100, 200} sized {300, 120} is therefore hit by a touch at {250, 260}.
    GameObject* Element(const std::string& name, Transform* parent, Vector2 corner, Vector2 size) {
        GameObject* go = GameObject::Create(name, parent);
        go->AddComponent<RectTransform>()->Place({0, 0}, corner, size);
        return go;
    }
    // Each helper runs one frame so the change is seen before the next one; without it, a press
    // and release would fall into the same frame.
    void Down(Vector2 at) {
        Input::State().TouchDown(0, at);
        engine->RunFrame();
    }
    void MoveTo(Vector2 at) {
        Input::State().TouchMove(0, at);
        engine->RunFrame();
    }
    void Up() {
        Input::State().TouchUp(0);
        engine->RunFrame();
    }
};

// A list 400 high over content 1000 high: 600 units of travel.
class UiScrollTest : public UiComponentsTest {
protected:
    UiScrollTest() {
        GameObject* view = Element("EquList", root->transform(), {160, 200}, {400, 400});
        view->AddComponent<Image>();
        GameObject* content = GameObject::Create("Content", view->transform());
        auto* rect = content->AddComponent<RectTransform>();
        // Both anchors lie on the view's top edge and the pivot is at the content's top, so the
        // content is as wide as the view and hangs down 1000 units from there.
        rect->anchorMin = {0, 1};
        rect->anchorMax = {1, 1};
        rect->pivot = {0.5f, 1};
        rect->sizeDelta = {0, 1000};
        list = view->AddComponent<ScrollRectRef>();
        list->content = rect;
        // Without inertia the content does not glide on after release, so how far it travels
        // depends on the finger.
        list->inertia = false;
        list->ScrollCallback = [this](bool atEnd) { calls.push_back(atEnd); };
        list->callback2 = [this] { ++nextPages; };
        engine->RunFrame();
    }
    // A finger pressed in the list, moved up by each of `offsets` in turn (dragging the content
    // towards its end), in small steps.
    void DragThrough(std::vector<float> offsets, bool release = true) {
        // The start point lies inside the list, which covers x 160 to 560 and y 200 to 600.
        const Vector2 start{360, 300};
        Down(start);
        float at = 0;
        for (float target : offsets) {
            // Offsets are measured from the start, not from the previous target. For {750, 300}
            // the finger rises in ten steps of 75 to y 1050, then comes back in ten steps of 45 to
            // y 600.
            for (int i = 1; i <= 10; ++i)
                MoveTo({start.x, start.y + at + (target - at) * i / 10});
            at = target;
        }
        if (release) Up();
    }

    ScrollRectRef* list = nullptr;
    std::vector<bool> calls;
    int nextPages = 0;
};

// 750 is more than the 600 units of travel, so the finger pulls the content past its end. The page
// is requested on release, not on reaching the end.
TEST_F(UiScrollTest, ADragReleasedPastTheEndAsksForTheNextPageOnce) {
    DragThrough({750});
    ASSERT_GE(calls.size(), 2u);
    EXPECT_TRUE(calls[calls.size() - 2]) << "held at or past the end while dragging";
    EXPECT_FALSE(calls.back()) << "the release turns the pull hint off";
    EXPECT_EQ(nextPages, 1);
    EXPECT_FALSE(list->isDrag);
    EXPECT_FALSE(list->isRef);
    engine->RunFrames(60);  // springing back is not a drag
    EXPECT_EQ(nextPages, 1);
}

// What counts is the position at release: the drag passes the end and reports true, returns to 300
// of 600 and reports false, so letting go there loads nothing.
TEST_F(UiScrollTest, ADragThatReachesTheEndAndComesBackDoesNotLoad) {
    DragThrough({750, 300}, /*release=*/false);
    EXPECT_TRUE(list->isDrag);
    const auto firstTrue = std::find(calls.begin(), calls.end(), true);
    ASSERT_NE(firstTrue, calls.end());
    EXPECT_NE(std::find(firstTrue, calls.end(), false), calls.end());
    EXPECT_FALSE(calls.back());
    Up();
    EXPECT_EQ(nextPages, 0);
}

TEST_F(UiScrollTest, MovesOutsideADragAndMissingCallbacksAreIgnored) {
    // This moves the content from code with no finger down, and neither callback may react to it.
    list->SetVerticalNormalizedPosition(0);
    engine->RunFrame();
    EXPECT_TRUE(calls.empty());
    // Both callbacks are optional; a full drag past the end must still finish and clear isDrag
    // without them.
    list->ScrollCallback = nullptr;
    list->callback2 = nullptr;
    DragThrough({750});
    EXPECT_FALSE(list->isDrag);
}

TEST_F(UiComponentsTest, ButtonEventRepeatsWhileHeldAndStopsWhenHidden) {
    GameObject* go = Element("ZoomIn", root->transform(), {0, 0}, {100, 100});
    go->AddComponent<Image>();
    auto* repeat = go->AddComponent<ButtonEvent>();
    int steps = 0;
    repeat->PointerDown.push_back([&steps] { ++steps; });
    Down({50, 50});
    engine->RunFrames(4);
    Up();
    // Five frames pass with the finger down, counting the one inside Down. The bound of four
    // leaves open whether the very first frame already steps.
    EXPECT_GE(steps, 4);
    const int held = steps;
    engine->RunFrames(3);
    EXPECT_EQ(steps, held);

    Down({50, 50});
    // The touch ends while the button is hidden, so the button must drop its held state on being
    // hidden; otherwise it would go on stepping once it is shown again.
    go->SetActive(false);
    Input::State().TouchUp(0);
    engine->RunFrame();
    go->SetActive(true);
    const int hidden = steps;
    engine->RunFrames(3);
    EXPECT_EQ(steps, hidden);
}

TEST_F(UiComponentsTest, UIHintCoversItsElementAndATapDismissesIt) {
    // The template has to be registered before UIHint is added, because the overlay is expected to
    // exist right after AddComponent.
    Resources::Register("UI/Hint", [](GameObject& go) {
        go.AddComponent<RectTransform>();
        go.AddComponent<Image>();
    });
    GameObject* target = Element("Help", root->transform(), {100, 200}, {300, 120});
    target->AddComponent<Image>();
    auto* hint = target->AddComponent<UIHint>();
    ASSERT_TRUE(hint->hint);
    GameObject* overlay = hint->hint->gameObject();
    // The overlay is a child of the root, not of the element it covers, so its rectangle must be
    // matched to the element's in canvas space.
    EXPECT_EQ(overlay->transform()->parent(), root->transform());
    EXPECT_FALSE(overlay->activeSelf());
    hint->ShowHint();
    Rect mine, theirs;
    ASSERT_TRUE(RectTransform::TryGetCanvasRect(target, mine));
    ASSERT_TRUE(RectTransform::TryGetCanvasRect(overlay, theirs));
    EXPECT_EQ(mine.x, theirs.x);
    EXPECT_EQ(mine.y, theirs.y);
    EXPECT_EQ(mine.width, theirs.width);
    EXPECT_EQ(mine.height, theirs.height);

    engine->RunFrame();
    Down({250, 260});
    Up();
    EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(UiComponentsTest, LoadingPanelShowsValueAndHint) {
    auto* panel = AddPanel<LoadingPanel>("LoadingPanel", PanelType::LoadingPanel);
    panel->UiLoadSlider =
        Element("UiLoadSlider", panel->transform(), {0, 0}, {400, 40})->AddComponent<Slider>();
    panel->HintText = Element("HintText", panel->transform(), {0, 50}, {400, 40})->AddComponent<Text>();
    // Slider and text are updated within the call itself; no frame runs before they are read.
    panel->SetLoadingValue(0.4f, "正在加载:沙发");
    EXPECT_FLOAT_EQ(panel->UiLoadSlider->value(), 0.4f);
    EXPECT_EQ(panel->HintText->text(), "正在加载:沙发");
}

TEST_F(UiComponentsTest, LoadingObjectFillsTheSharedMaterialAndRoundsHalvesToEven) {
    GameObject* marker = GameObject::Create("LoadingObject");
    auto* loading = marker->AddComponent<LoadingObject>();
    // The test keeps its own pointer to the mesh's material, so reading the fill level through it
    // shows that this very material was changed and not a copy.
    auto material = std::make_shared<Material>();
    material->kind = MaterialKind::FillLevel;
    loading->Mesh =
        GameObject::Create("Mesh", marker->transform())->AddComponent<MeshRenderer>(nullptr, material);
    loading->LoadingText = GameObject::Create("Label", marker->transform())->AddComponent<Text>();

    struct Case {
        float value;
        const char* label;
    };
    // 0.125 and 0.375 are exact in binary and give 12.5 and 37.5 percent, which go to the even
    // neighbours 12 and 38. Rounding halves up would show 13% for the first.
    const Case cases[] = {{0.456f, "46%"}, {0.125f, "12%"}, {0.375f, "38%"}, {0.0f, "0%"},
                          {1.0f, "100%"},  {0.005f, "0%"},  {0.015f, "2%"}};
    for (const Case& c : cases) {
        loading->SetLoadingValue(c.value);
        EXPECT_EQ(loading->LoadingText->text(), c.label) << c.value;
        // The material receives the unrounded value; only the label is rounded. The fallback of -1
        // matches no case, so a property that was never set fails the check.
        EXPECT_EQ(material->GetFloat("_Hight2", -1), c.value);
    }
    // NaN has no percentage and is shown as zero.
    EXPECT_EQ(LoadingObject::PercentText(std::nanf("")), "0%");
}

TEST_F(UiComponentsTest, LookAtCameraTurnsTowardsTheMainCamera) {
    GameObject* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<Camera>();
    camera->transform()->SetPosition({0, 0, 10});
    GameObject* marker = GameObject::Create("Marker");
    marker->transform()->SetPosition({0, 0, 0});
    marker->AddComponent<LookAtCamera>();
    engine->RunFrame();
    // The marker is at the origin and the camera at z 10, so its forward axis must be +z. Moving
    // the camera to x 10 must turn it to +x within one frame.
    const Vector3 f = marker->transform()->forward();
    EXPECT_NEAR(f.z, 1.0f, 1e-4);
    camera->transform()->SetPosition({10, 0, 0});
    engine->RunFrame();
    EXPECT_NEAR(marker->transform()->forward().x, 1.0f, 1e-4);
}

}  // namespace
}  // namespace furnish::testing
