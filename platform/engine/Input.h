/*
 * Gives app code a read-only, all-static view of the current frame's input and of the screen size.
 * State() is the one way through to the object that also accepts events.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/KeyCode.h"
#include "platform/engine/Touch.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace platform {

// A forward declaration is enough for the reference State() returns; code that calls members on it
// must include InputState.h itself.
class InputState;

// This frame's input, for app code. Writers use Input::State().
class Input {
public:
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool touchSupported() { return true; }
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKeyDown();
    static float GetAxis(std::string_view name);
    static const std::string& inputString();

    static InputState& State();
};

// The screen in pixels.
class Screen {
public:
    static int width();
    static int height();
};

}  // namespace platform
