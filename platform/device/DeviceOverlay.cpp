#include "platform/device/DeviceOverlay.h"

#include <algorithm>
#include <cmath>

#include "platform/device/DeviceService.h"
#include "platform/device/OverlayStyle.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectMask.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Utf8Text.h"

namespace platform {
namespace {

using S = OverlayStyle;

GameObject* Element(const std::string& name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>();
    return go;
}

// A child whose top-left corner sits at (x, y) below its parent's top-left corner.
GameObject* TopLeft(const std::string& name, Transform* parent, float x, float y, Vector2 size) {
    GameObject* go = Element(name, parent);
    go->GetComponent<RectTransform>()->Place({0.0f, 1.0f}, {x, -y}, size);
    return go;
}

Image* AddImage(GameObject* go, Color color, float radius = 0.0f, bool catchesTouches = true) {
    auto* image = go->AddComponent<Image>();
    image->color = color;
    image->style.radius = radius;
    image->raycastTarget = catchesTouches;
    return image;
}

Text* AddText(GameObject* go, const std::string& text, float size, Color color, TextAnchor alignment) {
    auto* label = go->AddComponent<Text>();
    label->SetText(text);
    label->fontSize = size;
    label->color = color;
    label->alignment = alignment;
    label->richText = false;
    label->raycastTarget = false;
    return label;
}

float TextHeight(const std::string& text, float size, float width) {
    return float(DeviceOverlay::EstimateLines(text, size, width)) * size * S::LineHeight;
}

// Width of one line of text, estimated as EstimateLines does.
float EstimateWidth(const std::string& text, float size) {
    float width = 0.0f;
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t n = Utf8Text::CharLength(rest);
        if (n == 0) n = 1;
        width += n == 1 ? size * 0.55f : size;
        rest.remove_prefix(n);
    }
    return width;
}

}  // namespace

DeviceOverlay* DeviceOverlay::Create(DeviceService& service) {
    GameObject* root = GameObject::Create("DeviceOverlay");
    root->AddComponent<Canvas>()->sortingOrder = SortingOrder;
    root->AddComponent<RectTransform>()->Stretch();
    auto* overlay = root->AddComponent<DeviceOverlay>();
    overlay->service_ = &service;
    GameObject* dialogs = Element("Dialogs", root->transform());
    dialogs->GetComponent<RectTransform>()->Stretch();
    overlay->dialogs_ = dialogs;
    Object::DontDestroyOnLoad(root);
    return overlay;
}

int DeviceOverlay::EstimateLines(const std::string& text, float fontSize, float width) {
    int lines = 1;
    float x = 0.0f;
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t n = Utf8Text::CharLength(rest);
        if (n == 0) n = 1;
        if (rest[0] == '\n') {
            ++lines;
            x = 0.0f;
        } else {
            const float w = n == 1 ? fontSize * 0.55f : fontSize;
            if (x + w > width && x > 0.0f) {
                ++lines;
                x = 0.0f;
            }
            x += w;
        }
        rest.remove_prefix(n);
    }
    return lines;
}

void DeviceOverlay::LateUpdate() {
    const auto& state = service_->state();
    if (state->dialogVersion != dialogVersion_) {
        dialogVersion_ = state->dialogVersion;
        RebuildDialogs();
    }
    if (state->toastVersion != toastVersion_) {
        toastVersion_ = state->toastVersion;
        RebuildToast();
    }
}

void DeviceOverlay::Update() {
    if (ringDots_.empty()) return;
    // A bright dot runs round the ring once a second, the others trailing off behind it.
    const float phase = std::fmod(Time::unscaledTime(), 1.0f) * float(S::RingDots);
    for (size_t i = 0; i < ringDots_.size(); ++i) {
        if (!ringDots_[i]) continue;
        float behind = std::fmod(phase - float(i) + float(S::RingDots), float(S::RingDots));
        ringDots_[i]->color.a = 1.0f - 0.8f * behind / float(S::RingDots);
    }
}

