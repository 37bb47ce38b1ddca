/*
 * Searches by tag on each call and keeps no result between calls.
 */
#include "ui/MainCamera.h"

#include "platform/engine/GameObject.h"

namespace furnish {

platform::GameObject* MainCameraObject() {
    auto tagged = platform::GameObject::FindGameObjectsWithTag("MainCamera");
    return tagged.empty() ? nullptr : tagged.front();
}

}  // namespace furnish
