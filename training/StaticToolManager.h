#pragma once

#include "platform/engine/Vector3.h"

namespace platform {
class GameObject;
struct RaycastHit;
}  // namespace platform

namespace furnish {

// The training framework's mouse ray casts and the freezing of carried objects.
class StaticToolManager {
public:
    // The object whose collider the ray from the main camera through the mouse position meets
    // first within `Distance` on the layers of `layer` (a mask), or none.
    static platform::GameObject* RaycastObj(int layer, float Distance);
    // The same ray's hit itself; false when it meets nothing.
    static bool MouseRaycast(int layer, float Distance, platform::RaycastHit& hit);
    // Where that ray meets it, or (0, 0, 0) when it meets nothing.
    static platform::Vector3 RaycastHitPoint(int layer, float Distance);
    // The rigid body kinematic and without gravity, the collider off.
    static void Freeze(platform::GameObject* go);
    // The reverse: dynamic, gravity on, collider on.
    static void Free(platform::GameObject* go);
};

}  // namespace furnish
