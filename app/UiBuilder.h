#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "ui/ShortHint.h"

namespace furnish {

// Makes the interface's elements in the app's style (UiStyle.h): every element is a child object
// with a RectTransform, named as the field that will refer to it, so that automation paths read
// like the code. Call it inside a scene or template builder; placement is left to the caller
// through the Place helpers.
class UiBuilder {
public:
    // ---- placement (canvas units, y up; "top" counts down from the parent's top edge) ----
    static platform::RectTransform* RectOf(platform::GameObject* go);
    // Fills the parent, less `inset` on every side.
    static void Fill(platform::GameObject* go, float inset = 0.0f);
    // Across the parent less `side` on both sides, `height` tall, its top `top` below the
    // parent's top.
    static void PlaceTop(platform::GameObject* go, float top, float height, float side = 0.0f);
    // The same from the parent's bottom edge.
    static void PlaceBottom(platform::GameObject* go, float bottom, float height, float side = 0.0f);
    // A fixed size at a point of the parent: `anchor` is the point (0..1 each way) and the pivot.
    static void Place(platform::GameObject* go, platform::Vector2 anchor, platform::Vector2 position,
                      platform::Vector2 size);

    // ---- elements ----
    static platform::GameObject* Element(platform::Transform* parent, std::string name);
    // A coloured rectangle (or a picture display) catching no touches unless asked.
    static platform::Image* Fill(platform::Transform* parent, std::string name, platform::Color color,
                                 float radius = 0.0f);
    static platform::Text* Label(platform::Transform* parent, std::string name, std::string_view text,
                                 float size, platform::Color color,
                                 platform::TextAnchor alignment = platform::TextAnchor::MiddleLeft);
    // A card: surface, rounded, soft shadow.
    static platform::Image* Card(platform::Transform* parent, std::string name);
    // A field: surface, rounded, line border turning accent while focused, inner padding, a
    // placeholder in the placeholder colour.
    static platform::InputField* Input(platform::Transform* parent, std::string name,
                                       std::string_view placeholder,
                                       platform::InputContentType type = platform::InputContentType::Standard,
                                       int characterLimit = 0);
    // Pill buttons, 88 high: accent with a white label, or surface with a line border.
    static platform::Button* PrimaryButton(platform::Transform* parent, std::string name,
                                           std::string_view label);
    static platform::Button* SecondaryButton(platform::Transform* parent, std::string name,
                                             std::string_view label);
    // A label that takes taps (dialog actions, links).
    static platform::Button* TextButton(platform::Transform* parent, std::string name, std::string_view label,
                                        float size, platform::Color color,
                                        platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter);
    // The square check box (36, radius 8) with a tick, accent while on.
    static platform::Toggle* CheckToggle(platform::Transform* parent, std::string name, bool isOn);
    // A chip (64 high, radius 32, `width` wide, at its parent's top left): surface with a black
    // label (the child "Text"), accent while on. With `colourLabel` the label turns white while on;
    // without it the label's colour is left to the caller (the catalogue colours its own).
    static platform::Toggle* ChipToggle(platform::Transform* parent, std::string name, std::string_view label,
                                        float width, bool colourLabel = true);
    // A form's error line: caption size, danger colour, left-aligned, faded in and out.
    static ShortHint* ErrorLine(platform::Transform* parent, std::string name);
    // A vertical scroll view of `content`, clipped to its own rectangle. The content is laid out
    // from the top and as tall as what it holds.
    static platform::ScrollRect* ScrollView(platform::Transform* parent, std::string name,
                                            platform::RectTransform*& content);

private:
    static platform::Button* ButtonLike(platform::Transform* parent, std::string name, std::string_view label,
                                        platform::Color fill, platform::Color text, bool border);
};

}  // namespace furnish
