/*
 * Assembles styled interface elements from plain widgets, putting them on new child objects of the
 * given parent. Element makes such an object already stretched over its parent; Fill and Label add
 * a picture or a text to it, and the cards, fields, buttons and toggles combine these with a
 * control component. Pictures from Fill and texts from Label start out ignoring touches, and a
 * control turns touches back on for the graphic it reacts with. Apart from the chip, the returned
 * element covers its parent until the caller uses a placement helper on it.
 */
#include "app/UiBuilder.h"

#include <utility>

#include "app/FocusBorder.h"
#include "app/ToggleLook.h"
#include "app/UiStyle.h"
#include "platform/widgets/LayoutGroup.h"
#include "platform/widgets/RectMask.h"

namespace furnish {

using platform::Color;
using platform::GameObject;
using platform::RectTransform;
using platform::Transform;
using platform::Vector2;

namespace {

// The tint that takes the accent to its pressed shade.
constexpr Color PressedTint{UiStyle::AccentPressed.r / UiStyle::Accent.r,
                            UiStyle::AccentPressed.g / UiStyle::Accent.g,
                            UiStyle::AccentPressed.b / UiStyle::Accent.b, 1.0f};
// Surfaces darken to the line colour when pressed.
constexpr Color SurfacePressedTint{UiStyle::Line.r, UiStyle::Line.g, UiStyle::Line.b, 1.0f};

}  // namespace

// Adds a rect only when the object has none, so the placement helpers also work on objects made
// elsewhere and can be called again on the same one.
RectTransform* UiBuilder::RectOf(GameObject* go) {
    auto* rect = go->GetComponent<RectTransform>();
    return rect ? rect : go->AddComponent<RectTransform>();
}

void UiBuilder::Fill(GameObject* go, float inset) {
    RectTransform* rect = RectOf(go);
    rect->Stretch();
    // On stretched anchors sizeDelta is the difference from the parent's size, so the inset counts
    // twice, once for each side: an inset of 24 in a parent 720 wide leaves 672.
    rect->sizeDelta = {-2.0f * inset, -2.0f * inset};
}

// Both anchors lie on the parent's top edge and the pivot on the element's own, so the height
// grows downwards and a positive `top` becomes a negative y. With top 112, height 88 and side 32
// in a parent 720 wide, the element is 656 wide and runs from 112 to 200 below the edge.
void UiBuilder::PlaceTop(GameObject* go, float top, float height, float side) {
    RectTransform* rect = RectOf(go);
    rect->anchorMin = {0.0f, 1.0f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->pivot = {0.5f, 1.0f};
    rect->anchoredPosition = {0.0f, -top};
    rect->sizeDelta = {-2.0f * side, height};
}

void UiBuilder::PlaceBottom(GameObject* go, float bottom, float height, float side) {
    RectTransform* rect = RectOf(go);
    rect->anchorMin = {0.0f, 0.0f};
    rect->anchorMax = {1.0f, 0.0f};
    // With the pivot on the lower edge, a greater height grows upwards and `bottom` stays the gap
    // underneath.
    rect->pivot = {0.5f, 0.0f};
    rect->anchoredPosition = {0.0f, bottom};
    rect->sizeDelta = {-2.0f * side, height};
}

void UiBuilder::Place(GameObject* go, Vector2 anchor, Vector2 position, Vector2 size) {
    RectOf(go)->Place(anchor, position, size);
}

GameObject* UiBuilder::Element(Transform* parent, std::string name) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    go->AddComponent<RectTransform>()->Stretch();
    return go;
}

// Unlike the overload that takes a GameObject and only places it, this one makes a new object; the
// type of the first argument tells them apart.
platform::Image* UiBuilder::Fill(Transform* parent, std::string name, Color color, float radius) {
    GameObject* go = Element(parent, std::move(name));
    auto* image = go->AddComponent<platform::Image>();
    image->color = color;
    image->style.radius = radius;
    image->raycastTarget = false;
    return image;
}

platform::Text* UiBuilder::Label(Transform* parent, std::string name, std::string_view text, float size,
                                 Color color, platform::TextAnchor alignment) {
    GameObject* go = Element(parent, std::move(name));
    auto* label = go->AddComponent<platform::Text>();
    label->SetText(text);
    label->fontSize = size;
    label->color = color;
    label->alignment = alignment;
    label->lineSpacing = UiStyle::LineHeight;
    // Touches pass through the wording to the frame behind it, which is what the buttons and
    // toggles react with. TextButton has no frame and turns this on again.
    label->raycastTarget = false;
    return label;
}

platform::Image* UiBuilder::Card(Transform* parent, std::string name) {
    platform::Image* card = Fill(parent, std::move(name), UiStyle::Surface, UiStyle::CardRadius);
    card->style.shadow = true;
    card->style.shadowOffset = {0.0f, UiStyle::ShadowOffsetY};
    card->style.shadowBlur = UiStyle::ShadowBlur;
    card->style.shadowColor = UiStyle::ShadowColor;
    // A card takes the touches that land on it, so that nothing behind it reacts.
    card->raycastTarget = true;
    return card;
}

// The frame, the field and its focus border share one object, with the placeholder and the typed
// text as two children lying over each other. Both get the same padding, so the typing starts
// where the placeholder did.
platform::InputField* UiBuilder::Input(Transform* parent, std::string name, std::string_view placeholder,
                                       platform::InputContentType type, int characterLimit) {
    platform::Image* frame = Fill(parent, std::move(name), UiStyle::Surface, UiStyle::InputRadius);
    frame->raycastTarget = true;
    frame->style.borderWidth = UiStyle::BorderWidth;
    frame->style.borderColor = UiStyle::Line;
    GameObject* go = frame->gameObject();

    platform::Text* hint =
        Label(go->transform(), "Placeholder", placeholder, UiStyle::BodySize, UiStyle::Placeholder);
    Fill(hint->gameObject(), 0.0f);
    // Takes 24 off the left and the right, 48 in all, and leaves the text as tall as the frame.
    RectOf(hint->gameObject())->sizeDelta = {-2.0f * UiStyle::InputPadding, 0.0f};
    platform::Text* text = Label(go->transform(), "Text", "", UiStyle::BodySize, UiStyle::Text);
    RectOf(text->gameObject())->sizeDelta = {-2.0f * UiStyle::InputPadding, 0.0f};
    text->richText = false;  // typed text is shown as typed
    text->wrap = false;
    hint->wrap = false;

    auto* field = go->AddComponent<platform::InputField>();
    field->targetGraphic = frame;
    field->colors.pressedColor = SurfacePressedTint;
    field->textComponent = text;
    field->placeholder = hint;
    field->contentType = type;
    field->characterLimit = characterLimit;
    field->maskCharacter = "•";

    // Needs the field as well as the frame: the focus comes from the one and the border is drawn
    // on the other.
    auto* border = go->AddComponent<FocusBorder>();
    border->field = field;
    border->frame = frame;
    return field;
}

// Sets no size. The corner radius is half of ButtonHeight, 44, so the ends are full half circles
// only when the caller makes the button 88 high.
platform::Button* UiBuilder::ButtonLike(Transform* parent, std::string name, std::string_view label,
                                        Color fill, Color textColor, bool border) {
    platform::Image* frame = Fill(parent, std::move(name), fill, UiStyle::ButtonHeight / 2.0f);
    frame->raycastTarget = true;
    if (border) {
        frame->style.borderWidth = UiStyle::BorderWidth;
        frame->style.borderColor = UiStyle::Line;
    }
    GameObject* go = frame->gameObject();
    Label(go->transform(), "Text", label, UiStyle::BodySize, textColor, platform::TextAnchor::MiddleCenter);
    auto* button = go->AddComponent<platform::Button>();
    button->targetGraphic = frame;
    // The tint multiplies the fill. The accent's red of 217 times 184/217 gives the pressed 184,
    // while a white surface simply takes the line colour. `border` can stand for the choice
    // because the bordered button is the one with the white fill; another fill would need a tint
    // of its own.
    button->colors.pressedColor = border ? SurfacePressedTint : PressedTint;
    return button;
}

platform::Button* UiBuilder::PrimaryButton(Transform* parent, std::string name, std::string_view label) {
    return ButtonLike(parent, std::move(name), label, UiStyle::Accent, UiStyle::OnAccent, false);
}

platform::Button* UiBuilder::SecondaryButton(Transform* parent, std::string name, std::string_view label) {
    return ButtonLike(parent, std::move(name), label, UiStyle::Surface, UiStyle::Text, true);
}

platform::Button* UiBuilder::TextButton(Transform* parent, std::string name, std::string_view label,
                                        float size, Color color, platform::TextAnchor alignment) {
    platform::Text* text = Label(parent, std::move(name), label, size, color, alignment);
    text->raycastTarget = true;
    auto* button = text->gameObject()->AddComponent<platform::Button>();
    // The text itself is the graphic that is tinted, so a press darkens the letters. The tint is
    // the accent's ratio, and other text colours are darkened by the same factors.
    button->targetGraphic = text;
    button->colors.pressedColor = PressedTint;
    return button;
}

platform::Toggle* UiBuilder::CheckToggle(Transform* parent, std::string name, bool isOn) {
    platform::Image* box = Fill(parent, std::move(name), UiStyle::Surface, UiStyle::CheckRadius);
    box->raycastTarget = true;
    // Only the width is set here; the border colours for on and off are handed to ToggleLook
    // below.
    box->style.borderWidth = UiStyle::FocusBorderWidth;
    GameObject* go = box->gameObject();
    platform::Text* tick = Label(go->transform(), "Checkmark", "✓", UiStyle::CaptionSize, UiStyle::OnAccent,
                                 platform::TextAnchor::MiddleCenter);

    auto* toggle = go->AddComponent<platform::Toggle>();
    toggle->targetGraphic = box;
    toggle->graphic = tick;
    // The starting state is not a user's choice, so it is set without a change notification.
    toggle->SetIsOnWithoutNotify(isOn);

    auto* look = go->AddComponent<ToggleLook>();
    look->toggle = toggle;
    look->box = box;
    look->onFill = UiStyle::Accent;
    look->offFill = UiStyle::Surface;
    look->onBorder = UiStyle::Accent;
    look->offBorder = UiStyle::Placeholder;
    return toggle;
}

platform::Toggle* UiBuilder::ChipToggle(Transform* parent, std::string name, std::string_view label,
                                        float width, bool colourLabel) {
    platform::Image* box = Fill(parent, std::move(name), UiStyle::Surface, UiStyle::ChipRadius);
    box->raycastTarget = true;
    box->style.borderWidth = UiStyle::BorderWidth;
    GameObject* go = box->gameObject();
    // The anchor is also the pivot, so the chip's top left corner sits on its parent's. A row of
    // chips has to be moved apart by the caller or a layout.
    Place(go, {0.0f, 1.0f}, {0.0f, 0.0f}, {width, UiStyle::ChipHeight});
    platform::Text* text = Label(go->transform(), "Text", label, UiStyle::CaptionSize,
                                 platform::Color::black(), platform::TextAnchor::MiddleCenter);
    // The width is fixed by the caller, so a label too long for it is cut with an ellipsis instead
    // of running onto a second line.
    text->wrap = false;
    text->ellipsis = true;

    // No `graphic` is given, as a chip has no tick: its state shows through the colours of
    // ToggleLook alone.
    auto* toggle = go->AddComponent<platform::Toggle>();
    toggle->targetGraphic = box;
    auto* look = go->AddComponent<ToggleLook>();
    look->toggle = toggle;
    look->box = box;
    look->onFill = UiStyle::Accent;
    look->offFill = UiStyle::Surface;
    look->onBorder = UiStyle::Accent;
    look->offBorder = UiStyle::Line;
    if (colourLabel) {
        look->label = text;
        look->onText = UiStyle::OnAccent;
        look->offText = platform::Color::black();
    }
    return toggle;
}

ShortHint* UiBuilder::ErrorLine(Transform* parent, std::string name) {
    platform::Text* text = Label(parent, std::move(name), "", UiStyle::CaptionSize, UiStyle::Danger);
    // Keeps a long message on one line, so that it does not spread over the form's next row.
    text->wrap = false;
    text->richText = false;  // service messages are shown as they come
    return text->gameObject()->AddComponent<ShortHint>();
}

// `content` is an output: whatever the caller's pointer held is replaced by the new inner rect,
// the parent for the rows.
platform::ScrollRect* UiBuilder::ScrollView(Transform* parent, std::string name, RectTransform*& content) {
    GameObject* view = Element(parent, std::move(name));
    // The viewport takes the touches between the lines of text, so that a drag anywhere scrolls.
    auto* hitArea = view->AddComponent<platform::Image>();
    hitArea->color = Color::clear();
    view->AddComponent<platform::RectMask>();
    GameObject* inner = Element(view->transform(), "Content");
    // As wide as the viewport, pinned to its top, with a height of 0 for now. Whatever fills the
    // content sets the height, and it then grows downwards from the top edge.
    PlaceTop(inner, 0.0f, 0.0f);
    content = RectOf(inner);
    auto* scroll = view->AddComponent<platform::ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->vertical = true;
    return scroll;
}

}  // namespace furnish
