/*
 * Feeds hand-made SDL events straight into DesktopInput, with no window or host, and checks the
 * touches, buttons, keys, text and axes that come out of InputState. The fixture's Events call
 * stands for one frame: it handles a batch of events, closes it and begins the next input frame,
 * after which the results can be read. State carries over between calls, so the tests release what
 * they pressed and pass empty batches to let ended touches disappear.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/engine/InputState.h"
#include "platform/host/DesktopInput.h"

namespace platform {
namespace {

SDL_Event Button(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// The repeat flag marks the events a keyboard sends while a key is held, which DesktopInput treats
// differently from key to key.
SDL_Event Key(bool down, SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event's text is a fixed array. Copying at most one byte less than its size into a zeroed
    // event keeps the terminating zero.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

class HostDesktopInput : public testing::Test {
protected:
    void Events(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events)
            desktop.Handle(e);
        // The batch is closed and the clock moved on before BeginFrame, so the events just handled
        // show up in the frame that begins here. An empty list lets a frame pass without input.
        desktop.EndEvents();
        input.now += 1.0 / 60;
        input.BeginFrame();
    }

    // Declared first because the DesktopInput below is built on a reference to it.
    InputState input;
    DesktopInput desktop{input};
};

// Where a click lands, for windows with letterbox bars and HiDPI scaling: the screen is the
// viewport in drawable pixels, y up; the canvas position follows from the canvas's fit.
TEST_F(HostDesktopInput, ClicksLandAtTheirScreenAndCanvasPositions) {
    struct Case {
        const char* name;
        int windowW, windowH, drawableW, drawableH;
        int clickX, clickY;
        Vector2 screen;
        Vector2 canvas;
        int screenW, screenH;
    };
    // Clicks count at pixel centres. In the half-size case the phone is 360 wide between bars of
    // 20, so x = 39.5 - 20 = 19.5 and y = 640 - 0.5 = 639.5, and doubling gives the canvas
    // position (39, 1279). With two drawable pixels per window unit, (90, 160) becomes 90.5 * 2 =
    // 181 and 1280 - 160.5 * 2 = 959.
    const Case cases[] = {
        {"canvas-sized", 720, 1280, 720, 1280, 359, 319, {359.5f, 960.5f}, {359.5f, 960.5f}, 720, 1280},
        {"half size, bars at the sides",
         400,
         640,
         400,
         640,
         39,
         0,
         {19.5f, 639.5f},
         {39.0f, 1279.0f},
         360,
         640},
        {"HiDPI twice", 360, 640, 720, 1280, 90, 160, {181.0f, 959.0f}, {181.0f, 959.0f}, 720, 1280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.SetGeometry(c.windowW, c.windowH, c.drawableW, c.drawableH);
        EXPECT_EQ(input.screenWidth(), c.screenW);
        EXPECT_EQ(input.screenHeight(), c.screenH);
        Events({Motion(c.clickX, c.clickY), Button(true, c.clickX, c.clickY)});
        ASSERT_EQ(input.touches().size(), 1u);
        const Touch& t = input.touches()[0];
        EXPECT_EQ(t.fingerId, 0);
        EXPECT_EQ(t.phase, TouchPhase::Began);
        EXPECT_NEAR(t.position.x, c.screen.x, 1e-3);
        EXPECT_NEAR(t.position.y, c.screen.y, 1e-3);
        Vector2 canvas = desktop.viewport().ScreenToLogical(t.position);
        EXPECT_NEAR(canvas.x, c.canvas.x, 1e-3);
        EXPECT_NEAR(canvas.y, c.canvas.y, 1e-3);
        EXPECT_TRUE(input.GetMouseButtonDown(0));
        // The ended touch is still listed in this frame. The empty batch after it clears the list,
        // so the next case starts with no touches.
        Events({Button(false, c.clickX, c.clickY)});
        EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
        Events({});
    }
}

TEST_F(HostDesktopInput, PressesInTheLetterboxAndOtherButtonsTouchNothing) {
    desktop.SetGeometry(1280, 1024, 1280, 1024);  // phone at x 352..928
    // The phone is 1024 * 720 / 1280 = 576 wide and starts at 352, so x = 100 is in the left bar.
    // The press is seen as a mouse button but starts no finger, and the mouse's screen x is
    // negative.
    Events({Button(true, 100, 500)});
    EXPECT_TRUE(input.touches().empty());
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_LT(input.mousePosition().x, 0.0f);  // the mouse itself still reports where it is
    // This point is inside the phone, so it is the button and not the place that keeps a touch
    // from starting. Input numbers the right button 1 and the middle one 2, unlike SDL's own
    // constants.
    Events({Button(false, 100, 500), Button(true, 600, 500, SDL_BUTTON_RIGHT)});
    EXPECT_TRUE(input.touches().empty());
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    Events({Button(false, 600, 500, SDL_BUTTON_RIGHT), Button(true, 600, 500, SDL_BUTTON_MIDDLE)});
    EXPECT_TRUE(input.touches().empty());
    EXPECT_TRUE(input.GetMouseButtonDown(2));
}

TEST_F(HostDesktopInput, CtrlDragMakesTwoFingersAndFunctionKeysTheExtraOnes) {
    // The order matters: the pointer is at (360, 640) when Ctrl goes down, and that point becomes
    // the pivot. The second finger mirrors the pointer about it, so a pointer at 460 puts it at 2
    // * 360 - 460 = 260.
    Events({Motion(360, 640), Key(true, SDLK_LCTRL), Motion(460, 640), Button(true, 460, 640)});
    ASSERT_EQ(input.touches().size(), 2u);
    EXPECT_TRUE(input.GetKey(KeyCode::LeftControl));
    EXPECT_NEAR(input.touches()[1].position.x, 260.0f, 1.0f);
    Events({Key(false, SDLK_LCTRL), Button(false, 460, 640)});
    Events({Key(true, DesktopInput::SixFingerKey)});
    EXPECT_EQ(input.touches().size(), 6u);
    Events({Key(true, DesktopInput::SixFingerKey, true)});  // a held key's repeats change nothing
    EXPECT_EQ(input.touches().size(), 6u);
    // The five-finger key replaces the six fingers instead of adding to them. The empty batch lets
    // the touches that ended leave the list before the count.
    Events({Key(false, DesktopInput::SixFingerKey), Key(true, DesktopInput::FiveFingerKey)});
    Events({});
    EXPECT_EQ(input.touches().size(), 5u);
    Events({Key(false, DesktopInput::FiveFingerKey), Key(true, DesktopInput::FiveFingerKey)});
    Events({});
    EXPECT_TRUE(input.touches().empty());
}

TEST_F(HostDesktopInput, KeysTextWheelAndAxesReachInput) {
    // Two text events in one batch are joined in the order they came.
    Events({Key(true, SDLK_a), Key(true, SDLK_RIGHT), Text("13800"), Text("你好")});
    EXPECT_TRUE(input.GetKeyDown(KeyCode::A));
    EXPECT_EQ(input.inputString(), "13800你好");
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.0f);  // A and Right cancel out
    Events({Key(false, SDLK_a)});
    EXPECT_TRUE(input.GetKeyUp(KeyCode::A));
    EXPECT_EQ(input.inputString(), "");
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);

    // A held Backspace repeats as fresh presses, so a field keeps deleting.
    Events({Key(true, SDLK_BACKSPACE)});
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Backspace));
    Events({});
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Backspace));
    // Unlike the finger keys above, whose repeats are ignored, a Backspace repeat counts as a new
    // press even though no release came between.
    Events({Key(true, SDLK_BACKSPACE, true)});
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Backspace));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // Only the precise amount is filled in, so the result must come from it and not from the
    // whole-number field. The flipped direction reverses the sign: 2 becomes -2, and the axis is a
    // tenth of that.
    wheel.wheel.preciseY = 2.0f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Events({Motion(100, 100), wheel});
    EXPECT_FLOAT_EQ(input.mouseScrollDelta().y, -2.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), -0.2f);
    // The pointer went from 100 to 150, and 50 * 0.1 = 5. The wheel is back at 0 because its value
    // lasts one frame.
    Events({Motion(150, 100)});
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 5.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.0f);
    Events({});
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 0.0f);
}

TEST_F(HostDesktopInput, LosingFocusLetsGoOfEverything) {
    SDL_Event focusLost{};
    focusLost.type = SDL_WINDOWEVENT;
    focusLost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Events({Motion(300, 300), Key(true, SDLK_w), Key(true, SDLK_RCTRL), Motion(400, 300),
            Button(true, 400, 300)});
    ASSERT_EQ(input.touches().size(), 2u);
    // The touches end as Canceled and not as Ended, so the app can tell a lost window from a
    // lifted finger. Keys, buttons and the Ctrl pivot are let go as well, since their releases may
    // never reach this window.
    Events({focusLost});
    for (const Touch& t : input.touches())
        EXPECT_EQ(t.phase, TouchPhase::Canceled);
    EXPECT_FALSE(input.GetKey(KeyCode::W));
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 0.0f);
    EXPECT_FALSE(desktop.touches().pivot());
    // The release that arrives after focus comes back is harmless.
    Events({Button(false, 400, 300), Key(false, SDLK_w)});
    EXPECT_TRUE(input.touches().empty());
}

}  // namespace
}  // namespace platform
