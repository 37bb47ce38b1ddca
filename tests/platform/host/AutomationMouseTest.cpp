/*
 * Drives the automation script's mouse, wheel and key commands through a running engine and checks
 * what a component then reads from Input. A script passes through AutomationScript::Run and the
 * driver into the engine's input, while a logging component adds one entry per frame, so the tests
 * can count frames as well as read values. The screen is set to 720 by 1280, which makes one pixel
 * one canvas unit. Failing scripts are told apart by the text of their message.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/host/AutomationDriver.h"
#include "platform/host/AutomationScript.h"
#include "platform/render/Camera.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectTransform.h"

using namespace platform;

namespace {

// What the app's per-frame steps saw of the mouse and keys, frame by frame.
class InputLog : public Component {
public:
    // Update fills this by position, so the order of the fields must match the order of the calls
    // there.
    struct Frame {
        Vector3 mouse;
        bool right = false;
        float mouseX = 0, mouseY = 0, wheelAxis = 0, scrollY = 0;
        bool fDown = false, fHeld = false;
    };
    std::shared_ptr<std::vector<Frame>> frames = std::make_shared<std::vector<Frame>>();
    void Update() override {
        frames->push_back({Input::mousePosition(), Input::GetMouseButton(1), Input::GetAxis("Mouse X"),
                           Input::GetAxis("Mouse Y"), Input::GetAxis("Mouse ScrollWheel"),
                           Input::mouseScrollDelta().y, Input::GetKeyDown(KeyCode::F),
                           Input::GetKey(KeyCode::F)});
    }
};

class AutomationMouseTest : public ::testing::Test {
protected:
    // The engine member is already built when this body runs, so objects can be created here. The
    // first frame is run and then cleared from the log, so that index 0 in a test is the first
    // frame its own script caused.
    AutomationMouseTest() {
        Input::State().SetScreenSize(720, 1280);
        log = GameObject::Create("Log")->AddComponent<InputLog>();
        engine->RunFrame();
        log->frames->clear();
    }
    AutomationResult Run(const std::string& script) {
        auto r = AutomationScript::Run(driver, script);
        return {r.ok, r.message};
    }
    const std::vector<InputLog::Frame>& Frames() const { return *log->frames; }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    AutomationDriver driver{*engine};
    InputLog* log = nullptr;
};

TEST_F(AutomationMouseTest, AMoveGlidesWithTheButtonHeldFeedingTheAxesAsTheWindowDoes) {
    // A glide of 0.25 seconds at 60 frames a second is 15 frames, and the press and the release
    // take one frame each: 1 + 15 + 1 = 17.
    ASSERT_TRUE(Run("mouse down right 100 200\nmouse move right 400 500 0.25\nmouse up right 400 500\n").ok);
    // Down, 15 frames of gliding, up.
    ASSERT_EQ(Frames().size(), 17u);
    float sumX = 0, sumY = 0;
    // Index 0 is the press and index 16 the release, so 1 to 15 are the glide. The axes hold one
    // frame's movement, so only their sum gives the whole distance.
    for (size_t i = 1; i <= 15; ++i) {
        EXPECT_TRUE(Frames()[i].right) << i;
        sumX += Frames()[i].mouseX;
        sumY += Frames()[i].mouseY;
    }
    EXPECT_NEAR(sumX, 30.0f, 1e-3f);  // 300 pixels = 300 canvas units here, x 0.1
    EXPECT_NEAR(sumY, 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Frames()[15].mouse.x, 400.0f);
    EXPECT_FALSE(Frames().back().right);
    EXPECT_FLOAT_EQ(Frames().back().mouseX, 0.0f) << "the axes are per frame";
}

TEST_F(AutomationMouseTest, AMoveNamesTheButtonItHoldsOrNone) {
    // Nothing pressed the middle button first, so the move is refused instead of gliding without
    // it.
    AutomationResult held = Run("mouse move middle 10 10\n");
    EXPECT_FALSE(held.ok);
    EXPECT_NE(held.message.find("the middle button is not down"), std::string::npos) << held.message;
    // The last number is the duration; with 0 the pointer is at its goal in the last logged frame.
    EXPECT_TRUE(Run("mouse move none 10 10 0\n").ok);
    EXPECT_FLOAT_EQ(Frames().back().mouse.x, 10.0f);
}

TEST_F(AutomationMouseTest, TheWheelTurnsForOneFrameAndAKeyIsPressedOrHeld) {
    ASSERT_TRUE(Run("wheel -3\n").ok);
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_FLOAT_EQ(Frames()[0].scrollY, -3.0f);
    // The axis is a tenth of the scroll delta: -3 becomes -0.3.
    EXPECT_FLOAT_EQ(Frames()[0].wheelAxis, -0.3f);
    log->frames->clear();

    // A key without a state is a whole tap: down in frame 0 and up again in frame 1. The third
    // frame comes from the "frames 1" line.
    ASSERT_TRUE(Run("key F\nframes 1\n").ok);
    ASSERT_EQ(Frames().size(), 3u);
    EXPECT_TRUE(Frames()[0].fDown);
    EXPECT_FALSE(Frames()[1].fHeld);
    log->frames->clear();
    // With an explicit state the key stays held across the frames in between, until the matching
    // "up". The lower-case name reaches the same key as "F" above.
    ASSERT_TRUE(Run("key f down\nframes 3\nkey f up\n").ok);
    EXPECT_TRUE(Frames()[3].fHeld);
    EXPECT_FALSE(Frames().back().fHeld);
}

TEST_F(AutomationMouseTest, ThePointerCanNameASceneObjectOrAWidget) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 1, -5});
    auto* camera = cam->AddComponent<Camera>();
    GameObject* crate = GameObject::Create("Crate");
    crate->transform()->SetPosition({0.5f, 0.5f, 0});
    GameObject* behind = GameObject::Create("Behind");
    // The camera stands at z = -5 and sees the crate at z = 0, so z = -10 puts this object at its
    // back.
    behind->transform()->SetPosition({0, 1, -10});
    GameObject* ui = GameObject::Create("Canvas");
    ui->AddComponent<Canvas>();
    GameObject* button = GameObject::Create("Button", ui->transform());
    // The rectangle starts at (100, 200) and measures 200 by 100, so its centre is (100 + 100, 200
    // + 50) = (200, 250), where the pointer is expected below.
    button->AddComponent<RectTransform>()->Place({0, 0}, {100, 200}, {200, 100});
    engine->RunFrame();

    // A name stands where the two coordinates would be; a scene object resolves to its position
    // projected by the main camera.
    ASSERT_TRUE(Run("mouse down left Crate\n").ok);
    const Vector3 expected = camera->WorldToScreenPoint(crate->transform()->position());
    EXPECT_NEAR(Input::mousePosition().x, expected.x, 1e-3f);
    EXPECT_NEAR(Input::mousePosition().y, expected.y, 1e-3f);
    ASSERT_TRUE(Run("mouse move left Canvas/Button 0\nmouse up left Canvas/Button\n").ok);
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 200.0f);
    EXPECT_FLOAT_EQ(Input::mousePosition().y, 250.0f);

    AutomationResult out = Run("mouse down left Behind\n");
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.message.find("out of the main camera's view"), std::string::npos) << out.message;
    EXPECT_FALSE(Run("mouse down left Nowhere\n").ok);
}

TEST_F(AutomationMouseTest, WordsThatFitNoFormAreUsageErrors) {
    // One line for each way to miss the grammar: unknown button, missing coordinate, "none" where
    // a button is needed, unknown verb, negative duration, wrong number of arguments, unknown key
    // and unknown key state. The negative duration gives a usage error even though the left button
    // is not down either.
    for (const char* line :
         {"mouse down sideways 1 2", "mouse down left 1", "mouse up none 1 2", "mouse hover left 1 2",
          "mouse move left 1 2 -1", "wheel", "wheel 1 2", "key", "key nosuchkey", "key f sideways"}) {
        AutomationResult r = Run(std::string(line) + "\n");
        EXPECT_FALSE(r.ok) << line;
        EXPECT_NE(r.message.find("usage"), std::string::npos) << line << ": " << r.message;
    }
}

}  // namespace