void DeviceOverlay::RebuildDialogs() {
    ringDots_.clear();
    if (!dialogs_) return;
    Transform* parent = dialogs_->transform();
    while (parent->childCount() > 0)
        Object::DestroyImmediate(parent->GetChild(0)->gameObject());
    for (const DeviceDialogInfo& info : service_->OpenDialogs())
        BuildDialog(parent, info);
}

void DeviceOverlay::BuildDialog(Transform* parent, const DeviceDialogInfo& info) {
    GameObject* dialog = Element("Dialog" + std::to_string(info.id), parent);
    dialog->GetComponent<RectTransform>()->Stretch();
    dialog->AddComponent<CanvasGroup>();
    GameObject* scrim = Element("Scrim", dialog->transform());
    scrim->GetComponent<RectTransform>()->Stretch();
    AddImage(scrim, S::Scrim);

    const float inner = S::DialogWidth - 2.0f * S::Padding;
    const bool spinner = info.kind == DeviceDialogKind::Spinner;
    const bool chooser = info.kind == DeviceDialogKind::PictureChooser;
    const float textX = spinner ? S::Padding * 2.0f + S::RingSize : S::Padding;
    const float textWidth = S::DialogWidth - textX - S::Padding;
    const float titleHeight = info.title.empty() ? 0.0f : TextHeight(info.title, S::TitleSize, textWidth);
    const float messageHeight =
        info.message.empty() ? 0.0f : TextHeight(info.message, S::BodySize, textWidth);
    const float gap = titleHeight > 0.0f && messageHeight > 0.0f ? 8.0f : 0.0f;
    const float files = chooser ? float(info.buttons.size() - 1) : 0.0f;
    const float listHeight = chooser ? std::min(files * S::RowHeight, S::ListMaxHeight) : 0.0f;
    const bool buttonRow = !spinner && !info.buttons.empty();

    float height = S::Padding + titleHeight + gap + messageHeight;
    if (spinner) height = std::max(height, S::Padding + S::RingSize);
    if (chooser) height += 16.0f + listHeight;
    height += buttonRow ? 16.0f + S::ButtonHeight + 8.0f : S::Padding;

    GameObject* card = Element("Card", dialog->transform());
    card->GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {S::DialogWidth, height});
    Image* cardImage = AddImage(card, S::Surface(info.theme), S::Radius);
    cardImage->style.shadow = true;
    const Color textColour = S::Text(info.theme);

    float y = S::Padding;
    if (!info.title.empty()) {
        GameObject* title = TopLeft("Title", card->transform(), textX, y, {textWidth, titleHeight});
        AddText(title, info.title, S::TitleSize, textColour, TextAnchor::UpperLeft);
        y += titleHeight + gap;
    }
    if (!info.message.empty()) {
        GameObject* message = TopLeft("Message", card->transform(), textX, y, {textWidth, messageHeight});
        AddText(message, info.message, S::BodySize, chooser ? S::SecondaryText(info.theme) : textColour,
                TextAnchor::UpperLeft);
        y += messageHeight;
    }

    if (spinner) {
        GameObject* ring =
            TopLeft("Ring", card->transform(), S::Padding, S::Padding, {S::RingSize, S::RingSize});
        const float dot = 14.0f;
        const float radius = (S::RingSize - dot) / 2.0f;
        for (int i = 0; i < S::RingDots; ++i) {
            const float angle = 3.14159265f / 2.0f - 2.0f * 3.14159265f * float(i) / float(S::RingDots);
            GameObject* d = Element("Dot", ring->transform());
            d->GetComponent<RectTransform>()->Place(
                {0.5f, 0.5f}, {radius * std::cos(angle), radius * std::sin(angle)}, {dot, dot});
            ringDots_.push_back(AddImage(d, S::Accent, dot / 2.0f, false));
        }
        Update();
    }

    DeviceService* service = service_;
    const int id = info.id;
    if (chooser) {
        y += 16.0f;
        GameObject* list = TopLeft("List", card->transform(), S::Padding, y, {inner, listHeight});
        AddImage(list, Color::clear());
        list->AddComponent<RectMask>();
        GameObject* content = Element("Content", list->transform());
        auto* contentRect = content->GetComponent<RectTransform>();
        contentRect->anchorMin = {0.0f, 1.0f};
        contentRect->anchorMax = {1.0f, 1.0f};
        contentRect->pivot = {0.5f, 1.0f};
        contentRect->sizeDelta = {0.0f, files * S::RowHeight};
        auto* scroll = list->AddComponent<ScrollRect>();
        scroll->content = contentRect;
        for (int i = 0; i + 1 < int(info.buttons.size()); ++i) {
            GameObject* row = TopLeft(info.buttons[i], content->transform(), 0.0f, float(i) * S::RowHeight,
                                      {inner, S::RowHeight});
            AddImage(row, Color::clear());
            row->AddComponent<Button>()->onClick.AddListener(
                [service, id, i] { service->PressButton(id, i); });
            GameObject* line = Element("Line", row->transform());
            line->GetComponent<RectTransform>()->Place({0.5f, 0.0f}, {0.0f, 0.0f}, {inner, 1.0f});
            AddImage(line, S::Line, 0.0f, false);
            GameObject* label = Element("Label", row->transform());
            label->GetComponent<RectTransform>()->Stretch();
            AddText(label, info.buttons[i], S::BodySize, textColour, TextAnchor::MiddleLeft);
        }
    }

    if (buttonRow) {
        // Text buttons along the bottom, right-aligned, in the order given.
        const int first = chooser ? int(info.buttons.size()) - 1 : 0;
        float x = S::Padding / 2.0f;
        for (int i = int(info.buttons.size()) - 1; i >= first; --i) {
            const std::string& text = info.buttons[i];
            const float width = std::max(S::ButtonMinWidth, EstimateWidth(text, S::BodySize) + 48.0f);
            GameObject* button = Element(text, card->transform());
            button->GetComponent<RectTransform>()->Place({1.0f, 0.0f}, {-x, 8.0f}, {width, S::ButtonHeight});
            Image* hit = AddImage(button, Color::clear(), S::ButtonHeight / 2.0f);
            auto* b = button->AddComponent<Button>();
            b->targetGraphic = hit;
            b->onClick.AddListener([service, id, i] { service->PressButton(id, i); });
            GameObject* label = Element("Label", button->transform());
            label->GetComponent<RectTransform>()->Stretch();
            AddText(label, text, S::BodySize, S::Accent, TextAnchor::MiddleCenter);
            x += width;
        }
    }
}

void DeviceOverlay::RebuildToast() {
    if (toast_) Object::DestroyImmediate(toast_.Get());
    toast_ = nullptr;
    auto shown = service_->ShownToast();
    if (!shown) return;
    GameObject* toast = Element("Toast", transform());
    // Toasts never take touches, as on the phone.
    auto* group = toast->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    group->interactable = false;
    const float maxWidth = 720.0f - 2.0f * 32.0f;
    const float textWidth = std::min(EstimateWidth(shown->text, S::CaptionSize), maxWidth - 64.0f);
    const float lines = float(EstimateLines(shown->text, S::CaptionSize, textWidth));
    const float height = std::max(S::ToastHeight, lines * S::CaptionSize * S::LineHeight + 24.0f);
    toast->GetComponent<RectTransform>()->Place({0.5f, 0.0f}, {0.0f, S::ToastBottom},
                                                {textWidth + 64.0f, height});
    AddImage(toast, S::ToastFill, S::ToastHeight / 2.0f, false);
    GameObject* label = Element("Text", toast->transform());
    label->GetComponent<RectTransform>()->Stretch();
    AddText(label, shown->text, S::CaptionSize, Color::white(), TextAnchor::MiddleCenter);
    toast_ = toast;
}

}  // namespace platform
