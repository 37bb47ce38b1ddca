// The personal centre in the running app against the reference service: the page it opens on,
// the avatar change, the switches of the app's own additions, the cache's size and its clearing,
// sign-out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "account/PersonalPanel.h"
#include "platform/assets/PictureCodec.h"
#include "platform/engine/Application.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/SceneManager.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Toggle.h"
#include "service/WebParameter.h"
#include "tests/plans/PlanAppFixture.h"
#include "ui/FeatureSwitches.h"

namespace furnish::testing {
namespace {

namespace fs = std::filesystem;
constexpr const char* Chair = "chair-dining-wood";

class PersonalCentreTest : public PlanAppTest {
protected:
    void OpenCentre(AppRun& app) {
        ASSERT_TRUE(Ok(app.driver.Tap("PersonalBt")));
        ASSERT_TRUE(Ok(app.driver.UntilVisible("PersonalPanel/Tabs/ProjectPlanTg", true, 5)));
    }
    static bool IsOn(AppRun& app, const char* toggle) {
        auto* go = app.driver.Find(toggle);
        auto* t = go ? go->GetComponent<platform::Toggle>() : nullptr;
        return t && t->isOn();
    }
    static fs::path DataFolder() { return platform::Application::persistentDataPath(); }
    static void WriteBytes(const fs::path& path, std::size_t size) {
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    }
    // A picture file to pick from the gallery.
    fs::path Picture(const std::string& name, std::uint8_t shade) {
        platform::Picture picture;
        picture.width = 64;
        picture.height = 48;
        picture.pixels.assign(64 * 48 * 4, shade);
        const fs::path path = dir.Path() / name;
        auto png = platform::PictureCodec::EncodePng(picture).Value();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return path;
    }
    static std::shared_ptr<const platform::Picture> Shown(AppRun& app, const char* path) {
        auto* go = app.driver.Find(path);
        auto* image = go ? go->GetComponent<platform::Image>() : nullptr;
        return image ? image->picture() : nullptr;
    }
};

TEST_F(PersonalCentreTest, OpensOnSettingsWithTheInformationFilledAndTogglesChoosePages) {
    auto app = StartInRoom();
    auto& d = app->driver;
    SignIn(*app);
    ScanAndTap(*app);
    OpenCentre(*app);
    EXPECT_TRUE(Ok(d.ExpectVisible("PersonalSettingWindow", true)));
    for (const char* toggle : {"ProjectPlanTg", "HelpTg", "PersonalInfoTg"})
        EXPECT_FALSE(IsOn(*app, toggle)) << toggle;
    EXPECT_TRUE(Ok(d.ExpectText("PersonalInfoWindow/Card/PhoneRow/PhoneText", "13800138000")));
    EXPECT_TRUE(Ok(d.ExpectText("PersonalPanel/NameText", WWWManager::Instance()->UserInfo->Name)));

    // A page's toggle on hides the settings; off again with no other on, the settings are back.
    ASSERT_TRUE(Ok(d.SetToggle("ProjectPlanTg", true)));
    EXPECT_TRUE(Ok(d.ExpectVisible("PersonalSettingWindow", false)));
    EXPECT_TRUE(Ok(d.ExpectVisible("ProjectPlanWindow", true)));
    ASSERT_TRUE(Ok(d.SetToggle("ProjectPlanTg", false)));
    EXPECT_TRUE(Ok(d.ExpectVisible("PersonalSettingWindow", true)));
    ASSERT_TRUE(Ok(d.SetToggle("HelpTg", true)));
    EXPECT_TRUE(Ok(d.ExpectVisible("HelpCenterWindow", true)));
    ASSERT_TRUE(Ok(d.Tap("SettingBt")));
    EXPECT_TRUE(Ok(d.ExpectVisible("PersonalSettingWindow", true)));
    EXPECT_FALSE(IsOn(*app, "HelpTg"));

    // The password change opens empty from the information page.
    ASSERT_TRUE(Ok(d.SetToggle("PersonalInfoTg", true)));
    EXPECT_TRUE(Ok(d.ExpectVisible("ResetPasswordWindow", false)));
    ASSERT_TRUE(Ok(d.Tap("ResetPasswordBt")));
    EXPECT_TRUE(Ok(d.ExpectVisible("ResetPasswordWindow", true)));
    EXPECT_TRUE(Ok(d.ExpectText("ResetPasswordWindow/VerificationInput", "")));
}

TEST_F(PersonalCentreTest, AvatarChangeShowsAtOnceAndAfterARestart) {
    const fs::path first = Picture("first.png", 90);
    {
        auto app = StartInRoom();
        auto& d = app->driver;
        SignIn(*app);
        ScanAndTap(*app);
        OpenCentre(*app);
        ASSERT_TRUE(Ok(d.SetToggle("PersonalInfoTg", true)));
        // A cancelled pick changes nothing and says nothing.
        const auto before = Shown(*app, "PersonalPanel/HeadPic");
        ASSERT_TRUE(Ok(d.Tap("HeadPicSwitchBt")));
        ASSERT_TRUE(Ok(d.PressDialogButton("取消")));
        d.Frames(10);
        EXPECT_EQ(Shown(*app, "PersonalPanel/HeadPic"), before);
        EXPECT_TRUE(app->device.OpenDialogs().empty());

        ASSERT_TRUE(Ok(d.Tap("HeadPicSwitchBt")));
        ASSERT_TRUE(Ok(d.Pick(first.string())));
        ASSERT_TRUE(app->RunUntil([&] { return Shown(*app, "PersonalPanel/HeadPic") != before; }));
        EXPECT_EQ(Shown(*app, "PersonalPanel/HeadPic"),
                  Shown(*app, "PersonalInfoWindow/Card/HeadPicSwitchBt/HeadPic"));
        // The upload parameters, the upload and the user record's update, in that order.
        ASSERT_TRUE(
            app->RunUntil([&] { return proxy->Queries("Api/ApiUser/UpdateAvatar").size() == 1; }, 20));
        EXPECT_EQ(proxy->Queries("api/Picture/UploadPicture").size(), 1u);
        d.Frames(60);
        EXPECT_TRUE(app->device.OpenDialogs().empty()) << "no failure dialog";
    }
    {
        // The next start signs in by itself and the centre shows the uploaded avatar.
        auto app = StartInRoom();
        auto& d = app->driver;
        d.Frames(2);
        ScanAndTap(*app);
        OpenCentre(*app);
        ASSERT_TRUE(app->RunUntil(
            [&] {
                auto shown = Shown(*app, "PersonalPanel/HeadPic");
                return shown && shown->width == 64 && shown->pixels[0] == 90;
            },
            20));
    }
}

TEST_F(PersonalCentreTest, ARefusedUploadSaysSo) {
    const fs::path picture = Picture("avatar.png", 120);
    auto app = StartInRoom();
    auto& d = app->driver;
    SignIn(*app);
    ScanAndTap(*app);
    OpenCentre(*app);
    ASSERT_TRUE(Ok(d.SetToggle("PersonalInfoTg", true)));
    // The picture service refuses the upload.
    proxy->AddRule([](const httplib::Request& request, httplib::Response& response, const auto&) {
        if (request.path.find("api/Picture/UploadPicture") == std::string::npos) return false;
        response.set_content(R"({"ReturnCode":1,"ErrorMessage":"图片过大","Data":null})", "application/json");
        return true;
    });
    ASSERT_TRUE(Ok(d.Tap("HeadPicSwitchBt")));
    ASSERT_TRUE(Ok(d.Pick(picture.string())));
    EXPECT_TRUE(WaitDialog(*app, "头像上传失败"));
}

// Every addition's switch is a row of the settings page: a tap turns it off and on, the state
// text says which, and the preference keeps it for the next start.
TEST_F(PersonalCentreTest, EachSwitchRowTurnsItsAdditionOffAndOn) {
    auto app = StartInRoom();
    auto& d = app->driver;
    SignIn(*app);
    ScanAndTap(*app);
    OpenCentre(*app);
    for (const FeatureSwitch& feature : FeatureSwitches::All) {
        SCOPED_TRACE(feature.row);
        EXPECT_TRUE(feature.On()) << "on until the customer turns it off";
        EXPECT_TRUE(Ok(d.ExpectText(feature.state, "已开启")));
        ASSERT_TRUE(Ok(d.Tap(feature.row)));
        EXPECT_TRUE(Ok(d.ExpectText(feature.state, "已关闭")));
        EXPECT_FALSE(feature.On());
        EXPECT_EQ(platform::PlayerPrefs::GetString(feature.prefKey, ""), "0");
    }
    // Reopened, the page shows what is stored; a second tap turns each back on.
    ASSERT_TRUE(Ok(d.Tap("CloseBt")));
    OpenCentre(*app);
    for (const FeatureSwitch& feature : FeatureSwitches::All) {
        SCOPED_TRACE(feature.row);
        EXPECT_TRUE(Ok(d.ExpectText(feature.state, "已关闭")));
        ASSERT_TRUE(Ok(d.Tap(feature.row)));
        EXPECT_TRUE(Ok(d.ExpectText(feature.state, "已开启")));
        EXPECT_TRUE(feature.On());
    }
}

TEST_F(PersonalCentreTest, CacheSizeClearingAndSignOut) {
    auto app = StartInRoom();
    auto& d = app->driver;
    SignIn(*app);
    ScanAndTap(*app);
    // Two files and a link to a file outside the folder, which must survive.
    fs::create_directories(DataFolder());
    WriteBytes(DataFolder() / "a.bin", 1048576);
    WriteBytes(DataFolder() / "b.bin", 524288);
    const fs::path outside = dir.Path() / "outside.bin";
    WriteBytes(outside, 4 << 20);
    fs::create_symlink(outside, DataFolder() / "link.bin");
    fs::create_directories(DataFolder() / "sub");
    WriteBytes(DataFolder() / "sub" / "inner.bin", 1 << 20);
    OpenCentre(*app);
    EXPECT_TRUE(Ok(d.ExpectText("CacheText", "1.5MB")));
    ASSERT_TRUE(Ok(d.Tap("CloseBt")));

    // A piece placed: its model file joins the cache.
    Place(*app, "3", Chair);
    ASSERT_EQ(Pieces().size(), 1u);
    OpenCentre(*app);
    std::string size;
    d.TryGetText(d.Find("CacheText"), size);
    EXPECT_TRUE(fs::exists(DataFolder() / (std::string(Chair) + ".bundle")));

    ASSERT_TRUE(Ok(d.Tap("CacheBt")));
    ASSERT_TRUE(WaitDialog(*app, "确定清除缓存？"));
    ASSERT_TRUE(Ok(d.PressDialogButton("确定")));
    ASSERT_TRUE(Ok(d.UntilToast("已清除缓存" + size, 10)));
    EXPECT_TRUE(Ok(d.ExpectText("CacheText", "0MB")));
    EXPECT_TRUE(Pieces().empty()) << "the room is empty";
    EXPECT_TRUE(WebParameter::ModelAssetDict.empty());
    EXPECT_FALSE(fs::exists(DataFolder() / "a.bin"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(DataFolder() / "link.bin"))) << "the link goes";
    EXPECT_TRUE(fs::exists(outside)) << "its target stays";
    EXPECT_TRUE(fs::exists(DataFolder() / "sub" / "inner.bin")) << "subfolders are not the cache";
    d.Wait(0.6);  // the spinner fades out
    ASSERT_TRUE(Ok(d.Tap("CloseBt")));

    // The chair downloads again before it can be placed.
    EXPECT_FALSE(ItemFor(Chair) && ItemFor(Chair)->Info->isLocal);
    Place(*app, "3", Chair);
    EXPECT_EQ(Pieces().size(), 1u);

    // Sign-out: the sign-in form, and no automatic sign-in at the next start.
    OpenCentre(*app);
    ASSERT_TRUE(Ok(d.Tap("ReloginBt")));
    ASSERT_TRUE(WaitDialog(*app, "确定退出？"));
    ASSERT_TRUE(Ok(d.PressDialogButton("确定")));
    ASSERT_TRUE(Ok(d.UntilVisible("LoginPanel/LoginWindow", true, 5)));
    d.Frames(2);
    EXPECT_NE(platform::SceneManager::ActiveSceneName(), "Slam");
    EXPECT_FALSE(platform::PlayerPrefs::HasKey("Token"));
    EXPECT_TRUE(Ok(d.ExpectVisible("PersonalPanel/Tabs", false)));
    app.reset();
    auto again = StartInRoom();
    again->driver.Frames(5);
    EXPECT_TRUE(Ok(again->driver.ExpectVisible("LoginPanel/LoginHint", false))) << "no automatic sign-in";
    EXPECT_TRUE(Ok(again->driver.ExpectVisible("LoginPanel/LoginWindow", true)));
}

}  // namespace
}  // namespace furnish::testing
