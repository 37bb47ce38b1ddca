#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/KeyCode.h"
#include "platform/engine/Vector2.h"

namespace platform {

class AutomationCameraHooks;
class AutomationDeviceHooks;
class AutomationSceneHooks;
class Engine;
class GameObject;
class MemoryLogSink;

// The outcome of one driver command: on failure, what was looked for and what was there.
struct AutomationResult {
    bool ok = true;
    std::string message;

    static AutomationResult Pass() { return {}; }
    static AutomationResult Fail(std::string message) { return {false, std::move(message)}; }
};

// Drives the running app as a user would, for tests and scripts: taps and drags on widgets
// found by path, typing, raw touches, frames and seconds, waits and checks on what is shown.
//
// A PATH is object names separated by "/" that matches the end of an object's path from its
// scene root ("LoginWindow/LoginBt" matches "Canvas/LoginPanel/LoginWindow/LoginBt"). When
// several objects match, a visible one is used first. "Visible" is active in the hierarchy with
// an effective group opacity above 0. Screen positions are pixels with y up.
//
// Every command runs at least one frame, so its effects have been processed when it returns.
// On the test clock frames run back to back; on the real clock they are paced to the target
// frame rate, so that waits line up with work done off the main thread.
class AutomationDriver {
public:
    explicit AutomationDriver(Engine& engine);
    ~AutomationDriver();
    AutomationDriver(const AutomationDriver&) = delete;
    AutomationDriver& operator=(const AutomationDriver&) = delete;

    void SetDeviceHooks(AutomationDeviceHooks* hooks) { device_ = hooks; }
    void SetCameraHooks(AutomationCameraHooks* hooks) { camera_ = hooks; }
    void SetSceneHooks(AutomationSceneHooks* hooks) { scene_ = hooks; }
    // Writes a PNG of the screen to the file; false with a reason.
    using Screenshotter = std::function<bool(const std::string& file, std::string& error)>;
    void SetScreenshotter(Screenshotter screenshotter) { screenshotter_ = std::move(screenshotter); }
    // Seconds `until` waits when a command names no timeout.
    double defaultTimeout = 10.0;

    // ---- looking ----
    std::vector<GameObject*> FindAll(std::string_view path) const;
    // A visible match, else any match, else none.
    GameObject* Find(std::string_view path) const;
    static bool IsVisible(const GameObject* go);
    // The text an object shows: its label, its field's text, or the first label below it.
    static bool TryGetText(const GameObject* go, std::string& out);
    static std::string PathOf(const GameObject* go);
    // The interface as JSON: canvases with their trees, open dialogs and toasts.
    nlohmann::ordered_json DumpTree() const;

