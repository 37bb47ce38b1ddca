/*
 * Builds small interface objects out of engine components and estimates text sizes by arithmetic
 * alone. Element is the base that TopLeft builds on; AddImage and AddText then decorate an object
 * the caller already has.
 */
#include "platform/device/OverlayWidgets.h"

#include "platform/device/DeviceOverlay.h"
#include "platform/device/OverlayStyle.h"
#include "platform/engine/GameObject.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Utf8Text.h"

namespace platform {

GameObject* OverlayWidgets::Element(const std::string& name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>();
    return go;
}

GameObject* OverlayWidgets::TopLeft(const std::string& name, Transform* parent, float x, float y,
                                    Vector2 size) {
    GameObject* go = Element(name, parent);
    // The anchor is the parent's top-left corner and y grows upward there, so a caller's 24 units
    // down becomes -24.
    go->GetComponent<RectTransform>()->Place({0.0f, 1.0f}, {x, -y}, size);
    return go;
}

Image* OverlayWidgets::AddImage(GameObject* go, Color color, float radius, bool catchesTouches) {
    auto* image = go->AddComponent<Image>();
    image->color = color;
    image->style.radius = radius;
    image->raycastTarget = catchesTouches;
    return image;
}

Text* OverlayWidgets::AddText(GameObject* go, const std::string& text, float size, Color color,
                              TextAnchor alignment) {
    auto* label = go->AddComponent<Text>();
    label->SetText(text);
    label->fontSize = size;
    label->color = color;
    label->alignment = alignment;
    label->richText = false;
    label->raycastTarget = false;
    return label;
}

float OverlayWidgets::TextHeight(const std::string& text, float size, float width) {
    // Two estimated lines at size 20 give 2 * 20 * 1.35 = 54 units.
    return float(DeviceOverlay::EstimateLines(text, size, width)) * size * OverlayStyle::LineHeight;
}

float OverlayWidgets::EstimateWidth(const std::string& text, float size) {
    float width = 0.0f;
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t n = Utf8Text::CharLength(rest);
        // A zero length would leave the rest unchanged and the loop would never end, so at least
        // one byte is consumed.
        if (n == 0) n = 1;
        // One-byte characters count 0.55 of the size, longer ones the full size: "aé" at 20 gives
        // 11 + 20 = 31.
        width += n == 1 ? size * 0.55f : size;
        rest.remove_prefix(n);
    }
    return width;
}

}  // namespace platform
