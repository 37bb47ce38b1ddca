/*
 * Tests the device service directly, without touching its on-screen form. Dialogs, toasts and
 * picture picks are opened, answered by label or file name, and then read back from the service's
 * lists. Callbacks arrive in a later engine frame, so tests run one between an answer and the
 * check of its effect. Picks also wait for the decoders before that frame.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "tests/platform/device/DeviceFixture.h"

using namespace platform;

namespace {

// The callbacks keep a reference to pressed, so the caller's list must live for as long as they
// can run. Dismissal adds its own entry, which tells it apart from a button press.
MessageDialogOptions TwoButtons(std::vector<std::string>& pressed) {
    MessageDialogOptions o;
    o.message = "退出登录？";
    o.buttons = {{"取消", [&pressed] { pressed.push_back("取消"); }},
                 {"确定", [&pressed] { pressed.push_back("确定"); }}};
    o.onDismiss = [&pressed] { pressed.push_back("dismissed"); };
    o.theme = DialogTheme::Light;
    return o;
}

TEST_F(DeviceTest, ButtonClosesTheDialogAtOnceAndRunsItsActionNextFrame) {
    std::vector<std::string> pressed;
    device->ShowMessageDialog(TwoButtons(pressed));
    ASSERT_EQ(device->OpenDialogs().size(), 1u);
    EXPECT_EQ(device->OpenDialogs()[0].buttons, (std::vector<std::string>{"取消", "确定"}));

    EXPECT_EQ(device->PressButton("确定"), "");
    EXPECT_TRUE(device->OpenDialogs().empty());
    EXPECT_TRUE(pressed.empty()) << "the action must not run inside the press";
    engine->RunFrame();
    EXPECT_EQ(pressed, std::vector<std::string>{"确定"});
    // More frames must not run the action again. The list also shows that closing by a button does
    // not count as a dismissal.
    engine->RunFrames(3);
    EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(DeviceTest, PressingAMissingLabelNamesWhatTheDialogOffers) {
    std::vector<std::string> pressed;
    EXPECT_EQ(device->PressButton("确定"), "no dialog with buttons is open");
    device->ShowMessageDialog(TwoButtons(pressed));
    const std::string error = device->PressButton("OK");
    EXPECT_NE(error.find("退出登录？"), std::string::npos) << error;
    // The message lists the labels in quotes, in the order the dialog was given them.
    EXPECT_NE(error.find("\"取消\", \"确定\""), std::string::npos) << error;
    EXPECT_EQ(device->OpenDialogs().size(), 1u);
}

TEST_F(DeviceTest, TheTopmostDialogTakesThePressAndButtonlessActionsOnlyClose) {
    std::vector<std::string> pressed;
    device->ShowMessageDialog(TwoButtons(pressed));
    MessageDialogOptions notice;
    notice.message = "保存成功";
    // Both dialogs offer the same label, so only their order decides which one is pressed. This
    // one has no action, and pressing it just closes the dialog.
    notice.buttons = {{"确定", nullptr}};
    const int top = device->ShowMessageDialog(notice);
    ASSERT_EQ(device->OpenDialogs().back().id, top);

    EXPECT_EQ(device->PressButton("确定"), "");
    engine->RunFrame();
    EXPECT_TRUE(pressed.empty());
    ASSERT_EQ(device->OpenDialogs().size(), 1u);
    EXPECT_EQ(device->OpenDialogs()[0].message, "退出登录？");
}

TEST_F(DeviceTest, BackKeyDismissesTheTopmostMessageButNotASpinner) {
    std::vector<std::string> pressed;
    device->ShowMessageDialog(TwoButtons(pressed));
    auto spinner = device->CreateSpinner("清理缓存", "请稍候", DialogTheme::Light);
    spinner->Show();

    // The spinner is on top, yet the key passes over it and dismisses the message below.
    Input::State().SetKey(KeyCode::Escape, true);
    engine->RunFrame();
    Input::State().SetKey(KeyCode::Escape, false);
    engine->RunFrame();
    EXPECT_EQ(pressed, std::vector<std::string>{"dismissed"});
    ASSERT_EQ(device->OpenDialogs().size(), 1u);
    EXPECT_EQ(device->OpenDialogs()[0].kind, DeviceDialogKind::Spinner);
    // Only the spinner is left, and it cannot be dismissed this way, so nothing is closed.
    EXPECT_FALSE(device->DismissTopmost());
}

TEST_F(DeviceTest, SpinnerHandleShowsDismissesAndOutlivesTheService) {
    auto spinner = device->CreateSpinner("分享", "正在生成", DialogTheme::Light);
    EXPECT_FALSE(spinner->IsShowing());
    EXPECT_TRUE(device->OpenDialogs().empty());
    spinner->Show();
    // Showing a spinner that is already showing must not open a second dialog.
    spinner->Show();
    ASSERT_EQ(device->OpenDialogs().size(), 1u);
    EXPECT_EQ(device->OpenDialogs()[0].title, "分享");
    EXPECT_TRUE(device->OpenDialogs()[0].buttons.empty());
    spinner->Dismiss();
    EXPECT_FALSE(spinner->IsShowing());
    EXPECT_TRUE(device->OpenDialogs().empty());
    // Shown again so that the service is destroyed while the spinner is open. The handle then
    // reports that it is not showing, and a late Dismiss has no effect.
    spinner->Show();
    device.reset();
    EXPECT_FALSE(spinner->IsShowing());
    spinner->Dismiss();
}

TEST_F(DeviceTest, ToastsShowOneAtATimeForTheirLengths) {
    // A quarter of a second adds up exactly in binary, so the frame counts below hit the toast
    // limits without rounding. The short toast takes 8 frames (2 s) and the long one 14 (3.5 s),
    // ending at 5.5 s.
    engine->UseTestClock(0.25);
    device->ShowToast("A", ToastLength::Short);
    device->ShowToast("B", ToastLength::Long);
    ASSERT_TRUE(device->ShownToast());
    EXPECT_EQ(device->ShownToast()->text, "A");
    // The toast on screen counts as part of the queue.
    EXPECT_EQ(device->Toasts().size(), 2u);

    engine->RunFrames(7);  // 1.75 s
    EXPECT_EQ(device->ShownToast()->text, "A");
    engine->RunFrame();  // 2.0 s: A is done, B starts
    EXPECT_EQ(device->ShownToast()->text, "B");
    engine->RunFrames(13);  // 5.25 s
    EXPECT_EQ(device->ShownToast()->text, "B");
    engine->RunFrame();  // 5.5 s
    EXPECT_FALSE(device->ShownToast());
    EXPECT_TRUE(device->Toasts().empty());
}

TEST_F(DeviceTest, PickScalesToFitAndNamesTheFile) {
    WritePicture("sofa.png", 1600, 900);
    WritePicture("lamp.jpg.txt", 10, 10);  // not offered
    std::vector<PickedPicture> got;
    PickOptions o;
    o.maxSize = 512;
    o.generateThumbnails = true;
    o.onSuccess = [&got](PickedPicture p) { got.push_back(std::move(p)); };
    device->PickPicture(o);
    ASSERT_TRUE(device->PickOpen());
    ASSERT_EQ(device->OpenDialogs().size(), 1u);
    EXPECT_EQ(device->OpenDialogs()[0].kind, DeviceDialogKind::PictureChooser);
    // The chooser lists the files it offers as buttons, followed by cancel. The .txt file is left
    // out because its last extension decides.
    EXPECT_EQ(device->OpenDialogs()[0].buttons, (std::vector<std::string>{"sofa.png", "取消"}));

    EXPECT_EQ(device->AnswerPick("sofa.png"), "");
    EXPECT_FALSE(device->PickOpen());
    EXPECT_TRUE(device->OpenDialogs().empty());
    EXPECT_TRUE(got.empty());
    DeliverPicks();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].picture.width, 512);
    // The longer side is brought down to the limit and the other follows: 512 / 1600 = 0.32, and
    // 900 * 0.32 = 288.
    EXPECT_EQ(got[0].picture.height, 288);
    EXPECT_EQ(got[0].thumbnail.width, 128);
    EXPECT_EQ(got[0].displayName, "sofa.png");
    EXPECT_EQ(std::filesystem::path(got[0].path), pictures.Path() / "sofa.png");
}

TEST_F(DeviceTest, PickOutcomes) {
    WritePicture("small.png", 300, 200);
    std::ofstream(pictures.Path() / "broken.png") << "not a picture";
    struct Case {
        const char* name;
        int maxSize;
        const char* answer;  // nullptr: cancel from the chooser
        int width;           // 0: onError expected
    };
    // The limit only shrinks: 300 stays 300 under 512, and a limit of 0 turns scaling off. The
    // broken file is accepted as an answer and fails later, when it is decoded.
    const Case cases[] = {
        {"smaller than the limit stays as it is", 512, "small.png", 300},
        {"unscaled", 0, "small.png", 300},
        {"undecodable file", 512, "broken.png", 0},
        {"cancelled", 512, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Still -1 at the end means that onSuccess did not run.
        int width = -1;
        std::string error;
        PickOptions o;
        o.maxSize = c.maxSize;
        o.onSuccess = [&width](PickedPicture p) { width = p.picture.width; };
        o.onError = [&error](const std::string& e) { error = e; };
        device->PickPicture(o);
        EXPECT_EQ(c.answer ? device->AnswerPick(c.answer) : device->PressButton("取消"), "");
        // Also needed because the callbacks refer to variables of this loop pass, so they have to
        // run before it ends.
        DeliverPicks();
        if (c.width) {
            EXPECT_EQ(width, c.width);
        } else {
            EXPECT_EQ(width, -1);
            EXPECT_FALSE(error.empty());
        }
        EXPECT_FALSE(device->PickOpen());
    }
}

TEST_F(DeviceTest, AnswerWithoutAChooserOrWithAMissingFileIsRefused) {
    EXPECT_EQ(device->AnswerPick("x.png"), "no picture chooser is open");
    device->PickPicture({});
    // The refusal leaves the chooser open, which the second request below depends on.
    EXPECT_NE(device->AnswerPick("nowhere.png"), "");
    EXPECT_TRUE(device->PickOpen());
    std::string second;
    PickOptions o;
    o.onError = [&second](const std::string& e) { second = e; };
    device->PickPicture(o);
    engine->RunFrame();
    // The second request is turned down through its own onError, one frame later, and the first
    // chooser stays as it was.
    EXPECT_EQ(second, "a picture chooser is already open");
    EXPECT_EQ(device->OpenDialogs().size(), 1u);
}

}  // namespace
