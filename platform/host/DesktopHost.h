#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Picture.h"
#include "platform/host/DesktopInput.h"
#include "platform/host/FramePacer.h"
#include "platform/host/HostGraphics.h"
#include "platform/xr/XrCameraControls.h"

struct SDL_Window;

namespace platform {

class Engine;
class LogSink;
class XrSession;

// The desktop window: a resizable, HiDPI-aware SDL window showing the phone-shaped screen (the
// 720 x 1280 canvas's shape, as large as fits, letterboxed), with the mouse and keyboard as the
// phone's touch screen and keys (DesktopInput). Frames are drawn offscreen by HostGraphics, the
// same path as the headless host, and each finished frame is copied into the window, so the
// window, headless runs and screenshots all see identical pixels.
//
// The frame loop runs on the engine's clock, paced to Application::targetFrameRate() (60 when
// unset); there is no vsync to wait on, so the pacing is by deadline and measured (shown in
// the title). Closing the window asks the app to quit and ends the run; the app's own
// Application::Quit() ends the run and closes the window. While the app sets
// screenNeverSleeps the screen saver is held off.
//
// With an AR session to drive, the keys and the right mouse button also move the simulated
// phone (XrCameraControls), before each frame's tracking, except while a text field has the
// focus: typing a phone number must not walk the camera.
class DesktopHost {
public:
    struct Options {
        // Window size in points; 0 fits the phone into the display's usable area.
        int windowWidth = 0;
        int windowHeight = 0;
        std::string title = "Furnish";
        bool logToStderr = true;
        // Marks the simulated fingers while a twist, pinch or extra-finger touch is on.
        bool showFingers = true;
    };

    static std::unique_ptr<DesktopHost> Create(Engine& engine, const Options& options, std::string& error);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Runs frames until the app quits, the window is closed or the limit; returns the frames run.
    int64_t Run(std::optional<int64_t> frameLimit = std::nullopt);
    // One unpaced step: events, a frame, the window updated. False when no frame was run because
    // the run is over (the window closed, the app quit).
    bool Step();

    // The session whose camera the keys and mouse move; none stops driving. It must outlive
    // the host or be taken away first. Made after the host, the session tracks each frame with
    // that frame's move; made before, one frame later.
    void DriveXrCamera(XrSession* session);

    // Null once the window is closed.
    SDL_Window* window() const { return window_.get(); }
    bool isOpen() const { return window_ != nullptr; }
    const PhoneViewport& viewport() const { return input_.viewport(); }
    HostGraphics& graphics() { return *graphics_; }
    const DesktopInput& input() const { return input_; }
    double measuredFps() const { return pacer_.measuredFps(); }

    // What the window shows, letterbox and finger marks included (RGB, rows top to bottom).
    Picture CaptureWindow() const;

private:
    DesktopHost(Engine& engine, const Options& options);
    bool PumpEvents();
    void UpdateGeometry();
    void ApplyScreenSaver();
    void Present();
    void DrawFingerMarks(struct SDL_Surface* surface) const;
    void CloseWindow();
    void MoveXrCamera();

    Engine& engine_;
    Options options_;
    struct VideoSubsystem {
        VideoSubsystem() = default;
        VideoSubsystem(const VideoSubsystem&) = delete;
        VideoSubsystem& operator=(const VideoSubsystem&) = delete;
        ~VideoSubsystem();
        bool started = false;
    };
    struct WindowDeleter {
        void operator()(SDL_Window* window) const;
    };

    VideoSubsystem video_;  // first in, last out: the window goes before SDL's video does
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    DesktopInput input_;
    std::unique_ptr<HostGraphics> graphics_;
    FramePacer pacer_;
    std::shared_ptr<LogSink> stderrSink_;
    bool closed_ = false;
    struct Presented {
        struct SDL_Surface* surface = nullptr;
        int width = 0, height = 0;
    } presented_;
    std::optional<bool> screenSaverHeldOff_;
    int xrSystemId_ = 0;
    XrSession* xrSession_ = nullptr;
    XrCameraControls xrControls_;
    bool xrControlsPaused_ = false;
};

}  // namespace platform
