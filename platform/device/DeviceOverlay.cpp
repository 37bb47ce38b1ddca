/*
 * Turns the device service's open dialogs and current toast into widgets under one canvas. The
 * shared state keeps a version count for dialogs and another for toasts; LateUpdate compares them
 * with the counts last drawn and, on a difference, throws the old widgets away and builds new
 * ones, so between rebuilds only the spinner dots change. Input flows the other way: button
 * callbacks call the service's PressButton, which changes the state and so brings about the next
 * rebuild.
 */
#include "platform/device/DeviceOverlay.h"

#include <algorithm>
#include <cmath>

#include "platform/device/DeviceService.h"
#include "platform/device/OverlayStyle.h"
#include "platform/device/OverlayWidgets.h"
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

using W = OverlayWidgets;

}  // namespace

DeviceOverlay* DeviceOverlay::Create(DeviceService& service) {
    GameObject* root = GameObject::Create("DeviceOverlay");
    root->AddComponent<Canvas>()->sortingOrder = SortingOrder;
    root->AddComponent<RectTransform>()->Stretch();
    auto* overlay = root->AddComponent<DeviceOverlay>();
    overlay->service_ = &service;
    // Dialogs get a container of their own because RebuildDialogs empties it completely; the toast
    // hangs directly under the root and is left alone by that.
    GameObject* dialogs = W::Element("Dialogs", root->transform());
    dialogs->GetComponent<RectTransform>()->Stretch();
    overlay->dialogs_ = dialogs;
    Object::DontDestroyOnLoad(root);
    return overlay;
}

// Walks the text character by character, adding up widths and breaking before one that would
// overflow. At size 20 and width 100, single-byte characters count 11 each, so nine fit (99) and
// the tenth starts line two; five multi-byte ones fill the line exactly (100). Words are not kept
// together, and empty text counts as one line.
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
            // Without the x > 0 test, a character wider than the whole line would add an empty
            // line before itself.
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
    // The drawn versions start at ~0 and the state's at 0, so the first pass always builds. An
    // overlay made while dialogs are already open therefore picks them up too.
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
        // How many steps dot i trails the bright one, wrapping round the ring. With 8 dots and
        // phase 3, dot 3 is 0 behind (alpha 1.0), dot 2 is 1 behind (0.9) and dot 4 is 7 behind
        // (0.3).
        float behind = std::fmod(phase - float(i) + float(S::RingDots), float(S::RingDots));
        ringDots_[i]->color.a = 1.0f - 0.8f * behind / float(S::RingDots);
    }
}

void DeviceOverlay::RebuildDialogs() {
    // The dots belong to the dialogs about to be destroyed; BuildDialog adds the new ones.
    ringDots_.clear();
    if (!dialogs_) return;
    Transform* parent = dialogs_->transform();
    // Destruction has to be immediate: the loop ends only because each child leaves the parent
    // before the count is read again.
    while (parent->childCount() > 0)
        Object::DestroyImmediate(parent->GetChild(0)->gameObject());
    for (const DeviceDialogInfo& info : service_->OpenDialogs())
        BuildDialog(parent, info);
}

