/*
 * Runs automation scripts against a small widget tree and checks both the effect on the widgets
 * and the wording of failures. A script goes line by line through AutomationScript to the driver,
 * which finds widgets by path, sends touches and lets the engine run frames; results carry the
 * step count, the failing line and a message. The fixture builds the tree, and derived or later
 * tests add a clipped list, a fake device service, a screenshotter, sound or a frame counter. One
 * test starts the built program itself and checks its exit codes.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/PictureCodec.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/device/AutomationDeviceHooks.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/engine/Time.h"
#include "platform/host/AutomationCameraHooks.h"
#include "platform/host/AutomationDriver.h"
#include "platform/host/AutomationScript.h"
#include "platform/host/WidgetScreenshot.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/PointerEventData.h"
#include "platform/widgets/RectMask.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/WidgetDrawList.h"
#include "tests/support/TempDir.h"

using namespace platform;

namespace {

// Shows its object's label "欢迎" once a second has passed since it started.
class ShowLater : public Component {
public:
    // Tested before use in Update, as a Ref may be empty. The activeSelf check makes the switch
    // happen once and not on each later frame.
    Ref<GameObject> target;
    void Update() override {
        if (Time::time() >= 1.0f && target && !target->activeSelf()) target->SetActive(true);
    }
};

// Dialogs and toasts as a device service would report them.
class FakeDevice : public AutomationDeviceHooks {
public:
    // The last entry counts as the topmost dialog, the one that PressDialogButton acts on.
    std::vector<AutomationDialog> dialogs{{"", "确定退出？", {"取消", "确定"}}};
    std::vector<std::string> toasts{"已保存"};
    std::vector<std::string> pressed;
    std::string picked;

    std::vector<AutomationDialog> OpenDialogs() const override { return dialogs; }
    // Matches the label exactly, and on the topmost dialog alone. A press is recorded and closes
    // that dialog; a label that does not match leaves it open and explains itself in `error`.
    bool PressDialogButton(std::string_view label, std::string& error) override {
        if (dialogs.empty()) {
            error = "no dialog is open";
            return false;
        }
        for (const auto& b : dialogs.back().buttons) {
            if (b == label) {
                pressed.emplace_back(label);
                dialogs.pop_back();
                return true;
            }
        }
        error = "it has no such button";
        return false;
    }
    std::vector<std::string> CurrentToasts() const override { return toasts; }
    // Accepts whatever file it is given and remembers it, so a test can see what the script passed
    // on.
    bool AnswerPick(const std::string& file, std::string&) override {
        picked = file;
        return true;
    }
};

// A sign-in form on a 720 x 1280 screen: two fields, an agreement toggle, a slider, a button
// that logs, a hidden panel and a label that appears after a second.
class AutomationDriverTest : public ::testing::Test {
protected:
    // The engine and the driver are member initialisers and so exist before this body creates
    // objects. Creation order matters: the dump test addresses children by index, with LoginPanel,
    // OtherPanel and Welcome as 0, 1 and 2 under the canvas, and LoginBt as 4 in the window.
    AutomationDriverTest() {
        Input::State().SetScreenSize(720, 1280);
        auto* root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        auto* panel = Element("LoginPanel", 0, 0, 720, 1280, root);
        auto* window = Element("LoginWindow", 0, 0, 720, 1280, panel);
        username = Field("UsernameInput", 1000, window);
        password = Field("PasswordInput", 880, window);
        password->contentType = InputContentType::Password;
        agree = Element("AgreeToggle", 32, 760, 64, 64, window)->AddComponent<Toggle>();
        agree->gameObject()->AddComponent<Image>();
        auto* sliderGo = Element("Brightness", 32, 640, 600, 40, window);
        sliderGo->AddComponent<Image>();
        slider = sliderGo->AddComponent<Slider>();
        auto* bt = Element("LoginBt", 32, 500, 656, 88, window);
        bt->AddComponent<Image>();
        auto* label = Element("Text", 0, 0, 656, 88, bt)->AddComponent<Text>();
        label->SetText("登 录");
        // Reads both fields when the button is clicked, not now, so the log line shows what the
        // script typed before its tap.
        bt->AddComponent<Button>()->onClick.AddListener(
            [this] { Debug::Log("登录：" + username->text() + "/" + password->text()); });
        // Covers the whole form and comes after it in the tree. Being transparent and not blocking
        // raycasts, it lets touches through; the covering test switches both settings round.
        auto* hidden = Element("OtherPanel", 0, 0, 720, 1280, root);
        auto* group = hidden->AddComponent<CanvasGroup>();
        group->alpha = 0;
        group->blocksRaycasts = false;
        hidden->AddComponent<Image>();
        auto* later = Element("Welcome", 0, 1200, 720, 80, root);
        later->AddComponent<Text>()->SetText("欢迎");
        later->SetActive(false);
        root->AddComponent<ShowLater>()->target = later;
        // Gives the new components one frame before a test looks at them.
        engine->RunFrame();
    }
    // Coordinates are relative to the parent's lower left corner, with y growing upwards. The
    // button at {32, 500} sized {656, 88} therefore has its centre at {360, 544}.
    GameObject* Element(const std::string& name, float x, float y, float w, float h, GameObject* parent) {
        auto* go = GameObject::Create(name, parent->transform());
        go->AddComponent<RectTransform>()->Place({0, 0}, {x, y}, {w, h});
        return go;
    }
    // The input field is told which Text shows its content; that child is inset by 24 units from
    // the left edge.
    InputField* Field(const std::string& name, float y, GameObject* parent) {
        auto* go = Element(name, 32, y, 656, 88, parent);
        go->AddComponent<Image>();
        auto* text = Element("Text", 24, 0, 600, 88, go)->AddComponent<Text>();
        auto* field = go->AddComponent<InputField>();
        field->textComponent = text;
        return field;
    }
    AutomationScript::Result Run(const std::string& script) { return AutomationScript::Run(driver, script); }

    // Declared before the driver, which takes a reference to it: members are built in this order
    // and destroyed in reverse, so the engine outlives the driver.
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    AutomationDriver driver{*engine};
    InputField* username = nullptr;
    InputField* password = nullptr;
    Toggle* agree = nullptr;
    Slider* slider = nullptr;
};

// The password line shows the comment rule: a # inside a word is kept, one after a space starts a
// comment, and the spaces before it are dropped. Quotes in the last step separate the expected
// text from the timeout behind it.
TEST_F(AutomationDriverTest, AScriptSignsInThroughTheWidgets) {
    auto result = Run(R"(# sign in
type LoginWindow/UsernameInput 13800000000
type PasswordInput  pass word#1   # the rest of the line, comment stripped
toggle AgreeToggle on
slider Brightness 0.25
tap LoginWindow/LoginBt
expect log 登录：13800000000/pass word
expect text LoginBt 登 录
expect text PasswordInput pass word#1
expect hidden OtherPanel
until visible Welcome 2
until text Welcome "欢迎" 1
)");
    EXPECT_TRUE(result.ok) << AutomationScript::Describe(result, "script");
    // Eleven commands; the opening comment line is not counted as a step.
    EXPECT_EQ(result.stepsRun, 11);
    EXPECT_TRUE(agree->isOn());
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    // One asterisk for each of the eleven characters of "pass word#1", the space included.
    EXPECT_EQ(password->displayText(), "***********");
}

TEST_F(AutomationDriverTest, AFailingStepNamesItsLineWhatWasLookedForAndWhatWasThere) {
    struct Case {
        const char* script;
        int line;
        const char* message;
    };
    // The cases run one after another on the same engine, so their waiting time adds up. The one
    // that needs Welcome to be inactive stands before the timed waits, because the label appears
    // at one second. Nothing is attached to the driver, so well-formed dialog, camera, room and
    // screenshot commands fail by naming what they need.
    const Case cases[] = {
        {"frames 1\nexpect text LoginBt 登录\n", 2, "expected LoginBt to show \"登录\", found \"登 录\""},
        {"expect visible OtherPanel", 1, "OtherPanel is active but transparent (group opacity 0)"},
        {"expect visible Welcome", 1, "Canvas/Welcome is inactive"},
        {"expect hidden LoginBt", 1, "Canvas/LoginPanel/LoginWindow/LoginBt is visible (opacity 1)"},
        {"tap LoginWindow/Missing", 1, "no object matches LoginWindow/Missing"},
        {"until text Welcome 你好 0.5", 1, "after 0.5 s: expected Welcome to show \"你好\", found \"欢迎\""},
        {"until log 登录 0.2", 1, "after 0.2 s: no log line contains \"登录\""},
        {"toggle AgreeToggle maybe", 1, "usage: toggle PATH on|off"},
        {"jump LoginBt", 1, "unknown command 'jump'"},
        {"dialog 确定", 1, "dialogs need the device service"},
        {"until toast 已保存 1", 1, "toasts need the device service"},
        {"pick a.png", 1, "picking a picture needs the device service"},
        {"camera pose 0 1.5 -2 0 10", 1, "camera commands need the AR simulator"},
        {"camera turn 90 0 1", 1, "camera commands need the AR simulator"},
        {"room light 0.2", 1, "room commands need the AR simulator"},
        {"screenshot a.png", 1, "screenshots need a renderer"},
    };
    for (const Case& c : cases) {
        auto result = Run(c.script);
        EXPECT_FALSE(result.ok) << c.script;
        EXPECT_EQ(result.line, c.line) << c.script;
        // The message may say more than the expected words, so they are searched for and not
        // compared whole.
        EXPECT_NE(result.message.find(c.message), std::string::npos)
            << c.script << "\n got: " << result.message;
    }
}

TEST_F(AutomationDriverTest, TapsGoThroughTheRealRoutingAndReportWhatCoversTheTarget) {
    auto* cover = GameObject::Find("Canvas/OtherPanel");
    // Blocking raycasts and opaque, the panel now takes the touch meant for the button beneath it.
    cover->GetComponent<CanvasGroup>()->blocksRaycasts = true;
    cover->GetComponent<CanvasGroup>()->alpha = 1;
    auto result = Run("tap LoginBt");
    EXPECT_NE(result.message.find("LoginBt is covered: a touch at its centre lands on Canvas/OtherPanel"),
              std::string::npos)
        << result.message;
    // Raw touches reach the widgets too: several fingers, screen pixels.
    cover->SetActive(false);
    // Finger 3 goes down at {100, 530}, inside the button's 32 to 688 by 500 to 588. Finger 4
    // touches outside it and lifts first, which must not disturb the click that finger 3
    // completes.
    EXPECT_TRUE(
        Run("touch down 3 100 530\ntouch down 4 600 10\ntouch up 4\ntouch up 3\nexpect log 登录：").ok);
}

// A list of ten 100-unit rows in a 300-unit masked scroll view, over a panel that catches
// touches: rows 0-2 show, the others are clipped away (some over the panel, some off screen).
class AutomationScrollTest : public AutomationDriverTest {
protected:
    // The base constructor has already built the canvas that is looked up here.
    AutomationScrollTest() {
        auto* panel = Element("ListPanel", 0, 0, 720, 1280, GameObject::Find("Canvas"));
        panel->AddComponent<Image>();
        auto* listGo = Element("List", 32, 600, 656, 300, panel);
        listGo->AddComponent<Image>();
        listGo->AddComponent<RectMask>();
        // The content is 1000 high in a view of 300, so a y of -700 lines up their top edges. Row
        // i then sits at 200 - 100 * i inside the list: row 0 at 200, row 2 at 0, and row 3 below
        // the mask.
        auto* content = Element("Content", 0, -700, 656, 1000, listGo);
        list = listGo->AddComponent<ScrollRect>();
        // The list's own rectangle serves as the viewport, the same one that carries the mask.
        list->viewport = listGo->GetComponent<RectTransform>();
        list->content = content->GetComponent<RectTransform>();
        for (int i = 0; i < 10; ++i) {
            auto* row = Element("Row" + std::to_string(i), 0, 900 - 100.0f * i, 656, 100, content);
            row->AddComponent<Image>();
            // Captures i by value, since the click comes long after the loop variable is gone.
            row->AddComponent<Button>()->onClick.AddListener([i] { Debug::Log("row " + std::to_string(i)); });
        }
        engine->RunFrame();
    }
    ScrollRect* list = nullptr;
};

TEST_F(AutomationScrollTest, ATapOnARowClippedByItsListsMaskFailsAsTheRealTouchWould) {
    // Row 5's centre lies over the panel, where a real touch lands on the panel and not on the row.
    auto clipped = Run("tap Row5");
    // Row 5's centre is at 600 - 700 + 400 + 50 = 350 on the screen, below the list's lower edge
    // at 600.
    ASSERT_FALSE(clipped.ok);
    EXPECT_NE(
        clipped.message.find("Row5 is clipped: its centre lies outside the mask of Canvas/ListPanel/List"),
        std::string::npos)
        << clipped.message;
    EXPECT_FALSE(Run("tap Row5\nexpect log \"row 5\"").ok) << "nothing was pressed";
    // Row 1's centre is at 750, between the list's edges at 600 and 900, so it needs no scrolling.
    auto visible = Run("tap Row1\nexpect log \"row 1\"");
    EXPECT_TRUE(visible.ok) << visible.message;
}

TEST_F(AutomationScrollTest, ScrollDragsTheListUntilTheRowCanBeTapped) {
    // The order makes the list move both ways: down to row 5, on to the last row, then all the way
    // back to the first.
    for (const char* row : {"Row5", "Row9", "Row0"}) {
        // `row + 3` skips the letters "Row", so Row5 expects the log line "row 5".
        auto result =
            Run(std::string("scroll ") + row + "\ntap " + row + "\nexpect log \"row " + (row + 3) + "\"");
        EXPECT_TRUE(result.ok) << row << ": " << result.message;
        // The scroll command must have lifted its finger, or the following tap would meet a list
        // still being dragged.
        EXPECT_FALSE(list->isDragging());
    }
    // The button has no scroll view among its parents, so there is nothing to drag.
    auto outside = Run("scroll LoginBt");
    EXPECT_NE(outside.message.find("LoginBt is in no scroll view"), std::string::npos) << outside.message;
}

TEST_F(AutomationDriverTest, DialogToastAndPickGoToTheDeviceService) {
    FakeDevice device;
    driver.SetDeviceHooks(&device);
    // The failed press must leave the dialog open, because the next script starts by waiting for
    // that same dialog. The message lists the dialog's text and its buttons to show what could
    // have been pressed.
    auto missing = Run("dialog 好的");
    EXPECT_NE(missing.message.find("no button \"好的\" on the topmost dialog"), std::string::npos);
    EXPECT_NE(missing.message.find("\"确定退出？\" [取消, 确定]"), std::string::npos) << missing.message;
    auto result =
        Run("until dialog 确定退出？\nuntil toast 已保存 1\ndialog 确定\npick /pictures/sofa.jpg\n");
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(device.pressed, (std::vector<std::string>{"确定"}));
    EXPECT_EQ(device.picked, "/pictures/sofa.jpg");
}

TEST_F(AutomationDriverTest, DumpWritesTheTreeWithTextsOpacityAndRectangles) {
    testsupport::TempDir dir;
    std::string file = (dir.Path() / "tree.json").string();
    username->SetText("138");
    password->SetText("secret");
    ASSERT_TRUE(Run("dump " + file).ok);
    std::ifstream in(file);
    auto doc = nlohmann::json::parse(in);
    // Children are listed in the order they were created, which is what the indexes below rely on.
    const auto& canvas = doc["canvases"][0];
    EXPECT_EQ(canvas["path"], "Canvas");
    const auto& window = canvas["children"][0]["children"][0];
    EXPECT_EQ(window["path"], "Canvas/LoginPanel/LoginWindow");
    EXPECT_EQ(window["children"][0]["text"], "138");
    EXPECT_EQ(window["children"][1]["text"], "******");  // never the password itself
    // Position and size in canvas units. The panel and the window both start at 0, 0, so the
    // figures equal those given to Element.
    EXPECT_EQ(window["children"][4]["rect"], nlohmann::json::array({32, 500, 656, 88}));
    EXPECT_EQ(canvas["children"][1]["opacity"], 0.0);
    EXPECT_EQ(canvas["children"][2]["activeInHierarchy"], false);
    // No device service is attached here, so the list is present but empty.
    EXPECT_TRUE(doc["dialogs"].empty());
}

TEST_F(AutomationDriverTest, ScreenshotDrawsTheWidgetTree) {
    testsupport::TempDir dir;
    WidgetScreenshot shots;
    // The driver does not draw by itself; it calls this function with the file name and an error
    // string to fill. 360 x 640 is half the canvas in each direction.
    driver.SetScreenshotter([&](const std::string& file, std::string& error) {
        return shots.Capture(360, 640, WidgetDrawList::Build(), file, error);
    });
    auto* button = GameObject::Find("Canvas/LoginPanel/LoginWindow/LoginBt");
    // Pure red makes the button easy to recognise in the decoded pixels.
    button->GetComponent<Image>()->color = Color{1, 0, 0, 1};
    std::string file = (dir.Path() / "shot.png").string();
    auto result = Run("screenshot " + file);
    // A machine without a usable EGL display cannot render at all, so the test is skipped there.
    // Other failures still count.
    if (!result.ok && result.message.find("EGL") != std::string::npos) GTEST_SKIP() << result.message;
    ASSERT_TRUE(result.ok) << result.message;
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep the line from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto picture = PictureCodec::Decode(bytes, 3);
    ASSERT_TRUE(picture.Ok());
    EXPECT_EQ(picture->width, 360);
    EXPECT_EQ(picture->height, 640);
    // The button's centre is at canvas (360, 544): half that on this screen, rows from the top.
    int x = 180, y = 640 - 272;
    // Three bytes per pixel, rows stored one after another: (368 * 360 + 180) * 3 = 397980. The
    // thresholds below leave room for small colour differences.
    const uint8_t* px = &picture->pixels[(y * 360 + x) * 3];
    EXPECT_GT(px[0], 200);
    EXPECT_LT(px[1], 60);
}

TEST(AutomationBinaryTest, FurnishRunsAScriptAndExitsWithItsOutcome) {
    testsupport::TempDir dir;
    // The stream is a temporary, closed at the end of its statement, so the text is on disk before
    // the program is started.
    auto write = [&](const char* name, const char* text) {
        std::string path = (dir.Path() / name).string();
        std::ofstream(path) << text;
        return path;
    };
    // The program keeps its data (and its embedded service's) in the test's own folder.
    auto run = [&dir](const std::string& args, std::string& output) {
        // The quotes keep a folder name with spaces in one piece. Standard error is merged in
        // because popen reads standard output alone, and the tests look for messages in the
        // combined text.
        std::string command = std::string(FURNISH_BINARY) + " --data '" + (dir.Path() / "data").string() +
                              "' " + args + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[512];
        // Reads to the end before closing, so the program cannot stall on a full pipe. Text is
        // appended, which is why callers clear the string between runs.
        while (pipe && fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        int status = pipe ? pclose(pipe) : -1;
        // Gives -1 when the program could not be started or was ended by a signal, which matches
        // none of the expected codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out;
    // The exit code separates three outcomes: 0 when the steps pass, 1 when a step fails, 2 when
    // the script cannot be read.
    EXPECT_EQ(run("--script " + write("pass.txt", "frames 2\nwait 0.05\n"), out), 0) << out;
    out.clear();
    std::string failing = write(
        "fail.txt", "frames 1\n\n# look for a widget the app does not have\nexpect visible NoSuchWidget\n");
    EXPECT_EQ(run("--script " + failing, out), 1);
    EXPECT_NE(out.find("fail.txt:4: expect visible NoSuchWidget\n  no object matches NoSuchWidget"),
              std::string::npos)
        << out;
    out.clear();
    EXPECT_EQ(run("--script " + (dir.Path() / "none.txt").string(), out), 2);
    EXPECT_NE(out.find("cannot read the script"), std::string::npos) << out;
}

}  // namespace

namespace platform {
namespace {

// Sound checks against the silent clocked device: a clip started 0.5 s from now is waited for,
// a muted one is playing but not heard.
TEST(AutomationSound, UntilAndExpectSoundFollowWhatIsHeard) {
    Engine engine;
    AutomationDriver driver{engine};
    EXPECT_FALSE(driver.ExpectSound("第一步", true).ok) << "no sound system yet";
    // Created after the driver and never handed to it, so the driver has to look for a sound
    // system when it is asked and not when it is built.
    AudioSystem audio(engine, std::make_unique<SilentAudioDevice>());
    auto* source = GameObject::Create("Narration")->AddComponent<AudioSource>();
    // 16000 samples at 8000 per second on one channel last two seconds, long enough to still be
    // playing during the checks that follow.
    source->clip = std::make_shared<AudioClip>("第一步", 8000, 1, std::vector<float>(16000, 0.3f));
    struct Later : Component {
        Ref<AudioSource> source;
        // Starts the clip between 0.5 s and 1 s only, so it is not started again once it has
        // ended.
        void Update() override {
            if (Time::time() >= 0.5f && source && !source->isPlaying() && Time::time() < 1.0f) source->Play();
        }
    };
    GameObject::Create("Later")->AddComponent<Later>()->source = source;

    // The first step passes because nothing plays yet. The second must let time run until the clip
    // starts, as the time check below confirms.
    auto script = AutomationScript::Run(driver,
                                        "expect no sound 第一步\n"
                                        "until sound 第一步 2\n"
                                        "expect sound 第一步\n");
    EXPECT_TRUE(script.ok) << script.message;
    EXPECT_GE(Time::time(), 0.5f);
    // The source goes on playing at volume 0. That counts as not heard, so expecting the sound
    // fails and expecting its absence passes.
    source->volume = 0.0f;
    AutomationResult muted = driver.ExpectSound("第一步", true);
    EXPECT_FALSE(muted.ok);
    EXPECT_NE(muted.message.find("plays at volume 0"), std::string::npos) << muted.message;
    EXPECT_TRUE(driver.ExpectSound("第一步", false).ok);
    // Audible again, so the failed wait for another clip can name this one as what is playing.
    source->volume = 1.0f;
    AutomationScript::Result gone = AutomationScript::Run(driver, "until sound 别的 0.2\n");
    EXPECT_FALSE(gone.ok);
    EXPECT_NE(gone.message.find("\"第一步\""), std::string::npos) << "names what plays: " << gone.message;
    // The word "sound" is missing, so the line fits no form of the command.
    EXPECT_FALSE(AutomationScript::Run(driver, "expect no 第一步\n").ok) << "usage";
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Counts the frames it is held down, as a hold-to-repeat button repeats.
class HoldCounter : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    // Set and cleared by the pointer handlers and read in Update, so `frames` grows only while a
    // finger rests on the object.
    bool down = false;
    int frames = 0;
    void OnPointerDown(PointerEventData&) override { down = true; }
    void OnPointerUp(PointerEventData&) override { down = false; }
    void Update() override {
        if (down) ++frames;
    }
};

TEST_F(AutomationDriverTest, HoldKeepsTheFingerOnAWidgetForItsSeconds) {
    // Sits on the same object as the Button, where the held touch lands.
    auto* counter = driver.Find("LoginBt")->AddComponent<HoldCounter>();
    auto result = Run("hold LoginBt 0.5\n");
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_FALSE(counter->down) << "released at the end";
    // Half a second is 30 frames and one more is allowed for the press or the release; the
    // tolerance accepts 29 to 33.
    EXPECT_NEAR(counter->frames, 31, 2) << "about half a second of frames";
    // The seconds are required, and a path that matches no object is a failure too.
    EXPECT_FALSE(Run("hold LoginBt\n").ok) << "usage";
    EXPECT_FALSE(Run("hold Nowhere 1\n").ok);
}

}  // namespace
}  // namespace platform
