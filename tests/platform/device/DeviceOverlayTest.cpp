/*
 * Checks the on-screen form of device dialogs, toasts and choosers by tapping at screen positions.
 * A full-screen button lies beneath the overlay, and its click count shows whether a touch was
 * blocked or passed through. Overlay elements are found by their object path, and their centre is
 * worked out from the canvas rectangle. Since the overlay is updated by engine frames, a test runs
 * one after changing the device state and before looking for objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/engine/SceneManager.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "tests/platform/device/DeviceFixture.h"

using namespace platform;

namespace {

// The app's interface underneath: one full-screen button that counts its clicks.
class DeviceOverlayTest : public DeviceTest {
protected:
    DeviceOverlayTest() {
        Input::State().SetScreenSize(720, 1280);
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        GameObject* canvas = GameObject::Create("AppCanvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>()->Stretch();
        GameObject* behind = GameObject::Create("Behind", canvas->transform());
        behind->AddComponent<RectTransform>()->Stretch();
        behind->AddComponent<Image>();
        // The listener captures the fixture, which holds the counter.
        behind->AddComponent<Button>()->onClick.AddListener([this] { ++behindClicks; });
    }

    // Press and release each get a frame of their own, so a tap moves the engine on by two frames.
    void Tap(Vector2 at) {
        Input::State().TouchDown(0, at);
        engine->RunFrame();
        Input::State().TouchUp(0);
        engine->RunFrame();
    }
    // The centre of an overlay element on screen (canvas and screen are the same size here).
    Vector2 CentreOf(const std::string& path) {
        GameObject* go = GameObject::Find(path);
        EXPECT_NE(go, nullptr) << path;
        Rect r;
        // A missing element has already been reported as a failure, so a default position is
        // returned to let the test go on without dereferencing null.
        if (!go || !RectTransform::TryGetCanvasRect(go, r)) return {};
        return {r.x + r.width / 2.0f, r.y + r.height / 2.0f};
    }

    int behindClicks = 0;
};

TEST_F(DeviceOverlayTest, ADialogTakesEveryTouchBeneathItUntilItsButtonCloses) {
    // A first tap proves that the button beneath does react, so an unchanged count later means the
    // dialog took the touch.
    Tap({360, 640});
    EXPECT_EQ(behindClicks, 1);

    std::vector<std::string> pressed;
    MessageDialogOptions o;
    o.message = "确定退出？";
    o.buttons = {{"取消", [&] { pressed.push_back("取消"); }}, {"确定", [&] { pressed.push_back("确定"); }}};
    o.theme = DialogTheme::Light;
    device->ShowMessageDialog(o);
    engine->RunFrame();

    auto* message = GameObject::Find("DeviceOverlay/Dialogs/Dialog1/Card/Message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetComponent<Text>()->text(), "确定退出？");
    Tap({360, 100});
    Tap({20, 1260});
    EXPECT_EQ(behindClicks, 1);

    // The positive button sits right of the negative one.
    const Vector2 ok = CentreOf("DeviceOverlay/Dialogs/Dialog1/Card/确定");
    EXPECT_GT(ok.x, CentreOf("DeviceOverlay/Dialogs/Dialog1/Card/取消").x);
    // The release is handled in the tap's second frame. The dialog is closed by then, but its
    // action waits for the next frame.
    Tap(ok);
    EXPECT_TRUE(device->OpenDialogs().empty());
    EXPECT_TRUE(pressed.empty()) << "delivered in the frame after the release";
    engine->RunFrame();
    EXPECT_EQ(pressed, std::vector<std::string>{"确定"});
    EXPECT_EQ(GameObject::Find("DeviceOverlay/Dialogs/Dialog1"), nullptr);
    Tap({360, 640});
    EXPECT_EQ(behindClicks, 2);
}

TEST_F(DeviceOverlayTest, ASpinnerBlocksAToastDoesNot) {
    device->ShowToast("已清除", ToastLength::Short);
    engine->RunFrame();
    auto* toast = GameObject::Find("DeviceOverlay/Toast/Text");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->GetComponent<Text>()->text(), "已清除");
    const Vector2 atToast = CentreOf("DeviceOverlay/Toast");
    EXPECT_NEAR(atToast.y, 160 + 32, 1);
    // The tap lands on the toast itself and still reaches the button beneath, raising the count to
    // 1.
    Tap(atToast);
    EXPECT_EQ(behindClicks, 1);

    auto spinner = device->CreateSpinner("清理缓存", "请稍候", DialogTheme::Light);
    spinner->Show();
    engine->RunFrame();
    EXPECT_NE(GameObject::Find("DeviceOverlay/Dialogs/Dialog1/Card/Ring"), nullptr);
    Tap({360, 640});
    EXPECT_EQ(behindClicks, 1);
    // The front hit is the one that receives the touch. At this point, away from the centre, it is
    // the scrim.
    EXPECT_TRUE(EventSystem::current()->RaycastAll({360, 100}).front().gameObject->name == "Scrim");
    spinner->Dismiss();
    engine->RunFrame();
    Tap({360, 640});
    EXPECT_EQ(behindClicks, 2);

    engine->RunSeconds(2.5);
    EXPECT_EQ(GameObject::Find("DeviceOverlay/Toast"), nullptr);
}

TEST_F(DeviceOverlayTest, TappingAFileInTheChooserPicksIt) {
    WritePicture("a.png", 40, 20);
    WritePicture("b.png", 20, 40);
    std::string picked;
    PickOptions o;
    o.onSuccess = [&picked](PickedPicture p) { picked = p.displayName; };
    device->PickPicture(o);
    engine->RunFrame();
    // The row in the chooser carries the file's name, so it can be found by path like any other
    // element.
    Tap(CentreOf("DeviceOverlay/Dialogs/Dialog1/Card/List/Content/b.png"));
    // Decoding runs outside the frame. Waiting for it first makes sure the result is ready for the
    // next frame to deliver.
    device->WaitForDecoders();
    engine->RunFrame();
    EXPECT_EQ(picked, "b.png");
    EXPECT_EQ(behindClicks, 0);
}

TEST_F(DeviceOverlayTest, TheOverlaySurvivesSceneLoadsAndIsRemadeIfDestroyed) {
    SceneManager::Register("Slam", 1, [] {});
    MessageDialogOptions o;
    o.message = "m";
    o.buttons = {{"确定", nullptr}};
    device->ShowMessageDialog(o);
    SceneManager::LoadScene("Slam");
    engine->RunFrame();
    EXPECT_NE(GameObject::Find("DeviceOverlay/Dialogs/Dialog1/Card/确定"), nullptr);

    // The open dialog is kept by the device service and not by these objects, which is why the
    // overlay can be built again with the same content.
    Object::DestroyImmediate(GameObject::Find("DeviceOverlay"));
    engine->RunFrames(2);
    EXPECT_NE(GameObject::Find("DeviceOverlay/Dialogs/Dialog1/Card/确定"), nullptr);
    Tap({360, 640});
    EXPECT_EQ(behindClicks, 0);
}

TEST(DeviceOverlayText, LineEstimates) {
    struct Case {
        const char* text;
        float width;
        int lines;
    };
    // A Chinese character counts as one font size wide: two at 28 need 56, so they fit 56 and wrap
    // at 55. Latin letters count 0.55 of it: ten need 154, and a width of 77 gives two lines. A
    // line break starts a new line however wide the space is.
    const Case cases[] = {
        {"", 100, 1}, {"确定", 56, 1}, {"确定", 55, 2}, {"a\nb", 500, 2}, {"abcdefghij", 28 * 0.55f * 5, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceOverlay::EstimateLines(c.text, 28, c.width), c.lines) << c.text;
}

}  // namespace