// Measures everything first, since the card needs its full height before its children are placed.
// Text, ring and list then go down from the top edge, with y as the running offset, while the
// button row is placed from the bottom edge.
void DeviceOverlay::BuildDialog(Transform* parent, const DeviceDialogInfo& info) {
    GameObject* dialog = W::Element("Dialog" + std::to_string(info.id), parent);
    dialog->GetComponent<RectTransform>()->Stretch();
    dialog->AddComponent<CanvasGroup>();
    GameObject* scrim = W::Element("Scrim", dialog->transform());
    scrim->GetComponent<RectTransform>()->Stretch();
    W::AddImage(scrim, S::Scrim);

    const float inner = S::DialogWidth - 2.0f * S::Padding;
    const bool spinner = info.kind == DeviceDialogKind::Spinner;
    const bool chooser = info.kind == DeviceDialogKind::PictureChooser;
    // Spinner text starts to the right of the ring, with one padding before the ring and one after
    // it.
    const float textX = spinner ? S::Padding * 2.0f + S::RingSize : S::Padding;
    const float textWidth = S::DialogWidth - textX - S::Padding;
    const float titleHeight = info.title.empty() ? 0.0f : W::TextHeight(info.title, S::TitleSize, textWidth);
    const float messageHeight =
        info.message.empty() ? 0.0f : W::TextHeight(info.message, S::BodySize, textWidth);
    const float gap = titleHeight > 0.0f && messageHeight > 0.0f ? 8.0f : 0.0f;
    // A chooser's last button is Cancel and the ones before it are files, so the count relies on
    // at least one button being present; PickPicture always adds Cancel.
    const float files = chooser ? float(info.buttons.size() - 1) : 0.0f;
    const float listHeight = chooser ? std::min(files * S::RowHeight, S::ListMaxHeight) : 0.0f;
    const bool buttonRow = !spinner && !info.buttons.empty();

    // This sum must follow the same steps as the placing code below. Gaps of 16 come before the
    // list and before the buttons, and the 8 under the buttons matches their offset from the
    // bottom. Without a button row, plain padding closes the card.
    float height = S::Padding + titleHeight + gap + messageHeight;
    if (spinner) height = std::max(height, S::Padding + S::RingSize);
    if (chooser) height += 16.0f + listHeight;
    height += buttonRow ? 16.0f + S::ButtonHeight + 8.0f : S::Padding;

    GameObject* card = W::Element("Card", dialog->transform());
    card->GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {S::DialogWidth, height});
    Image* cardImage = W::AddImage(card, S::Surface(info.theme), S::Radius);
    cardImage->style.shadow = true;
    const Color textColour = S::Text(info.theme);

    float y = S::Padding;
    if (!info.title.empty()) {
        GameObject* title = W::TopLeft("Title", card->transform(), textX, y, {textWidth, titleHeight});
        W::AddText(title, info.title, S::TitleSize, textColour, TextAnchor::UpperLeft);
        y += titleHeight + gap;
    }
    if (!info.message.empty()) {
        GameObject* message = W::TopLeft("Message", card->transform(), textX, y, {textWidth, messageHeight});
        W::AddText(message, info.message, S::BodySize, chooser ? S::SecondaryText(info.theme) : textColour,
                   TextAnchor::UpperLeft);
        y += messageHeight;
    }

    if (spinner) {
        GameObject* ring =
            W::TopLeft("Ring", card->transform(), S::Padding, S::Padding, {S::RingSize, S::RingSize});
        const float dot = 14.0f;
        const float radius = (S::RingSize - dot) / 2.0f;
        for (int i = 0; i < S::RingDots; ++i) {
            // Starts at the top (90 degrees) and subtracts, so rising indices run clockwise, which
            // is also the way the bright dot travels.
            const float angle = 3.14159265f / 2.0f - 2.0f * 3.14159265f * float(i) / float(S::RingDots);
            GameObject* d = W::Element("Dot", ring->transform());
            d->GetComponent<RectTransform>()->Place(
                {0.5f, 0.5f}, {radius * std::cos(angle), radius * std::sin(angle)}, {dot, dot});
            ringDots_.push_back(W::AddImage(d, S::Accent, dot / 2.0f, false));
        }
        // Dialogs are rebuilt in LateUpdate, after this frame's Update, so the fade is applied
        // here; otherwise the new ring would show all its dots at full strength for one frame.
        Update();
    }

    // The callbacks outlive `info`, which refers to a temporary list in RebuildDialogs, so they
    // capture the id by value. A press that arrives after the dialog has closed finds no such id
    // and changes nothing.
    DeviceService* service = service_;
    const int id = info.id;
    if (chooser) {
        y += 16.0f;
        GameObject* list = W::TopLeft("List", card->transform(), S::Padding, y, {inner, listHeight});
        W::AddImage(list, Color::clear());
        list->AddComponent<RectMask>();
        GameObject* content = W::Element("Content", list->transform());
        auto* contentRect = content->GetComponent<RectTransform>();
        contentRect->anchorMin = {0.0f, 1.0f};
        contentRect->anchorMax = {1.0f, 1.0f};
        contentRect->pivot = {0.5f, 1.0f};
        // The content keeps the full height of all rows even when the list is capped at
        // ListMaxHeight; the difference is what can be scrolled. Anchors and pivot at the top make
        // the first file show first.
        contentRect->sizeDelta = {0.0f, files * S::RowHeight};
        auto* scroll = list->AddComponent<ScrollRect>();
        scroll->content = contentRect;
        // Stops one short of the end to leave out Cancel: with three files there are four buttons,
        // and rows are made for 0 to 2. The row index is passed to PressButton unchanged.
        for (int i = 0; i + 1 < int(info.buttons.size()); ++i) {
            GameObject* row = W::TopLeft(info.buttons[i], content->transform(), 0.0f, float(i) * S::RowHeight,
                                         {inner, S::RowHeight});
            W::AddImage(row, Color::clear());
            row->AddComponent<Button>()->onClick.AddListener(
                [service, id, i] { service->PressButton(id, i); });
            GameObject* line = W::Element("Line", row->transform());
            line->GetComponent<RectTransform>()->Place({0.5f, 0.0f}, {0.0f, 0.0f}, {inner, 1.0f});
            W::AddImage(line, S::Line, 0.0f, false);
            GameObject* label = W::Element("Label", row->transform());
            label->GetComponent<RectTransform>()->Stretch();
            W::AddText(label, info.buttons[i], S::BodySize, textColour, TextAnchor::MiddleLeft);
        }
    }

    if (buttonRow) {
        // Text buttons along the bottom, right-aligned, in the order given.
        const int first = chooser ? int(info.buttons.size()) - 1 : 0;
        // x is the distance from the card's right edge. Going from the last button to the first
        // puts the last one rightmost, so the row still reads in the given order. A chooser enters
        // the loop once, for Cancel.
        float x = S::Padding / 2.0f;
        for (int i = int(info.buttons.size()) - 1; i >= first; --i) {
            const std::string& text = info.buttons[i];
            const float width = std::max(S::ButtonMinWidth, W::EstimateWidth(text, S::BodySize) + 48.0f);
            GameObject* button = W::Element(text, card->transform());
            button->GetComponent<RectTransform>()->Place({1.0f, 0.0f}, {-x, 8.0f}, {width, S::ButtonHeight});
            Image* hit = W::AddImage(button, Color::clear(), S::ButtonHeight / 2.0f);
            auto* b = button->AddComponent<Button>();
            b->targetGraphic = hit;
            b->onClick.AddListener([service, id, i] { service->PressButton(id, i); });
            GameObject* label = W::Element("Label", button->transform());
            label->GetComponent<RectTransform>()->Stretch();
            W::AddText(label, text, S::BodySize, S::Accent, TextAnchor::MiddleCenter);
            x += width;
        }
    }
}

