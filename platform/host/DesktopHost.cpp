#include "platform/host/DesktopHost.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StderrLogSink.h"
#include "platform/engine/Time.h"
#include "platform/render/GpuContext.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/InputField.h"
#include "platform/xr/XrSession.h"

namespace platform {

namespace {

// Around the phone: a dark neutral, so that the phone's own edges read.
constexpr Uint8 kLetterbox[3] = {0x1c, 0x1c, 0x1e};
// The smallest window that still shows a usable phone.
constexpr int kMinWindowWidth = 180;
constexpr int kMinWindowHeight = 320;

// The phone's shape at the largest size that fits 90 % of the usable display, never above
// the canvas's own size.
void DefaultWindowSize(int& width, int& height) {
    SDL_Rect usable{0, 0, PhoneViewport::LogicalWidth, PhoneViewport::LogicalHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        usable = {0, 0, PhoneViewport::LogicalWidth, PhoneViewport::LogicalHeight};
    double scale = std::min(
        {1.0, 0.9 * usable.w / PhoneViewport::LogicalWidth, 0.9 * usable.h / PhoneViewport::LogicalHeight});
    width = std::max(kMinWindowWidth, static_cast<int>(std::lround(PhoneViewport::LogicalWidth * scale)));
    height = std::max(kMinWindowHeight, static_cast<int>(std::lround(PhoneViewport::LogicalHeight * scale)));
}

// Whether the keys are going into a text field now.
bool TextFieldFocused() {
    const EventSystem* events = EventSystem::current();
    GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    const InputField* field = selected ? selected->GetComponent<InputField>() : nullptr;
    return field && field->isFocused();
}

}  // namespace

DesktopHost::VideoSubsystem::~VideoSubsystem() {
    if (!started) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // With nothing else of SDL in use, shut it down fully: that also closes its D-Bus
    // connection (screen-saver inhibition, input methods).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void DesktopHost::WindowDeleter::operator()(SDL_Window* window) const {
    SDL_DestroyWindow(window);
}

DesktopHost::DesktopHost(Engine& engine, const Options& options)
    : engine_(engine), options_(options), input_(engine.input()) {}

std::unique_ptr<DesktopHost> DesktopHost::Create(Engine& engine, const Options& options, std::string& error) {
    std::unique_ptr<DesktopHost> host(new DesktopHost(engine, options));
    // A click that focuses the window is also a touch, as on a phone every touch counts.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window shows frames through SDL's own software framebuffer. Left to itself SDL may
    // back that with an OpenGL renderer, whose context (and its probe for one) would steal the
    // thread from the EGL context the frames are drawn with.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL would otherwise keep the screen awake always; the app decides that.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open the desktop window: ") + SDL_GetError();
        return nullptr;
    }
    host->video_.started = true;

    int width = options.windowWidth, height = options.windowHeight;
    if (width <= 0 || height <= 0) DefaultWindowSize(width, height);
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!window) {
        error = std::string("cannot open the desktop window: ") + SDL_GetError();
        return nullptr;
    }
    host->window_.reset(window);
    SDL_SetWindowMinimumSize(window, kMinWindowWidth, kMinWindowHeight);

    host->UpdateGeometry();
    const PhoneViewport& viewport = host->input_.viewport();
    host->graphics_ = HostGraphics::Create(engine, viewport.width, viewport.height, error);
    if (!host->graphics_) {
        error = "cannot draw into the desktop window: " + error;
        return nullptr;
    }
    if (options.logToStderr) {
        host->stderrSink_ = std::make_shared<StderrLogSink>();
        Debug::AddSink(host->stderrSink_);
    }
    SDL_StartTextInput();
    // In the Input phase, so the keys of this frame count, and ahead of any session made later,
    // so its tracking of this frame sees the moved camera.
    DesktopHost* self = host.get();
    host->xrSystemId_ = engine.AddSystem(SystemPhase::Input, [self] { self->MoveXrCamera(); });
    return host;
}

DesktopHost::~DesktopHost() {
    if (xrSystemId_ && Engine::Current() == &engine_) engine_.RemoveSystem(xrSystemId_);
    if (stderrSink_) Debug::RemoveSink(stderrSink_);
    graphics_.reset();
    CloseWindow();
}

void DesktopHost::CloseWindow() {
    if (!window_) return;
    SDL_StopTextInput();
    SDL_EnableScreenSaver();
    window_.reset();
}

