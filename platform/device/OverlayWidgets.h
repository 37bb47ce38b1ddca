#pragma once

#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/widgets/Text.h"

namespace platform {

class GameObject;
class Image;
class Transform;

// The few building blocks the stand-ins' overlays (dialogs, toasts, the share sheet) are made of.
struct OverlayWidgets {
    // An interface object with its RectTransform.
    static GameObject* Element(const std::string& name, Transform* parent);
    // A child whose top-left corner sits at (x, y) below its parent's top-left corner.
    static GameObject* TopLeft(const std::string& name, Transform* parent, float x, float y, Vector2 size);
    static Image* AddImage(GameObject* go, Color color, float radius = 0.0f, bool catchesTouches = true);
    // A plain label that lets touches through.
    static Text* AddText(GameObject* go, const std::string& text, float size, Color color,
                         TextAnchor alignment);
    // Height of a text wrapped in a width, estimated (see DeviceOverlay::EstimateLines).
    static float TextHeight(const std::string& text, float size, float width);
    // Width of one line of text, estimated the same way.
    static float EstimateWidth(const std::string& text, float size);
};

}  // namespace platform
