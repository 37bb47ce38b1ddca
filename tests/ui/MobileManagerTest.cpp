/*
 * Checks the component that gives the app native dialogs, toasts, a spinner and picture picking,
 * against a simulated device. A test calls the manager, acts as the user through the device's
 * buttons and picks, then inspects open dialogs, toasts and the log. Answers reach callbacks
 * later, after a frame or DeliverPicks, so tests must let them through before checking. The
 * spinner tests steer the clock to meet its 15 second limit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/device/DeviceFixture.h"
#include "ui/MobileManager.h"

using namespace platform;

namespace furnish {
namespace {

// This must match the manager's timeout toast word for word, because TimeoutToasts compares whole
// texts and the checks for zero toasts depend on it.
const char* const kTimeout = "连接超时，请检查网络";

class UiMobileManagerTest : public DeviceTest {
protected:
    MobileManager* mobile = GameObject::Create("MobileManager")->AddComponent<MobileManager>();

    int SpinnersOpen() const {
        int n = 0;
        // The comparison adds 1 for each spinner and 0 for other kinds of dialog.
        for (const auto& d : device->OpenDialogs())
            n += d.kind == DeviceDialogKind::Spinner;
        return n;
    }
    int TimeoutToasts() const {
        int n = 0;
        for (const auto& t : device->Toasts())
            n += t.text == kTimeout && t.length == ToastLength::Long;
        return n;
    }
};

TEST_F(UiMobileManagerTest, TwoButtonDialogPutsTheConfirmationRightAndRunsItsCallback) {
    std::vector<int> calls;
    mobile->OnMessageTwoButtonDialog(
        "确定清除缓存？", [&] { calls.push_back(1); }, [&] { calls.push_back(2); }, "确定", "取消");
    auto dialogs = device->OpenDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "");
    EXPECT_EQ(dialogs[0].theme, DialogTheme::Light);
    // The confirming text is passed first but its button stands second, to the right of the
    // cancelling one.
    EXPECT_EQ(dialogs[0].buttons, (std::vector<std::string>{"取消", "确定"}));
    device->PressButton("取消");
    // A press only queues the callback, which runs in the next frame. Only the cancelling one may
    // run, so the result is {2}.
    EXPECT_TRUE(calls.empty());
    engine->RunFrame();
    EXPECT_EQ(calls, std::vector<int>{2});
}

TEST_F(UiMobileManagerTest, SingleButtonNoticeWithAnEmptyCallbackOnlyCloses) {
    mobile->OnMessageSingleButtonDialog(
        "保存成功", [] {}, "确定");
    // Two notices with the same button text are now open, one with a callback that does nothing
    // and one with none at all; each press closes one of them.
    mobile->OnMessageSingleButtonDialog("上传失败", nullptr, "确定");
    EXPECT_EQ(device->PressButton("确定"), "");
    EXPECT_EQ(device->PressButton("确定"), "");
    engine->RunFrame();
    EXPECT_TRUE(device->OpenDialogs().empty());
}

TEST_F(UiMobileManagerTest, ToastLengths) {
    mobile->ShowShortToast("已清除");
    mobile->ShowLongToast("稍后");
    auto toasts = device->Toasts();
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0].length, ToastLength::Short);
    EXPECT_EQ(toasts[1].length, ToastLength::Long);
}

TEST_F(UiMobileManagerTest, HideWithoutASpinnerDoesNothing) {
    mobile->HideSpinnerProgressDialog();
    engine->RunSeconds(20);
    EXPECT_FALSE(mobile->isShowSpinner);
    EXPECT_TRUE(device->Toasts().empty());
}

TEST_F(UiMobileManagerTest, SpinnerHiddenAt14Point9SecondsShowsNoToast) {
    mobile->ShowSpinnerProgressDialog("清理缓存", "请稍候");
    EXPECT_EQ(SpinnersOpen(), 1);
    // Hiding must stop the watch too: the 5 seconds that follow carry the time well past the 15
    // second limit.
    engine->RunSeconds(14.9);
    mobile->HideSpinnerProgressDialog();
    EXPECT_EQ(SpinnersOpen(), 0);
    engine->RunSeconds(5);
    EXPECT_EQ(TimeoutToasts(), 0);
}

TEST_F(UiMobileManagerTest, SpinnerTimesOutInTheFirstFrameBeyond15SecondsOnce) {
    // Quarter-second frames add up exactly, so frame 60 ends at 15 s and frame 61 passes it.
    engine->UseTestClock(0.25);
    mobile->ShowSpinnerProgressDialog("分享", "正在生成");
    engine->RunFrames(60);
    // The limit itself is still allowed: at exactly 15 s the spinner stays, and at 15.25 s it
    // closes with the toast.
    EXPECT_EQ(mobile->timer, 15.0f);
    EXPECT_TRUE(mobile->isShowSpinner);
    EXPECT_EQ(SpinnersOpen(), 1);
    EXPECT_EQ(TimeoutToasts(), 0);
    engine->RunFrame();
    EXPECT_FALSE(mobile->isShowSpinner);
    EXPECT_EQ(SpinnersOpen(), 0);
    EXPECT_EQ(TimeoutToasts(), 1);
    // 100 frames are 25 more seconds, enough for the toast to expire and for a repeated timeout to
    // show up.
    engine->RunFrames(100);
    EXPECT_EQ(TimeoutToasts() + int(device->Toasts().size()), 0) << "shown once, then gone";
}

TEST_F(UiMobileManagerTest, SecondSpinnerRestartsTheWatchAndReplacesTheFirst) {
    engine->UseTestClock(0.25);
    mobile->ShowSpinnerProgressDialog("A", "a");
    engine->RunSeconds(10);
    mobile->ShowSpinnerProgressDialog("B", "b");
    EXPECT_EQ(SpinnersOpen(), 1);
    EXPECT_EQ(device->OpenDialogs()[0].title, "B");
    // 20 s have passed since A but only 10 since B, so no timeout is due. Another 5.25 s bring B's
    // own watch to 15.25.
    engine->RunSeconds(10);
    EXPECT_EQ(TimeoutToasts(), 0);
    engine->RunSeconds(5.25);
    EXPECT_EQ(TimeoutToasts(), 1);
}

TEST_F(UiMobileManagerTest, GalleryPickHandsOverAPictureOfAtMost512PixelsAndLogsThePath) {
    const auto path = WritePicture("photo.png", 900, 1400);
    std::shared_ptr<Picture> got;
    mobile->OnPickGalleryImage([&got](std::shared_ptr<Picture> p) { got = std::move(p); });
    EXPECT_EQ(device->AnswerPick("photo.png"), "");
    DeliverPicks();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->height, 512);
    // The longer side is cut from 1400 to 512 and the other follows in proportion: 900 * 512 /
    // 1400 is about 329.1, hence 329.
    EXPECT_EQ(got->width, 329);
    EXPECT_EQ(log->Count(path.string() + " was loaded from gallery with size 329x512"), 1);
    EXPECT_TRUE(device->Toasts().empty());
}

TEST_F(UiMobileManagerTest, CameraResultIsToastedAndLogged) {
    WritePicture("shot.png", 2048, 1024);
    std::shared_ptr<Picture> got;
    mobile->TakePhoto([&got](std::shared_ptr<Picture> p) { got = std::move(p); });
    device->AnswerPick("shot.png");
    DeliverPicks();
    ASSERT_TRUE(got);
    // Camera pictures may be larger than gallery ones: 2048x1024 is halved to 1024x512. The
    // message names the file without its folder, and is toasted as well as logged.
    EXPECT_EQ(got->width, 1024);
    const std::string text = "shot.png was taken from camera with size 1024x512";
    EXPECT_EQ(log->Count(text), 1);
    ASSERT_TRUE(device->ShownToast());
    EXPECT_EQ(device->ShownToast()->text, text);
}

TEST_F(UiMobileManagerTest, CancelledOrBrokenPicksNeverCallBack) {
    // The file has a picture's extension but no picture data, so loading it must fail.
    std::ofstream(pictures.Path() / "bad.jpg") << "nope";
    int calls = 0;
    mobile->OnPickGalleryImage([&calls](std::shared_ptr<Picture>) { ++calls; });
    // The first pick is cancelled by the user and the second fails on loading; both must end
    // without a callback or a toast.
    device->PressButton("取消");
    mobile->TakePhoto([&calls](std::shared_ptr<Picture>) { ++calls; });
    device->AnswerPick("bad.jpg");
    DeliverPicks();
    engine->RunFrames(2);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(device->Toasts().empty());
}

TEST_F(UiMobileManagerTest, ResultForADestroyedManagerIsDropped) {
    WritePicture("p.png", 10, 10);
    int calls = 0;
    mobile->OnPickGalleryImage([&calls](std::shared_ptr<Picture>) { ++calls; });
    // The manager goes while its pick is still open, and the later answer must not reach the
    // callback. The mobile pointer may not be used after this.
    Object::DestroyImmediate(mobile->gameObject());
    device->AnswerPick("p.png");
    DeliverPicks();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace furnish
