/*
 * Draws the last entry of the service's sheet list and keeps up with it by comparing version
 * numbers in LateUpdate. A different sheet or chosen platform tears the tree down and builds it
 * anew; any other change touches just the preview picture. The buttons leave the tree alone: they
 * call Choose, Send or Cancel on the service, whose version moves on, and a later LateUpdate
 * redraws. Build works out the vertical layout before it creates the panel, because the panel's
 * height depends on the preview.
 */
#include "platform/social/ShareSheet.h"

#include <algorithm>

#include "platform/device/OverlayStyle.h"
#include "platform/device/OverlayWidgets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/social/SocialService.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"

namespace platform {
namespace {

using S = OverlayStyle;
using W = OverlayWidgets;

constexpr float Width = 720.0f;
constexpr float Margin = 32.0f;
// 720 - 2 * 32 = 656, the width shared by the heading, the preview card and both buttons.
constexpr float Inner = Width - 2.0f * Margin;
constexpr float Icon = 96.0f;
constexpr float TileWidth = 128.0f;
constexpr float ButtonHeight = 88.0f;
constexpr float PreviewThumb = 160.0f;
constexpr float PreviewMaxHeight = 440.0f;
constexpr float HeadingHeight = S::TitleSize * S::LineHeight;
constexpr float CaptionHeight = S::CaptionSize * S::LineHeight;

// Each platform's tile: its own colour and a one-character mark.
struct TileLook {
    Color color;
    const char* mark;
};

TileLook LookOf(PlatformType type) {
    switch (type) {
        case PlatformType::WeChat:
            return {{7 / 255.0f, 193 / 255.0f, 96 / 255.0f, 1.0f}, "微"};
        case PlatformType::WeChatMoments:
            return {{26 / 255.0f, 173 / 255.0f, 25 / 255.0f, 1.0f}, "圈"};
        case PlatformType::SMS:
            return {{52 / 255.0f, 168 / 255.0f, 83 / 255.0f, 1.0f}, "信"};
        case PlatformType::Mail:
            return {{52 / 255.0f, 120 / 255.0f, 246 / 255.0f, 1.0f}, "@"};
        case PlatformType::Unknown:
            break;
    }
    return {S::Line, "?"};
}

// The picture's size fitted into a box, keeping its shape.
Vector2 Fit(const Picture& picture, float width, float height) {
    // The smaller ratio wins, so neither side overflows: 1200 x 800 in a 600 x 440 box gives
    // min(0.5, 0.55) and so 600 x 400. A picture smaller than the box is enlarged the same way.
    // Both of its sides must be above zero.
    const float scale = std::min(width / float(picture.width), height / float(picture.height));
    return {float(picture.width) * scale, float(picture.height) * scale};
}

Button* MakeButton(const std::string& name, Transform* parent, float y, const std::string& label,
                   bool primary) {
    GameObject* go = W::TopLeft(name, parent, Margin, y, {Inner, ButtonHeight});
    // A radius of half the height makes the ends full half-circles.
    Image* fill = W::AddImage(go, primary ? S::Accent : Color::white(), ButtonHeight / 2.0f);
    if (!primary) {
        fill->style.borderWidth = 1.0f;
        fill->style.borderColor = S::Line;
    }
    auto* button = go->AddComponent<Button>();
    button->targetGraphic = fill;
    GameObject* text = W::Element("Label", go->transform());
    text->GetComponent<RectTransform>()->Stretch();
    W::AddText(text, label, S::BodySize, primary ? Color::white() : S::Text(DialogTheme::Light),
               TextAnchor::MiddleCenter);
    return button;
}

}  // namespace

ShareSheet* ShareSheet::Create(SocialService& service) {
    GameObject* root = GameObject::Create("ShareSheet");
    root->AddComponent<Canvas>()->sortingOrder = SortingOrder;
    root->AddComponent<RectTransform>()->Stretch();
    auto* sheet = root->AddComponent<ShareSheet>();
    // LateUpdate uses service_ without a null test, so it has to be set here, before the first
    // frame reaches the component.
    sheet->service_ = &service;
    Object::DontDestroyOnLoad(root);
    return sheet;
}

void ShareSheet::LateUpdate() {
    if (service_->version() == version_) return;
    version_ = service_->version();
    const auto& sheets = service_->Sheets();
    // Same sheet and same choice: at most the preview has changed. A tap on the platform already
    // chosen, or a download ending for a sheet further down the list, also comes this way and just
    // shows the current state again.
    if (!sheets.empty() && sheets.back().id == shownId_ && sheets.back().chosen == shownChosen_)
        ShowPreview(sheets.back());
    else
        Rebuild();
}

void ShareSheet::ShowPreview(const ShareSheetInfo& info) {
    // Null when the shared fields name no picture, as Build then makes no image.
    if (!picture_) return;
    if (info.preview) {
        picture_->SetPicture(info.preview);
        // Build tints the empty box with the line colour; white takes that tint away once there is
        // a picture.
        picture_->color = Color::white();
    }
    if (pictureNote_) {
        // Three states: a picture needs no note, neither picture nor error means it is still
        // loading, and an error means it cannot be shown.
        pictureNote_->SetText(info.preview                ? ""
                              : info.previewError.empty() ? "正在加载图片"
                                                          : "图片无法显示");
    }
}

void ShareSheet::Rebuild() {
    // The record of what was shown is cleared first, so that with no sheet open no old id, choice
    // or picture is kept.
    shownId_ = 0;
    shownChosen_ = PlatformType::Unknown;
    picture_ = nullptr;
    pictureNote_ = nullptr;
    Transform* root = transform();
    // The loop ends because DestroyImmediate removes the child at once. A destroy put off to the
    // end of the frame would leave childCount as it was and loop forever.
    while (root->childCount() > 0)
        Object::DestroyImmediate(root->GetChild(0)->gameObject());
    if (!service_->Sheets().empty()) Build(service_->Sheets().back());
}

void ShareSheet::Build(const ShareSheetInfo& info) {
    // The listeners capture the service, not this component. The service destroys the sheet in its
    // own destructor, so the pointer holds for as long as the buttons exist.
    SocialService* service = service_;
    GameObject* root = gameObject();
    shownId_ = info.id;
    shownChosen_ = info.chosen;
    // Made before the sheet, so that the sheet lies over it and only taps beside the sheet cancel.
    GameObject* scrim = W::Element("Scrim", root->transform());
    scrim->GetComponent<RectTransform>()->Stretch();
    W::AddImage(scrim, S::Scrim);
    scrim->AddComponent<Button>()->onClick.AddListener([service] { service->Cancel(); });

    // What the preview shows decides the sheet's height.
    const ShareFields& fields = info.content.For(info.chosen);
    const bool hasTexts = !fields.title.empty() || !fields.text.empty();
    const bool hasPicture = !fields.imagePath.empty() || !fields.imageUrl.empty();
    // Beside a picture the texts start after one padding, the 160 wide thumbnail and a second
    // padding.
    const float textX = hasPicture ? S::Padding * 2.0f + PreviewThumb : S::Padding;
    const float textWidth = Inner - textX - S::Padding;
    const float titleHeight =
        fields.title.empty() ? 0.0f : W::TextHeight(fields.title, S::BodySize, textWidth);
    // Long texts are held to three caption lines, so the sheet's height does not grow with them.
    const float bodyHeight =
        fields.text.empty()
            ? 0.0f
            : std::min(3.0f * CaptionHeight, W::TextHeight(fields.text, S::CaptionSize, textWidth));
    Vector2 pictureSize{PreviewThumb, PreviewThumb};
    // A picture alone fills the card; one still on its way gets a box it will fit into.
    if (hasPicture && !hasTexts)
        pictureSize = info.preview ? Fit(*info.preview, Inner - 2.0f * S::Padding, PreviewMaxHeight)
                                   : Vector2{Inner - 2.0f * S::Padding, PreviewMaxHeight};
    // The taller column decides. A title of 40 and a body of 60 make 40 + 8 + 60 = 108, so a 160
    // thumbnail sets the height; without a picture the 108 does. The gap of 8 is counted even when
    // one of the texts is missing.
    float previewHeight =
        2.0f * S::Padding + std::max(hasPicture ? pictureSize.y : 0.0f, titleHeight + 8.0f + bodyHeight);

    // Each y counts down from the sheet's top edge and builds on the one before, so a change to
    // one row moves all rows below it. Below sendY come 88 + 16 + 88 + 32 = 224 units: two
    // buttons, their gap and the margin.
    const float tilesY = Margin + HeadingHeight + 24.0f;
    const float previewY = tilesY + Icon + 8.0f + CaptionHeight + 24.0f;
    const float sendY = previewY + previewHeight + 32.0f;
    const float height = sendY + ButtonHeight + 16.0f + ButtonHeight + Margin;

    GameObject* sheet = W::Element("Sheet", root->transform());
    // Its lower edge, with its rounded corners, lies below the screen: only the top is round.
    auto* sheetRect = sheet->GetComponent<RectTransform>();
    // Lowered by the radius and made taller by the same amount, so that `height` units stay in
    // view.
    sheetRect->Place({0.5f, 0.0f}, {0.0f, -S::Radius}, {Width, height + S::Radius});
    Image* back = W::AddImage(sheet, S::Background, S::Radius);
    back->style.shadow = true;

    GameObject* title = W::TopLeft("Heading", sheet->transform(), Margin, Margin, {Inner, HeadingHeight});
    W::AddText(title, "分享到", S::TitleSize, S::Text(DialogTheme::Light), TextAnchor::MiddleLeft);

    float x = Margin;
    for (PlatformType type : info.platforms) {
        const TileLook look = LookOf(type);
        const bool chosen = type == info.chosen;
        GameObject* tile = W::TopLeft(std::string(PlatformName(type)), sheet->transform(), x, tilesY,
                                      {TileWidth, Icon + 8.0f + CaptionHeight});
        // Shows nothing, but gives the tile's button an area to be hit that includes the label and
        // the gap under the icon.
        W::AddImage(tile, Color::clear());
        tile->AddComponent<Button>()->onClick.AddListener([service, type] { service->Choose(type); });
        GameObject* icon =
            W::TopLeft("Icon", tile->transform(), (TileWidth - Icon) / 2.0f, 0.0f, {Icon, Icon});
        Image* square = W::AddImage(icon, look.color, 24.0f, false);
        if (chosen) {
            square->style.borderWidth = 4.0f;
            square->style.borderColor = S::Accent;
        }
        GameObject* mark = W::Element("Mark", icon->transform());
        mark->GetComponent<RectTransform>()->Stretch();
        W::AddText(mark, look.mark, 44.0f, Color::white(), TextAnchor::MiddleCenter);
        GameObject* name =
            W::TopLeft("Name", tile->transform(), 0.0f, Icon + 8.0f, {TileWidth, CaptionHeight});
        W::AddText(name, std::string(PlatformLabel(type)), S::CaptionSize,
                   chosen ? S::Accent : S::SecondaryText(DialogTheme::Light), TextAnchor::MiddleCenter);
        // The tiles form one row that does not wrap: each advances x by 136, so four of them end
        // at 32 + 4 * 136 - 8 = 568 of the 720 units.
        x += TileWidth + 8.0f;
    }

    GameObject* preview = W::TopLeft("Preview", sheet->transform(), Margin, previewY, {Inner, previewHeight});
    Image* card = W::AddImage(preview, Color::white(), S::Radius, false);
    card->style.borderWidth = 1.0f;
    card->style.borderColor = S::Line;
    if (hasPicture) {
        // Beside texts the picture sits at the left padding; alone it is centred, so one 600 wide
        // starts at (656 - 600) / 2 = 28.
        const float px = hasTexts ? S::Padding : (Inner - pictureSize.x) / 2.0f;
        GameObject* picture = W::TopLeft("Picture", preview->transform(), px, S::Padding, pictureSize);
        Image* image = W::AddImage(picture, S::Line, 12.0f, false);
        image->preserveAspect = true;
        GameObject* note = W::Element("Note", picture->transform());
        note->GetComponent<RectTransform>()->Stretch();
        picture_ = image;
        pictureNote_ = W::AddText(note, "", S::SmallSize, S::SecondaryText(DialogTheme::Light),
                                  TextAnchor::MiddleCenter);
        // Needs picture_ and pictureNote_ set first. A picture read from a file is already there,
        // and after a rebuild a finished download may be too, so neither waits for another version
        // change.
        ShowPreview(info);
    }
    float ty = S::Padding;
    if (!fields.title.empty()) {
        GameObject* t = W::TopLeft("Title", preview->transform(), textX, ty, {textWidth, titleHeight});
        W::AddText(t, fields.title, S::BodySize, S::Text(DialogTheme::Light), TextAnchor::UpperLeft);
        // Without a title this step is skipped and the text starts at the top padding.
        ty += titleHeight + 8.0f;
    }
    if (!fields.text.empty()) {
        GameObject* t = W::TopLeft("Text", preview->transform(), textX, ty, {textWidth, bodyHeight});
        W::AddText(t, fields.text, S::CaptionSize, S::SecondaryText(DialogTheme::Light),
                   TextAnchor::UpperLeft);
    }

    MakeButton("SendBt", sheet->transform(), sendY, "发送", true)->onClick.AddListener([service] {
        service->Send();
    });
    MakeButton("CancelBt", sheet->transform(), sendY + ButtonHeight + 16.0f, "取消", false)
        ->onClick.AddListener([service] { service->Cancel(); });
}

}  // namespace platform
