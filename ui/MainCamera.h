#pragma once

namespace platform {
class GameObject;
}

namespace furnish {

// The object of the main camera: the first active object tagged "MainCamera"; none if none.
platform::GameObject* MainCameraObject();

}  // namespace furnish