void DesktopHost::UpdateGeometry() {
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(window_.get(), &windowWidth, &windowHeight);
    // The window's surface is what is drawn into, so its size is the drawable size; on HiDPI
    // displays it is larger than the window's size in points.
    int drawableWidth = windowWidth, drawableHeight = windowHeight;
    if (SDL_Surface* surface = SDL_GetWindowSurface(window_.get())) {
        drawableWidth = surface->w;
        drawableHeight = surface->h;
    }
    input_.SetGeometry(windowWidth, windowHeight, drawableWidth, drawableHeight);
    if (graphics_) {
        const PhoneViewport& viewport = input_.viewport();
        if (viewport.width != graphics_->Width() || viewport.height != graphics_->Height())
            graphics_->Resize(viewport.width, viewport.height);
    }
}

bool DesktopHost::PumpEvents() {
    bool resized = false;
    SDL_Event event;
    const Uint32 windowId = SDL_GetWindowID(window_.get());
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            closed_ = true;
            continue;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.windowID == windowId) {
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized = true;
        }
        input_.Handle(event);
    }
    if (resized) UpdateGeometry();
    input_.EndEvents();
    return !closed_;
}

void DesktopHost::ApplyScreenSaver() {
    const bool holdOff = Application::screenNeverSleeps();
    if (screenSaverHeldOff_ == holdOff) return;
    screenSaverHeldOff_ = holdOff;
    if (holdOff)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

bool DesktopHost::Step() {
    if (!window_) return false;
    if (Application::isQuitRequested()) {
        CloseWindow();
        return false;
    }
    if (!PumpEvents()) {
        // Closing the window is the user leaving the app.
        Application::Quit();
        CloseWindow();
        return false;
    }
    ApplyScreenSaver();
    engine_.RunFrame();
    // The frame that asked to quit has run; the window goes with it.
    if (Application::isQuitRequested()) {
        CloseWindow();
        return true;
    }
    Present();
    return true;
}

void DesktopHost::DriveXrCamera(XrSession* session) {
    xrSession_ = session;
    xrControls_ = XrCameraControls{};
}

void DesktopHost::MoveXrCamera() {
    if (!xrSession_) return;
    if (TextFieldFocused()) {
        xrControlsPaused_ = true;
        return;
    }
    // A look that was under way when typing began starts afresh, with no jump for the mouse
    // travel in between.
    if (xrControlsPaused_) {
        xrControls_ = XrCameraControls{};
        xrControlsPaused_ = false;
    }
    xrControls_.Update(*xrSession_, engine_.input(), Time::deltaTime());
}

int64_t DesktopHost::Run(std::optional<int64_t> frameLimit) {
    int64_t frames = 0;
    while (!frameLimit || frames < *frameLimit) {
        if (!Step()) break;
        ++frames;
        if (!window_) break;
        if (engine_.usesTestClock()) continue;
        auto next = pacer_.FrameDone(FramePacer::Clock::now(), Application::targetFrameRate());
        if (pacer_.TakeNewMeasurement() && window_) {
            char title[160];
            std::snprintf(title, sizeof title, "%s — %.0f fps", options_.title.c_str(), pacer_.measuredFps());
            SDL_SetWindowTitle(window_.get(), title);
        }
        std::this_thread::sleep_until(next);
    }
    if (frameLimit && frames >= *frameLimit) CloseWindow();
    return frames;
}

void DesktopHost::Present() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface) return;
    // A frame that was not drawn again leaves the window's pixels as they are, unless the
    // surface is a new one or finger marks were blended onto it.
    const bool kept = !graphics_->FrameRedrawn() && !options_.showFingers && surface == presented_.surface &&
                      surface->w == presented_.width && surface->h == presented_.height;
    presented_ = {surface, surface->w, surface->h};
    if (kept) {
        SDL_UpdateWindowSurface(window_.get());
        return;
    }
    const PhoneViewport& viewport = input_.viewport();
    const Uint32 letterbox = SDL_MapRGB(surface->format, kLetterbox[0], kLetterbox[1], kLetterbox[2]);
    // Only the margins: the phone's area is covered by the frame.
    SDL_Rect margins[4] = {
        {0, 0, surface->w, viewport.y},
        {0, viewport.y + viewport.height, surface->w, surface->h - viewport.y - viewport.height},
        {0, viewport.y, viewport.x, viewport.height},
        {viewport.x + viewport.width, viewport.y, surface->w - viewport.x - viewport.width, viewport.height},
    };
    for (const SDL_Rect& r : margins)
        if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, letterbox);

    // The common case, a 32-bit surface and a frame of the viewport's size: read straight into
    // the window's pixels. Anything else goes through a picture and SDL's conversion.
    const bool direct = !graphics_->context().IsEs() &&
                        (surface->format->format == SDL_PIXELFORMAT_XRGB8888 ||
                         surface->format->format == SDL_PIXELFORMAT_ARGB8888) &&
                        graphics_->Width() == viewport.width && graphics_->Height() == viewport.height &&
                        viewport.x + viewport.width <= surface->w &&
                        viewport.y + viewport.height <= surface->h;
    if (direct && (!SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0)) {
        graphics_->ReadFrameBgrx(
            static_cast<Uint8*>(surface->pixels) + viewport.y * surface->pitch + viewport.x * 4,
            surface->pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else if (Picture frame = graphics_->Capture(); !frame.Empty()) {
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            frame.pixels.data(), frame.width, frame.height, 24, frame.width * 3, SDL_PIXELFORMAT_RGB24);
        if (source) {
            SDL_Rect target{viewport.x, viewport.y, viewport.width, viewport.height};
            // A frame drawn before a resize is stretched for the one frame it is shown.
            if (frame.width == viewport.width && frame.height == viewport.height)
                SDL_BlitSurface(source, nullptr, surface, &target);
            else
                SDL_BlitScaled(source, nullptr, surface, &target);
            SDL_FreeSurface(source);
        }
    }
    if (options_.showFingers) DrawFingerMarks(surface);
    SDL_UpdateWindowSurface(window_.get());
}