void DeviceOverlay::RebuildToast() {
    // The old toast goes even when no new one follows, which is how an expired toast leaves the
    // screen.
    if (toast_) Object::DestroyImmediate(toast_.Get());
    toast_ = nullptr;
    auto shown = service_->ShownToast();
    if (!shown) return;
    GameObject* toast = W::Element("Toast", transform());
    // Toasts never take touches, as on the phone.
    auto* group = toast->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    group->interactable = false;
    // The pill is at most 656 wide, of which 64 is side margin, leaving 592 for text. A text
    // estimated at 300 gives a pill of 364; one estimated at 900 is held to 592 and wraps, and the
    // pill grows taller instead.
    const float maxWidth = 720.0f - 2.0f * 32.0f;
    const float textWidth = std::min(W::EstimateWidth(shown->text, S::CaptionSize), maxWidth - 64.0f);
    const float lines = float(EstimateLines(shown->text, S::CaptionSize, textWidth));
    const float height = std::max(S::ToastHeight, lines * S::CaptionSize * S::LineHeight + 24.0f);
    toast->GetComponent<RectTransform>()->Place({0.5f, 0.0f}, {0.0f, S::ToastBottom},
                                                {textWidth + 64.0f, height});
    W::AddImage(toast, S::ToastFill, S::ToastHeight / 2.0f, false);
    GameObject* label = W::Element("Text", toast->transform());
    label->GetComponent<RectTransform>()->Stretch();
    W::AddText(label, shown->text, S::CaptionSize, Color::white(), TextAnchor::MiddleCenter);
    toast_ = toast;
}

}  // namespace platform