    // ---- commands ----
    AutomationResult Tap(std::string_view path);
    // Presses the widget, keeps the finger on it for `seconds` (a hold-to-repeat button repeats
    // every frame meanwhile), then lifts it.
    AutomationResult Hold(std::string_view path, double seconds);
    // Focuses the field with a tap, replaces its text by typing `text`, and ends the edit.
    AutomationResult Type(std::string_view path, std::string_view text);
    AutomationResult SetToggle(std::string_view path, bool on);
    AutomationResult SetSlider(std::string_view path, float value);
    AutomationResult Drag(std::string_view path, float dx, float dy, double seconds = 0.25);
    // Drags the scroll view the widget is in, with a finger as a user would, until the widget's
    // centre lies in the view's viewport; passes when a tap would then reach it.
    AutomationResult Scroll(std::string_view path);
    AutomationResult TouchDown(int fingerId, float x, float y);
    AutomationResult TouchMove(int fingerId, float x, float y);
    AutomationResult TouchUp(int fingerId);
    AutomationResult PressDialogButton(std::string_view label);
    AutomationResult Pick(const std::string& file);
    AutomationResult Frames(int count);
    AutomationResult Wait(double seconds);
    AutomationResult UntilVisible(std::string_view path, bool visible, double timeout);
    AutomationResult UntilText(std::string_view path, std::string_view text, double timeout);
    AutomationResult UntilLog(std::string_view text, double timeout);
    AutomationResult UntilToast(std::string_view text, double timeout);
    AutomationResult UntilDialog(std::string_view text, double timeout);
    AutomationResult ExpectVisible(std::string_view path, bool visible) const;
    AutomationResult ExpectText(std::string_view path, std::string_view text) const;
    AutomationResult ExpectLog(std::string_view text) const;
    // Sound, through the engine's AudioSystem: a clip is heard while it plays at a volume above 0.
    AutomationResult UntilSound(std::string_view clip, double timeout);
    AutomationResult ExpectSound(std::string_view clip, bool heard) const;
    AutomationResult Dump(const std::string& file) const;
    AutomationResult Screenshot(const std::string& file);
    // The mouse, as the desktop window reports it (buttons 0 left, 1 right, 2 middle; pixels with
    // y up). A move glides from where the pointer is over `seconds`, a frame at a time, feeding
    // the "Mouse X" / "Mouse Y" axes as the window does; `button` (or -1 for none) must be held.
    AutomationResult MouseDown(int button, float x, float y);
    AutomationResult MouseMove(int button, float x, float y, double seconds = 0.25);
    AutomationResult MouseUp(int button, float x, float y);
    // Where the mouse must be to point at a scene object: the centre of a widget, or the screen
    // point of a 3D object's origin seen by the main camera. Fails for an object out of view.
    AutomationResult ScreenPointOf(std::string_view path, Vector2& out) const;
    // Wheel steps (positive away from the user), into the scroll delta and "Mouse ScrollWheel".
    AutomationResult Wheel(float steps);
    // A key pressed for one frame and let go in the next; or held down / let go.
    enum class KeyAction { Press, Down, Up };
    AutomationResult Key(KeyCode key, KeyAction action = KeyAction::Press);
    // "f", "F", "space", "escape", "up", "f1", ...; KeyCode::None for a name it does not know.
    static KeyCode KeyFromName(std::string_view name);
    // "left", "right", "middle" (or 0, 1, 2); -1 otherwise.
    static int MouseButtonFromName(std::string_view name);
    // Makes the next request to the sharing stand-in fail with `message` (see SocialService).
    AutomationResult SocialFailNext(const std::string& message);
    AutomationResult CameraPose(float x, float y, float z, float yaw, float pitch);
    AutomationResult CameraLook(float x, float y, float z);
    // Turns the camera by the angles evenly over the seconds, a frame at a time (at least one).
    AutomationResult CameraTurn(float yaw, float pitch, double seconds);
    AutomationResult RoomLight(float level);
    // The pieces standing in the AR room as JSON: {"pieces":[{"modelId", "position":[x,y,z],
    // "eulerAngles":[x,y,z]}]}, written to `file`, or to standard output when it is empty.
    AutomationResult DumpScene(const std::string& file) const;
    // Passes when a piece of `modelId` stands within `tolerance` metres of (x, y, z).
    AutomationResult ExpectPiece(std::string_view modelId, float x, float y, float z, float tolerance) const;
    // Stands a piece of a loaded model on the floor at (x, z), turned `yaw` degrees, then runs a frame.
    AutomationResult PlacePiece(std::string_view modelId, float x, float z, float yaw);
    nlohmann::ordered_json SceneJson() const;

    // One frame, paced on the real clock.
    void Step();
    // Whether the app has asked to quit; frames and waits end early then, and pass.
    static bool appQuit();

private:
    AutomationResult WaitFor(const std::function<bool()>& done, double timeout,
                             const std::function<AutomationResult()>& failure);
    AutomationResult CheckVisible(std::string_view path, bool visible, bool hadMatch) const;
    AutomationResult CheckText(std::string_view path, std::string_view text) const;
    bool ToastShown(std::string_view text) const;
    bool DialogShown(std::string_view text) const;
    AutomationResult TapObject(GameObject* target, std::string_view path);
    // Where a touch on the target lands, with a reason when it would not reach it.
    AutomationResult TouchPoint(GameObject* target, std::string_view path, Vector2& centre) const;

    Engine& engine_;
    std::shared_ptr<MemoryLogSink> log_;
    AutomationDeviceHooks* device_ = nullptr;
    AutomationCameraHooks* camera_ = nullptr;
    AutomationSceneHooks* scene_ = nullptr;
    Screenshotter screenshotter_;
    double nextFrameAt_ = 0.0;
    Vector2 mouse_;
};

}  // namespace platform
