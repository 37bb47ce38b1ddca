/*
 * Builds two panels under the UI root: the sheet for saving a plan and the full-screen personal
 * centre, whose pages come partly from PersonalScreens and partly from BuildPlanPage here. Each
 * builder creates its objects, then stores them in the fields of the panel or window component
 * that works with them. Lists are left empty: the builders supply a content column and an item
 * template kept under an inactive "Templates" object. Positions are worked out from the constants
 * below, so a changed size moves whatever is derived from it.
 */
#include "app/PlanScreens.h"

#include <string>

#include "account/PersonalPanel.h"
#include "app/PersonalScreens.h"
#include "app/UiBuilder.h"
#include "app/UiStyle.h"
#include "plans/ProjectPlanPanel.h"
#include "plans/ProjectPlanWindow.h"
#include "platform/engine/GameObject.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/LayoutGroup.h"
#include "platform/widgets/RectMask.h"
#include "platform/widgets/ToggleGroup.h"
#include "ui/AlphaLerp.h"
#include "ui/ScrollRectRef.h"

namespace furnish {

using platform::GameObject;
using platform::TextAnchor;
using platform::Transform;
using B = UiBuilder;

namespace {

constexpr float kSheetHeight = 760.0f;
constexpr float kRowHeight = 128.0f;
constexpr float kThumb = 96.0f;
constexpr float kHeaderHeight = 200.0f;
// The tabs and the page area are chained to the header height, so a taller header pushes both
// down.
constexpr float kTabsTop = kHeaderHeight + UiStyle::GapSmall;
constexpr float kPagesTop = kTabsTop + UiStyle::ChipHeight + UiStyle::Gap;
constexpr float kCardHeight = 470.0f;
constexpr float kCardWidth = UiStyle::CanvasWidth - 2.0f * UiStyle::Margin;
constexpr float kPicture = 160.0f;

// Anchored to the parent's top right corner, so the negative offsets move the glyph inward.
platform::Button* CloseGlyph(Transform* parent, std::string name) {
    platform::Button* close = B::TextButton(parent, std::move(name), "×", UiStyle::TitleSize, UiStyle::Text2);
    B::Place(close->gameObject(), {1.0f, 1.0f}, {-UiStyle::GapSmall, -UiStyle::GapSmall}, {72.0f, 72.0f});
    return close;
}

// A vertical list of `content`'s children from the top, as tall as what it holds.
void Column(GameObject* content, float spacing, float padding) {
    // With fitContent the column takes its height from its children, so callers need not size it
    // and can start it at zero.
    auto* column = content->AddComponent<platform::LayoutGroup>();
    column->kind = platform::LayoutGroup::Kind::Vertical;
    column->spacing = {0.0f, spacing};
    column->paddingTop = padding;
    column->paddingBottom = padding;
    column->controlChildWidth = true;
    column->fitContent = true;
}

// One row of the save panel: thumbnail, name and count.
GameObject* PlanRowTemplate(Transform* templates) {
    // The item component's references point at this template's own children, so a child added here
    // has to be wired below as well.
    GameObject* go = B::Element(templates, "ProjectPlanItem");
    B::Place(go, {0.0f, 1.0f}, {0.0f, 0.0f}, {kCardWidth, kRowHeight});
    auto* item = go->AddComponent<ProjectPlanItem>();
    platform::Image* thumb = B::Fill(go->transform(), "Image", UiStyle::Surface, 16.0f);
    thumb->preserveAspect = true;
    thumb->style.borderWidth = UiStyle::BorderWidth;
    thumb->style.borderColor = UiStyle::Line;
    B::Place(thumb->gameObject(), {0.0f, 0.5f}, {0.0f, 0.0f}, {kThumb, kThumb});
    platform::Text* name = B::Label(go->transform(), "NameText", "", UiStyle::BodySize, UiStyle::Text);
    // Both texts start one gap to the right of the thumbnail and are set off from the row's
    // middle, the name 20 above it and the count 24 below.
    B::Place(name->gameObject(), {0.0f, 0.5f}, {kThumb + UiStyle::Gap, 20.0f}, {420.0f, 40.0f});
    platform::Text* num = B::Label(go->transform(), "NumText", "", UiStyle::CaptionSize, UiStyle::Text2);
    B::Place(num->gameObject(), {0.0f, 0.5f}, {kThumb + UiStyle::Gap, -24.0f}, {420.0f, 36.0f});
    item->Image = thumb;
    item->NameText = name;
    item->NumText = num;
    return go;
}

// One model button of a plan card: the thumbnail on a toggle with an accent frame while chosen.
GameObject* ModelButtonTemplate(Transform* templates) {
    platform::Image* box = B::Fill(templates, "ProjectPlanBtItem", UiStyle::Background, 16.0f);
    // The box is the toggle's target graphic and has to receive the pointer, so it is made a
    // raycast target explicitly.
    box->raycastTarget = true;
    GameObject* go = box->gameObject();
    B::Place(go, {0.0f, 1.0f}, {0.0f, 0.0f}, {kThumb, kThumb});
    platform::Image* thumb = B::Fill(go->transform(), "Image", UiStyle::Surface, 12.0f);
    thumb->preserveAspect = true;
    B::Fill(thumb->gameObject(), 6.0f);
    // The fill is clear and only the border is drawn, so the thumbnail stays visible while the
    // item is chosen.
    platform::Image* mark = B::Fill(go->transform(), "Mark", platform::Color::clear(), 16.0f);
    mark->style.borderWidth = 3.0f;
    mark->style.borderColor = UiStyle::Accent;
    auto* toggle = go->AddComponent<platform::Toggle>();
    toggle->targetGraphic = box;
    toggle->graphic = mark;
    auto* item = go->AddComponent<ProjectPlanBtItem>();
    item->Tg = toggle;
    item->Image = thumb;
    return go;
}

// One plan card: date and total, the model buttons, the chosen model, restore and share.
GameObject* PlanCardTemplate(Transform* templates, Transform* buttonTemplates) {
    // The item on this card is a template as well, but it is created under `buttonTemplates` and
    // not inside the card, so the row of model buttons starts out empty.
    platform::Image* card = B::Card(templates, "ProjectPlanItem_Total");
    GameObject* go = card->gameObject();
    B::Place(go, {0.0f, 1.0f}, {0.0f, 0.0f}, {kCardWidth, kCardHeight});
    auto* item = go->AddComponent<ProjectPlanItem_Total>();
    Transform* t = go->transform();
    const float pad = UiStyle::CardPadding;

    platform::Text* date = B::Label(t, "CreatetimeText", ProjectPlanItem_Total::CreateTimePrefix,
                                    UiStyle::CaptionSize, UiStyle::Text2);
    B::PlaceTop(date->gameObject(), pad, 36.0f, pad);
    platform::Text* total =
        B::Label(t, "TotalNumText", "", UiStyle::BodySize, UiStyle::Text, TextAnchor::MiddleRight);
    total->richText = true;
    // Total and date share one strip across the card; right alignment keeps the total at the far
    // end.
    B::PlaceTop(total->gameObject(), pad, 36.0f, pad);

    GameObject* row = B::Element(t, "ItemBorn");
    // 52 is the 36-high text strip plus a space of 16.
    B::PlaceTop(row, pad + 52.0f, kThumb, pad);
    auto* layout = row->AddComponent<platform::LayoutGroup>();
    layout->kind = platform::LayoutGroup::Kind::Horizontal;
    layout->spacing = {UiStyle::GapSmall, 0.0f};
    // The group sits on the row that holds the buttons; the button template itself is not given a
    // group here.
    row->AddComponent<platform::ToggleGroup>();

    // Repeats the row's top, pad + 52, then adds the row's height of 96 and a gap. Moving the
    // button row means changing both places.
    const float pictureTop = pad + 52.0f + kThumb + UiStyle::GapSmall;
    platform::Image* picture = B::Fill(t, "CurrentImage", UiStyle::Background, 16.0f);
    picture->preserveAspect = true;
    B::Place(picture->gameObject(), {0.0f, 1.0f}, {pad, -pictureTop}, {kPicture, kPicture});
    platform::Text* name = B::Label(t, "NameText", "", UiStyle::BodySize, UiStyle::Text);
    // Name and count take the width left beside the picture. The name covers 30 to 74 below the
    // picture's top and the count 86 to 122, both within the picture's height of 160.
    B::Place(name->gameObject(), {0.0f, 1.0f}, {pad + kPicture + UiStyle::Gap, -pictureTop - 30.0f},
             {kCardWidth - 2.0f * pad - kPicture - UiStyle::Gap, 44.0f});
    platform::Text* num = B::Label(t, "NumText", "", UiStyle::CaptionSize, UiStyle::Text2);
    B::Place(num->gameObject(), {0.0f, 1.0f}, {pad + kPicture + UiStyle::Gap, -pictureTop - 86.0f},
             {kCardWidth - 2.0f * pad - kPicture - UiStyle::Gap, 36.0f});

    // Half of the inner width less the gap between them, so the two buttons, anchored to opposite
    // bottom corners, leave exactly one small gap in the middle.
    const float buttonWidth = (kCardWidth - 2.0f * pad - UiStyle::GapSmall) / 2.0f;
    platform::Button* share = B::SecondaryButton(t, "ShareBt", "分享方案");
    B::Place(share->gameObject(), {0.0f, 0.0f}, {pad, pad}, {buttonWidth, UiStyle::ButtonHeight});
    platform::Button* restore = B::PrimaryButton(t, "Bt", "恢复方案");
    B::Place(restore->gameObject(), {1.0f, 0.0f}, {-pad, pad}, {buttonWidth, UiStyle::ButtonHeight});

    item->CreatetimeText = date;
    item->TotalNumText = total;
    item->ItemBorn = row->transform();
    item->CurrentImage = picture;
    item->NameText = name;
    item->NumText = num;
    item->Bt = restore;
    item->ShareBt = share;
    item->Item = ModelButtonTemplate(buttonTemplates);
    return go;
}

ProjectPlanWindow* BuildPlanPage(Transform* pages) {
    GameObject* go = B::Element(pages, "ProjectPlanWindow");
    B::Fill(go);
    // The page and the pull hint below each get a CanvasGroup before their AlphaLerp; keep the two
    // together on the same object.
    go->AddComponent<platform::CanvasGroup>();
    auto* window = go->AddComponent<ProjectPlanWindow>();
    go->AddComponent<AlphaLerp>();

    // The first child is the pull-to-load list.
    GameObject* view = B::Element(go->transform(), "PlanScroll");
    B::Fill(view);
    // Takes 72 off the bottom only: the height shrinks by 72 and the centre moves up by 36, so the
    // top edge stays where it was. The pull hint, 40 high and 16 from the bottom, fits in the
    // strip this frees.
    B::RectOf(view)->sizeDelta = {0.0f, -72.0f};
    B::RectOf(view)->anchoredPosition = {0.0f, 36.0f};
    view->AddComponent<platform::Image>()->color = platform::Color::clear();
    view->AddComponent<platform::RectMask>();
    GameObject* content = B::Element(view->transform(), "ItemBorn");
    // The height of zero is only a start, since Column makes the content fit its children.
    B::PlaceTop(content, 0.0f, 0.0f, UiStyle::Margin);
    Column(content, UiStyle::Gap, UiStyle::GapSmall);
    auto* scroll = view->AddComponent<ScrollRectRef>();
    scroll->content = B::RectOf(content);
    scroll->horizontal = false;
    scroll->vertical = true;
    window->ItemBorn = content->transform();

    platform::Text* pull = B::Label(go->transform(), "DragTextHint", "松 开 加 载 更 多",
                                    UiStyle::CaptionSize, UiStyle::Text2, TextAnchor::MiddleCenter);
    B::PlaceBottom(pull->gameObject(), 16.0f, 40.0f, UiStyle::Margin);
    pull->gameObject()->AddComponent<platform::CanvasGroup>();
    window->DragTextHint = pull->gameObject()->AddComponent<AlphaLerp>();

    GameObject* templates = B::Element(go->transform(), "Templates");
    // The parent is switched off and not the template, so the template's own active flag stays on
    // while nothing under here is shown.
    templates->SetActive(false);
    // Both arguments are the same object, which makes the card and the model button siblings and
    // keeps the button out of the card's hierarchy.
    window->Item = PlanCardTemplate(templates->transform(), templates->transform());
    return window;
}

}  // namespace

ProjectPlanPanel* PlanScreens::BuildProjectPlanPanel(Transform* uiRoot) {
    GameObject* go = B::Element(uiRoot, "ProjectPlanPanel");
    B::Fill(go);
    auto* panel = go->AddComponent<ProjectPlanPanel>();
    panel->PanelType = PanelType::ProjectPlanPanel;
    platform::Image* scrim = B::Fill(go->transform(), "Scrim", UiStyle::Scrim);
    // The scrim covers the whole panel and takes the pointer, so presses beside the sheet do not
    // reach what lies behind it.
    scrim->raycastTarget = true;

    // A bottom sheet, rounded on top (its lower corners sit below the canvas edge).
    platform::Image* sheet = B::Card(go->transform(), "Sheet");
    // The sheet is lowered by the corner radius and made taller by the same amount, so the visible
    // part is still 760 high.
    B::PlaceBottom(sheet->gameObject(), -UiStyle::CardRadius, kSheetHeight + UiStyle::CardRadius);
    Transform* t = sheet->transform();
    platform::Text* title = B::Label(t, "Title", "保存方案", UiStyle::HeadingSize, UiStyle::Text);
    B::PlaceTop(title->gameObject(), UiStyle::Margin, 48.0f, UiStyle::Margin);
    panel->CloseBt = CloseGlyph(t, "CloseBt");

    // ScrollView fills this in through its reference parameter; it is used only after that call.
    platform::RectTransform* content = nullptr;
    platform::ScrollRect* list = B::ScrollView(t, "ItemScroll", content);
    B::Fill(list->gameObject());
    B::RectOf(list->gameObject())->anchorMin = {0.0f, 0.0f};
    B::RectOf(list->gameObject())->anchorMax = {1.0f, 1.0f};
    // Leaves 112 free at the top for the title and 176 at the bottom for the save button. The
    // height shrinks by their sum, 288, and the centre moves up by half their difference, 32.
    B::RectOf(list->gameObject())->sizeDelta = {-2.0f * UiStyle::Margin, -(112.0f + 176.0f)};
    B::RectOf(list->gameObject())->anchoredPosition = {0.0f, (176.0f - 112.0f) / 2.0f};
    Column(content->gameObject(), UiStyle::GapSmall, 0.0f);
    content->gameObject()->name = "ItemBorn";
    panel->ItemBorn = content->transform();

    platform::Button* save = B::PrimaryButton(t, "SaveBt", "保 存");
    // The radius is added because the sheet's bottom edge lies that far below the canvas; the
    // visible space under the button is then one margin.
    B::PlaceBottom(save->gameObject(), UiStyle::CardRadius + UiStyle::Margin, UiStyle::ButtonHeight,
                   UiStyle::Margin);
    panel->SaveBt = save;

    GameObject* templates = B::Element(t, "Templates");
    templates->SetActive(false);
    panel->Item = PlanRowTemplate(templates->transform());
    return panel;
}

PersonalPanel* PlanScreens::BuildPersonalPanel(Transform* uiRoot) {
    platform::Image* background = B::Fill(uiRoot, "PersonalPanel", UiStyle::Background);
    background->raycastTarget = true;
    GameObject* go = background->gameObject();
    B::Fill(go);
    auto* panel = go->AddComponent<PersonalPanel>();
    panel->PanelType = PanelType::PersonalPanel;
    Transform* t = go->transform();

    // The header: avatar circle and name.
    platform::Image* head = B::Fill(t, "HeadPic", UiStyle::Line, 60.0f);
    // The radius of 60 is half of the 120 side, which makes a circle. Placed 56 from the top, the
    // avatar ends at 176, inside the header's 200.
    head->preserveAspect = true;
    B::Place(head->gameObject(), {0.0f, 1.0f}, {UiStyle::Margin, -56.0f}, {120.0f, 120.0f});
    platform::Text* name = B::Label(t, "NameText", "", UiStyle::TitleSize, UiStyle::Text);
    B::Place(name->gameObject(), {0.0f, 1.0f}, {UiStyle::Margin + 120.0f + UiStyle::Gap, -92.0f},
             {420.0f, 56.0f});
    panel->HeadPic = head;
    panel->NameText = name;
    panel->CloseBt = CloseGlyph(t, "CloseBt");

    // Three page toggles (at most one on) and the settings button.
    GameObject* tabs = B::Element(t, "Tabs");
    B::PlaceTop(tabs, kTabsTop, UiStyle::ChipHeight, UiStyle::Margin);
    auto* group = tabs->AddComponent<platform::ToggleGroup>();
    // All three toggles may be off at once; the settings page has a plain button and no toggle in
    // this group.
    group->allowSwitchOff = true;
    const float chip = 148.0f;
    auto tab = [&](std::string field, std::string_view label, int index) {
        platform::Toggle* toggle = B::ChipToggle(tabs->transform(), std::move(field), label, chip);
        // Tabs are placed by index, each one chip width and a small gap after the last, so the
        // third starts at 2 * (148 + gap).
        B::RectOf(toggle->gameObject())->anchoredPosition = {index * (chip + UiStyle::GapSmall), 0.0f};
        toggle->SetGroup(group);
        return toggle;
    };
    panel->PersonalInfoTg = tab("PersonalInfoTg", "个人信息", 0);
    panel->ProjectPlanTg = tab("ProjectPlanTg", "我的方案", 1);
    panel->HelpTg = tab("HelpTg", "帮助中心", 2);
    platform::Button* setting = B::SecondaryButton(tabs->transform(), "SettingBt", "设 置");
    B::Place(setting->gameObject(), {1.0f, 0.5f}, {0.0f, 0.0f}, {chip - 24.0f, UiStyle::ChipHeight});
    panel->SettingBt = setting;

    GameObject* pages = B::Element(t, "Pages");
    B::Fill(pages);
    // Cuts kPagesTop off the top only: the height shrinks by the full amount and the centre moves
    // down by half of it, leaving the bottom edge in place.
    B::RectOf(pages)->sizeDelta = {0.0f, -kPagesTop};
    B::RectOf(pages)->anchoredPosition = {0.0f, -kPagesTop / 2.0f};
    Transform* p = pages->transform();
    panel->PersonalInfoWindow = PersonalScreens::BuildInfoPage(p);
    panel->ProjectPlanWindow = BuildPlanPage(p);
    panel->HelpCenterWindow = PersonalScreens::BuildHelpPage(p);
    panel->PersonalSettingWindow = PersonalScreens::BuildSettingPage(p);
    // Holds the same four pages as references to their base class, so it can be filled only once
    // the builders above have set the fields. A further page needs an entry here as well as its
    // own field.
    panel->AllWindows = {platform::Ref<BaseUIWindow>(panel->PersonalInfoWindow.Get()),
                         platform::Ref<BaseUIWindow>(panel->ProjectPlanWindow.Get()),
                         platform::Ref<BaseUIWindow>(panel->HelpCenterWindow.Get()),
                         platform::Ref<BaseUIWindow>(panel->PersonalSettingWindow.Get())};
    return panel;
}

}  // namespace furnish
