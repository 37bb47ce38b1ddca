#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/KeyCode.h"
#include "platform/engine/Touch.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace platform {

// The input of the current frame. Writers (the hosts, the automation driver, tests) report raw
// events at any time between frames; at the start of a frame the engine turns them into this
// frame's state (touch phases and tap counts, keys and buttons down, held and up), which the
// app reads through the static Input.
class InputState {
public:
    // ---- writers ----
    void TouchDown(int fingerId, Vector2 position);
    void TouchMove(int fingerId, Vector2 position);
    void TouchUp(int fingerId);
    void TouchCancel(int fingerId);
    void SetMousePosition(Vector2 position);
    void SetMouseButton(int button, bool down);
    void AddScroll(Vector2 delta);
    void SetKey(KeyCode key, bool down);
    void SetAxis(std::string name, float value);
    void AddText(std::string_view utf8);
    void SetScreenSize(int width, int height);
    // Drops everything pressed (focus lost, tests between cases).
    void Reset();

    // ---- frame ----
    void BeginFrame();

    // ---- readers (through Input) ----
    const std::vector<Touch>& touches() const { return touches_; }
    Vector3 mousePosition() const { return {mouse_.x, mouse_.y, 0.0f}; }
    Vector2 mouseScrollDelta() const { return scroll_; }
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    bool GetKey(KeyCode key) const { return keysHeld_.count(key) > 0; }
    bool GetKeyDown(KeyCode key) const { return keysDown_.count(key) > 0; }
    bool GetKeyUp(KeyCode key) const { return keysUp_.count(key) > 0; }
    bool anyKeyDown() const { return !keysDown_.empty() || buttonsDown_ != 0; }
    float GetAxis(std::string_view name) const;
    const std::string& inputString() const { return text_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    double now = 0.0;  // frame time, for tap counting

private:
    struct Finger {
        Vector2 position;
        Vector2 reportedPosition;
        bool began = true;
        bool lifted = false;
        bool canceled = false;
        int tapCount = 1;
    };
    struct LastTap {
        Vector2 position;
        double time = -1.0;
        int count = 0;
    };

    std::map<int, Finger> fingers_;
    std::vector<Touch> touches_;
    LastTap lastTap_;
    Vector2 mouse_;
    Vector2 scrollPending_;
    Vector2 scroll_;
    unsigned buttonsPending_ = 0;
    unsigned buttonsHeld_ = 0;
    unsigned buttonsDown_ = 0;
    unsigned buttonsUp_ = 0;
    unsigned pressedThisFrame_ = 0;
    unsigned releasedThisFrame_ = 0;
    std::set<KeyCode> keysPending_;
    std::set<KeyCode> keysPressedPending_;
    std::set<KeyCode> keysReleasedPending_;
    std::set<KeyCode> keysHeld_;
    std::set<KeyCode> keysDown_;
    std::set<KeyCode> keysUp_;
    std::map<std::string, float, std::less<>> axes_;
    std::string textPending_;
    std::string text_;
    int screenWidth_ = 1080;
    int screenHeight_ = 1920;
};

}  // namespace platform
