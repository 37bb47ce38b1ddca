/*
 * Runs the desktop host with a real SDL window and checks the path from SDL events to the app's
 * Input, and from the app's frame to the window's pixels. Tests open a window, push events onto
 * SDL's queue and call Step, which takes the events in and advances the app; only after that do
 * they read Input, Screen or a captured picture. Other cases cover how the window closes, the
 * screen saver and frame pacing. SDL's queue and the engine's static interfaces are shared by the
 * process.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/ScreenCapture.h"
#include "tests/platform/host/HostTestSupport.h"

namespace platform {
namespace {

using test::Near;
using test::PixelAt;
using test::Rgb;
using test::ToString;

// What a pixel inside the phone viewport should show once Open has painted the whole canvas.
constexpr Rgb kClear{0, 0, 255};
constexpr Rgb kLetterbox{0x1c, 0x1c, 0x1e};

// Asks to quit during the one frame whose count equals the field, which must therefore be set
// before that frame runs.
class QuitAt : public Component {
public:
    int64_t frame = 0;
    void Update() override {
        if (Time::frameCount() == frame) Application::Quit();
    }
};

// A window on SDL's offscreen video driver (no X needed), or on the X server of DISPLAY for
// the X11 cases, which run under xvfb-run.
class HostDesktop : public testing::Test {
protected:
    void Open(int width, int height, const char* driver = "offscreen") {
        // SDL reads this hint when its video subsystem starts, so it has to be set before the host
        // is created.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        DesktopHost::Options options;
        options.windowWidth = width;
        options.windowHeight = height;
        options.logToStderr = false;
        std::string error;
        host = DesktopHost::Create(engine, options, error);
        if (!host) GTEST_SKIP() << error;
        test::PaintCanvas({0, 0, 1, 1});
    }

    void Push(SDL_Event event) {
        event.common.timestamp = SDL_GetTicks();
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative number on error, so only 1 will do. The queue keeps its own copy of the event.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // The coordinates are SDL's: window units with y running down from the top, not the phone's
    // screen coordinates. The event carries the host's window ID, as a real click on that window
    // would.
    void PushButton(bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(host->window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    // The zeroed event leaves the repeat flag at 0, so a key pushed here counts as a fresh press.
    void PushKey(bool down, SDL_Keycode key) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(host->window());
        e.key.keysym.sym = key;
        Push(e);
    }

    // Declared before the host that refers to it: members are destroyed in reverse order, so the
    // host goes first.
    Engine engine;
    std::unique_ptr<DesktopHost> host;
};

TEST_F(HostDesktop, ShowsTheFrameInALetterboxedPhoneViewport) {
    // The phone keeps the 720 by 1280 shape, so a height of 400 gives a width of 400 * 720 / 1280
    // = 225. The bars share the remaining 175 pixels, and half of that, 87.5, is cut to x = 87.
    Open(400, 400);
    EXPECT_TRUE(SDL_GetWindowFlags(host->window()) & SDL_WINDOW_RESIZABLE);
    ASSERT_TRUE(host->Step());
    const PhoneViewport& v = host->viewport();
    EXPECT_EQ(v.x, 87);
    EXPECT_EQ(v.width, 225);
    EXPECT_EQ(v.height, 400);
    EXPECT_EQ(Screen::width(), 225);
    EXPECT_EQ(Screen::height(), 400);

    Picture window = host->CaptureWindow();
    ASSERT_EQ(window.width, 400);
    // The samples sit right on the edges: 87 and 87 + 225 - 1 = 311 are the viewport's first and
    // last columns, 86 and 312 the nearest columns of the bars. An error of one pixel in the
    // placement fails here.
    for (auto [x, y, expected] :
         {std::tuple{200, 200, kClear}, std::tuple{87, 0, kClear}, std::tuple{311, 399, kClear},
          std::tuple{86, 200, kLetterbox}, std::tuple{312, 200, kLetterbox}}) {
        Rgb got = PixelAt(window, x, y);
        EXPECT_TRUE(Near(got, expected)) << x << "," << y << ": " << ToString(got);
    }
    // The app's own captures see the phone's screen alone.
    Picture screen;
    std::string error;
    ASSERT_TRUE(ScreenCapture::Capture(screen, error)) << error;
    EXPECT_EQ(screen.width, 225);
    EXPECT_EQ(screen.height, 400);
}

TEST_F(HostDesktop, TheMouseIsAFingerAtTheRightCanvasPosition) {
    Open(400, 400);
    // Three quarters across the phone and a quarter down from its top.
    const int x = 87 + 168, y = 100;
    // The click counts at the centre of its pixel: x = 255.5 - 87 = 168.5, and with y turned
    // upwards 400 - 100.5 = 299.5. One screen pixel is 1280 / 400 = 3.2 canvas units, which gives
    // 539.2 and 958.4.
    PushButton(true, x, y);
    ASSERT_TRUE(host->Step());
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(t.position.x, 168.5f);
    EXPECT_FLOAT_EQ(t.position.y, 299.5f);
    Vector2 canvas = host->viewport().ScreenToLogical(t.position);
    EXPECT_NEAR(canvas.x, 539.2f, 0.01);
    EXPECT_NEAR(canvas.y, 958.4f, 0.01);
    // No event arrives for this step, so the finger that is still down moves from Began to
    // Stationary.
    ASSERT_TRUE(host->Step());
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    PushButton(false, x, y);
    ASSERT_TRUE(host->Step());
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(HostDesktop, AKeyTogglesSixFingersShownOnTheWindowAndTextReachesInput) {
    Open(400, 400);
    PushKey(true, DesktopInput::SixFingerKey);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(host->window());
    std::strcpy(text.text.text, "家居");
    Push(text);
    ASSERT_TRUE(host->Step());
    EXPECT_EQ(Input::touchCount(), 6);
    EXPECT_EQ(Input::inputString(), "家居");

    // Each simulated finger is marked with a ring on the window (not in the app's screen).
    Picture window = host->CaptureWindow();
    Vector2 at = host->viewport().ScreenToDrawable(Input::GetTouch(0).position);
    // The distance from the finger's centre to its ring, in pixels, so the sample to the right of
    // the centre falls on the ring and not inside it.
    const int ring = static_cast<int>(22.0f * host->viewport().PixelsPerUnit());
    Rgb mark = PixelAt(window, static_cast<int>(at.x) + ring, static_cast<int>(at.y));
    EXPECT_FALSE(Near(mark, kClear, 40)) << ToString(mark);
    // The same spot in the app's own picture has to keep the canvas colour. Touch positions count
    // y from the bottom and picture rows from the top, hence height - 1 - y.
    Picture screen = host->graphics().Capture();
    EXPECT_TRUE(Near(PixelAt(screen, static_cast<int>(Input::GetTouch(0).position.x) + ring,
                             screen.height - 1 - static_cast<int>(Input::GetTouch(0).position.y)),
                     kClear));

    // Pressing the key again turns the fingers off. Two steps are run because touches that end are
    // still reported for one frame; the typed text is gone too, since it belongs to a single
    // frame.
    PushKey(false, DesktopInput::SixFingerKey);
    PushKey(true, DesktopInput::SixFingerKey);
    ASSERT_TRUE(host->Step());
    ASSERT_TRUE(host->Step());
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::inputString(), "");
}

TEST_F(HostDesktop, ResizingTheWindowResizesTheScreen) {
    Open(400, 400);
    ASSERT_TRUE(host->Step());
    SDL_SetWindowSize(host->window(), 720, 640);
    // The first step brings the viewport to the new size; the app's Screen is checked only after a
    // second one. At 720 by 640 the phone is 360 wide and starts at x = 180, so column 100 lies in
    // the left bar.
    ASSERT_TRUE(host->Step());
    EXPECT_EQ(host->viewport().width, 360);
    EXPECT_EQ(host->viewport().height, 640);
    ASSERT_TRUE(host->Step());
    EXPECT_EQ(Screen::width(), 360);
    EXPECT_EQ(host->graphics().Capture().width, 360);
    Picture window = host->CaptureWindow();
    EXPECT_EQ(window.width, 720);
    EXPECT_TRUE(Near(PixelAt(window, 360, 320), kClear));
    EXPECT_TRUE(Near(PixelAt(window, 100, 320), kLetterbox));
}

// The window's close button, or a quit from the system (SIGINT and SIGTERM arrive as one).
class HostDesktopClose : public HostDesktop, public testing::WithParamInterface<bool> {};

TEST_P(HostDesktopClose, QuitsTheApp) {
    Open(200, 300);
    ASSERT_TRUE(host->Step());
    SDL_Event e{};
    if (GetParam()) {
        e.type = SDL_QUIT;
    } else {
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = SDL_GetWindowID(host->window());
    }
    Push(e);
    // Run has no frame limit here and ends through the event alone. It returns 0 because the event
    // is handled before another frame starts and the earlier Step is not counted.
    EXPECT_EQ(host->Run(), 0);
    EXPECT_TRUE(Application::isQuitRequested());
    EXPECT_FALSE(host->isOpen());
}

INSTANTIATE_TEST_SUITE_P(WindowOrSystem, HostDesktopClose, testing::Bool(),
                         [](const auto& info) { return info.param ? "QuitEvent" : "CloseButton"; });

TEST_F(HostDesktop, TheAppQuittingClosesTheWindow) {
    Open(200, 300);
    GameObject::Create("Q")->AddComponent<QuitAt>()->frame = 3;
    // Kept from before the run, because the window is gone afterwards; SDL finding no window for
    // the ID shows that it was destroyed.
    const Uint32 id = SDL_GetWindowID(host->window());
    // The frame that asks to quit is finished and counted, so the result is 3 and not 2, far below
    // the limit of 100.
    EXPECT_EQ(host->Run(100), 3);
    EXPECT_FALSE(host->isOpen());
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
}

TEST_F(HostDesktop, ScreenSaverFollowsTheApp) {
    Open(200, 300);
    ASSERT_TRUE(host->Step());
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    Application::SetScreenNeverSleeps(true);
    // The app's wish reaches SDL in a step, not in the setter, so each change is followed by one
    // before the check.
    ASSERT_TRUE(host->Step());
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    Application::SetScreenNeverSleeps(false);
    ASSERT_TRUE(host->Step());
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST_F(HostDesktop, RealClockIsPacedToTheTargetFrameRate) {
    Open(200, 300);
    engine.UseRealClock();
    Application::SetTargetFrameRate(200);
    auto start = std::chrono::steady_clock::now();
    // A frame lasts 5 ms at 200 fps, and ten frames have nine gaps between them: 9 * 5 = 45 ms is
    // the least the run may take. Reaching the frame limit also closes the window.
    EXPECT_EQ(host->Run(10), 10);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 0.045);  // ten frames at 200 fps; pacing may only make it later
    EXPECT_FALSE(host->isOpen());
}

// Against a real X server: run by CTest under xvfb-run (skipped without a DISPLAY).
class HostDesktopX11 : public HostDesktop {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // An empty DISPLAY counts as none. Skipping inside SetUp keeps the test body from running.
        if (!display || !*display) GTEST_SKIP() << "no X display (run under xvfb-run)";
        Open(360, 640, "x11");
    }
};

TEST_F(HostDesktopX11, OpensShowsAFrameAndTakesThePointerFromTheServer) {
    ASSERT_TRUE(host->Step());
    EXPECT_TRUE(SDL_GetWindowFlags(host->window()) & SDL_WINDOW_SHOWN);
    EXPECT_TRUE(Near(PixelAt(host->CaptureWindow(), 180, 320), kClear));
    // The warp goes through the server and comes back as motion events.
    SDL_WarpMouseInWindow(host->window(), 90, 480);
    bool arrived = false;
    // The server answers in its own time, so up to 200 steps are tried with 5 ms between them. The
    // window has the phone's shape and so no bars: (90, 480) becomes 90.5 and 640 - 480.5 = 159.5.
    // Both values are exact in a float, so == is enough.
    for (int i = 0; i < 200 && !arrived; ++i) {
        ASSERT_TRUE(host->Step());
        Vector3 mouse = Input::mousePosition();
        arrived = mouse.x == 90.5f && mouse.y == 159.5f;
        if (!arrived) SDL_Delay(5);
    }
    EXPECT_TRUE(arrived) << Input::mousePosition().x << "," << Input::mousePosition().y;
    PushButton(true, 90, 480);
    ASSERT_TRUE(host->Step());
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 159.5f);
}

}  // namespace
}  // namespace platform
