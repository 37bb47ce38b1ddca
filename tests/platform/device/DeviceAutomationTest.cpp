/*
 * Drives device dialogs, toasts and the picture chooser through the automation driver, the way a
 * script would. The fixture connects the driver to hooks over the device service, and the driver
 * then presses, picks, waits and runs frames. Refused requests are checked too, mostly for a
 * message that says what was on screen instead.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/device/DeviceAutomationHooks.h"
#include "platform/host/AutomationDriver.h"
#include "tests/platform/device/DeviceFixture.h"

using namespace platform;

namespace {

class DeviceAutomationTest : public DeviceTest {
protected:
    DeviceAutomationTest() { driver.SetDeviceHooks(&hooks); }

    // The hooks refer to the base fixture's device and the driver is given a pointer to the hooks.
    // Declared in this order, the driver is destroyed first and the hooks before the device.
    DeviceAutomationHooks hooks{*device};
    AutomationDriver driver{*engine};
};

TEST_F(DeviceAutomationTest, DriverPressesDialogButtonsAndWaitsForToastsAndDialogs) {
    std::vector<std::string> pressed;
    MessageDialogOptions o;
    o.message = "确定退出？";
    o.buttons = {{"取消", [&] { pressed.push_back("取消"); }}, {"确定", [&] { pressed.push_back("确定"); }}};
    device->ShowMessageDialog(o);
    EXPECT_TRUE(driver.UntilDialog("确定退出？", 1).ok);

    AutomationResult wrong = driver.PressDialogButton("OK");
    EXPECT_FALSE(wrong.ok);
    EXPECT_NE(wrong.message.find("取消"), std::string::npos) << wrong.message;
    EXPECT_TRUE(driver.PressDialogButton("确定").ok);
    // A button's action is delivered in a later frame, so one has to run before the list is
    // checked.
    driver.Frames(1);
    EXPECT_EQ(pressed, std::vector<std::string>{"确定"});

    device->ShowToast("第一条", ToastLength::Short);
    device->ShowToast("第二条", ToastLength::Short);
    EXPECT_EQ(hooks.CurrentToasts(), std::vector<std::string>{"第一条"}) << "queued toasts are not on screen";
    // The second toast appears only after the first has run out, so the limit must cover the first
    // one's showing time.
    EXPECT_TRUE(driver.UntilToast("第二条", 5).ok);
    AutomationResult gone = driver.UntilToast("第三条", 0.5);
    EXPECT_FALSE(gone.ok);
    EXPECT_NE(gone.message.find("第二条"), std::string::npos) << gone.message;
}

TEST_F(DeviceAutomationTest, PickAnswersTheOpenChooserAndRefusesWhatIsNotAPicture) {
    WritePicture("sofa.png", 64, 32);
    // Plain text under a picture's extension, which is refused for its content and not for its
    // name.
    std::ofstream(pictures.Path() / "notes.png") << "hello";
    EXPECT_FALSE(driver.Pick("sofa.png").ok) << "no chooser open";

    int width = 0;
    PickOptions o;
    o.onSuccess = [&width](PickedPicture p) { width = p.picture.width; };
    device->PickPicture(o);
    std::string error;
    EXPECT_FALSE(hooks.AnswerPick("notes.png", error));
    EXPECT_NE(error.find("not a PNG or JPEG"), std::string::npos) << error;
    EXPECT_FALSE(hooks.AnswerPick("missing.png", error));
    // Refused answers leave the chooser open, so the valid pick below can still succeed.
    EXPECT_TRUE(device->PickOpen());
    EXPECT_TRUE(driver.Pick("sofa.png").ok);
    device->WaitForDecoders();
    driver.Frames(1);
    EXPECT_EQ(width, 64);
}

}  // namespace