// Rings where the simulated fingers touch and a cross on the twist pivot, only while the mouse
// is more than one finger, so that an ordinary tap shows nothing of its own.
void DesktopHost::DrawFingerMarks(SDL_Surface* surface) const {
    const MouseTouchEmulator& touches = input_.touches();
    const bool multi = touches.pivot().has_value() || touches.extraFingerCount() > 0;
    if (!multi || surface->format->BytesPerPixel != 4) return;
    const PhoneViewport& viewport = input_.viewport();
    const float unit = viewport.PixelsPerUnit();
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto blend = [&](int x, int y, Uint8 r, Uint8 g, Uint8 b, float alpha) {
        if (x < viewport.x || y < viewport.y || x >= viewport.x + viewport.width ||
            y >= viewport.y + viewport.height)
            return;
        Uint32* pixel =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch) + x;
        Uint8 pr, pg, pb;
        SDL_GetRGB(*pixel, surface->format, &pr, &pg, &pb);
        auto mix = [alpha](Uint8 a, Uint8 b) { return static_cast<Uint8>(std::lround(a + (b - a) * alpha)); };
        *pixel = SDL_MapRGB(surface->format, mix(pr, r), mix(pg, g), mix(pb, b));
    };
    auto ring = [&](Vector2 screen, float radius, float width) {
        Vector2 c = viewport.ScreenToDrawable(screen);
        const int reach = static_cast<int>(std::ceil(radius + width));
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                float edge = std::abs(d - radius) - width / 2;
                if (edge < 1.0f)
                    blend(static_cast<int>(c.x) + dx, static_cast<int>(c.y) + dy, 0xD9, 0x62, 0x2B,
                          0.85f * std::clamp(1.0f - edge, 0.0f, 1.0f));
            }
        }
    };
    for (const auto& finger : touches.Fingers())
        ring(finger.position, 22.0f * unit, std::max(2.0f, 4.0f * unit));
    if (auto pivot = touches.pivot()) {
        Vector2 c = viewport.ScreenToDrawable(*pivot);
        const int arm = static_cast<int>(std::lround(12.0f * unit));
        // Dark on a light halo, so that it reads over the interface and the camera picture alike.
        for (int pass = 0; pass < 2; ++pass) {
            const int half = pass == 0 ? 1 : 0;
            const Uint8 shade = pass == 0 ? 0xFF : 0x1F;
            for (int i = -arm - half; i <= arm + half; ++i) {
                for (int j = -half; j <= half; ++j) {
                    blend(static_cast<int>(c.x) + i, static_cast<int>(c.y) + j, shade, shade, shade, 0.9f);
                    blend(static_cast<int>(c.x) + j, static_cast<int>(c.y) + i, shade, shade, shade, 0.9f);
                }
            }
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

Picture DesktopHost::CaptureWindow() const {
    Picture picture;
    picture.channels = 3;
    SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_.get()) : nullptr;
    if (!surface) return picture;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) return picture;
    picture.width = rgb->w;
    picture.height = rgb->h;
    picture.pixels.resize(static_cast<size_t>(rgb->w) * static_cast<size_t>(rgb->h) * 3);
    for (int row = 0; row < rgb->h; ++row)
        std::copy_n(static_cast<const Uint8*>(rgb->pixels) + row * rgb->pitch, rgb->w * 3,
                    picture.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(rgb->w) * 3);
    SDL_FreeSurface(rgb);
    return picture;
}

}  // namespace platform
