#include "app/CatalogueScreens.h"

#include <cstdint>
#include <memory>
#include <string>

#include "app/ToggleLook.h"
#include "app/UiBuilder.h"
#include "app/UiStyle.h"
#include "catalogue/ARObjItem.h"
#include "catalogue/BrandToggleItem.h"
#include "catalogue/CategoryToggleItem.h"
#include "catalogue/ColorToggleItem.h"
#include "catalogue/EquListPanel.h"
#include "catalogue/LabelColors.h"
#include "catalogue/ServiceToggleItem.h"
#include "catalogue/StyleToggleItem.h"
#include "catalogue/TypeToggleItem.h"
#include "platform/base/Picture.h"
#include "platform/engine/GameObject.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/LayoutGroup.h"
#include "platform/widgets/RectMask.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/ToggleGroup.h"
#include "ui/ScrollRectRef.h"

namespace furnish {

using platform::GameObject;
using platform::TextAnchor;
using platform::Transform;
using platform::Vector2;
using B = UiBuilder;

namespace {

constexpr float SheetInset = 8.0f;  // the strip of the game panel left in view
constexpr float SheetWidth = UiStyle::CanvasWidth - SheetInset;
constexpr float TitleTop = UiStyle::Margin;
constexpr float TitleHeight = 96.0f;  // clear of the panel's close button in the corner
constexpr float TabsTop = TitleTop + TitleHeight + UiStyle::GapSmall;
constexpr float HeadsTop = TabsTop + UiStyle::ChipHeight + UiStyle::GapSmall;
constexpr float ListTop = HeadsTop + UiStyle::ChipHeight + UiStyle::GapSmall;
constexpr float ButtonsBottom = UiStyle::Margin;
constexpr float ListBottom = ButtonsBottom + UiStyle::ButtonHeight + UiStyle::GapSmall;
constexpr float ItemWidth = 320.0f;
constexpr float ItemHeight = 400.0f;
constexpr float ThumbHeight = 280.0f;
constexpr float ItemNameHeight = 88.0f;
constexpr float ItemBarHeight = 8.0f;  // the download bar along the picture's bottom edge
constexpr float ItemFailRise = 56.0f;  // the failure pill's centre above the picture's bottom
constexpr Vector2 ItemFailSize = {200.0f, 40.0f};
constexpr float ChipWidth = 138.0f;  // four across a drop-down's card
constexpr int WideColumns = 3;
constexpr float WideChipWidth = (4.0f * ChipWidth + UiStyle::GapSmall) / 3.0f;  // three in the same row
constexpr float TabWidth = 128.0f;
constexpr float SheetHiddenX = 1666.0f;  // the sheet's x while out of sight on the right
constexpr float TabFadeWidth = 72.0f;    // the tab row's fade at its right edge
constexpr float PullHintHeight = 48.0f;
constexpr Vector2 LoadingHintSize = {240.0f, 56.0f};
constexpr float LoadingHintRadius = 28.0f;
constexpr int DropDownColumns = 4;
constexpr float SectionTitleHeight = 40.0f;  // a heading inside the 筛选 drop-down
constexpr float ButtonWidth = (SheetWidth - 2.0f * UiStyle::Margin - UiStyle::GapSmall) / 2.0f;  // 重置, 更新
constexpr float HeadWidth = (SheetWidth - 2.0f * UiStyle::Margin - 2.0f * UiStyle::GapSmall) / 3.0f;

// A chip whose label, the child "Text", the catalogue's own handlers colour.
platform::Toggle* Chip(Transform* parent, std::string name, std::string_view text, float width) {
    return B::ChipToggle(parent, std::move(name), text, width, /*colourLabel=*/false);
}

// A container of chips with its toggle group, laid out as a grid; its first child is the all-toggle.
Transform* ChipGrid(Transform* parent, std::string name, platform::Toggle*& all, int columns,
                    float chipWidth = ChipWidth) {
    GameObject* go = B::Element(parent, std::move(name));
    auto* grid = go->AddComponent<platform::LayoutGroup>();
    grid->kind = platform::LayoutGroup::Kind::Grid;
    grid->columns = columns;
    grid->cellSize = {chipWidth, UiStyle::ChipHeight};
    grid->spacing = {UiStyle::GapSmall, UiStyle::GapSmall};
    grid->fitContent = true;
    auto* group = go->AddComponent<platform::ToggleGroup>();
    group->allowSwitchOff = false;
    all = Chip(go->transform(), "All", "全 部", chipWidth);
    all->SetIsOnWithoutNotify(true);
    all->SetGroup(group);
    LabelColors::Mark(LabelColors::ChildText(all->gameObject()), true);
    return go->transform();
}

// A drop-down's card below the heads: a fader over the scrim.
AlphaLerp* DropDown(Transform* parent, std::string name) {
    platform::Image* card = B::Card(parent, std::move(name));
    B::PlaceTop(card->gameObject(), ListTop, 0.0f, UiStyle::Margin);
    auto* column = card->gameObject()->AddComponent<platform::LayoutGroup>();
    column->kind = platform::LayoutGroup::Kind::Vertical;
    column->paddingLeft = column->paddingRight = column->paddingTop = column->paddingBottom =
        UiStyle::CardPadding;
    column->spacing = {0.0f, UiStyle::GapSmall};
    column->controlChildWidth = true;
    column->fitContent = true;
    card->gameObject()->AddComponent<platform::CanvasGroup>();
    return card->gameObject()->AddComponent<AlphaLerp>();
}

// A drop-down head: a chip with its label and the closed-state mark.
platform::Toggle* Head(Transform* parent, std::string name, std::string_view text, float x, float width) {
    platform::Toggle* head = Chip(parent, std::move(name), text, width);
    // An open head stays light, so that its red label reads; its border turns accent.
    head->GetComponent<ToggleLook>()->onFill = UiStyle::Surface;
    B::Place(head->gameObject(), {0.0f, 1.0f}, {x, 0.0f}, {width, UiStyle::ChipHeight});
    // The closed-state caret, which the catalogue hides while the drop-down is open, and the
    // open-state caret in the open label's red in its place: every head shows one.
    auto caret = [&](std::string markName, std::string_view glyph, platform::Color colour) {
        platform::Text* mark = B::Label(head->transform(), std::move(markName), glyph, UiStyle::CaptionSize,
                                        colour, TextAnchor::MiddleRight);
        B::Fill(mark->gameObject(), 0.0f);
        B::RectOf(mark->gameObject())->sizeDelta = {-2.0f * UiStyle::Gap, 0.0f};
        return mark->gameObject();
    };
    caret("NormalMark", "▾", UiStyle::Text2);
    platform::Ref<GameObject> open(caret("OpenMark", "▴", LabelColors::Open));
    open->SetActive(false);
    head->onValueChanged.AddListener([open](bool on) {
        if (open) open->SetActive(on);
    });
    return head;
}

// The tab row's right edge: the row fades into the sheet's background there instead of cutting a
// tab's label in half.
void EdgeFade(Transform* view, float width) {
    static const auto ramp = [] {
        auto picture = std::make_shared<platform::Picture>();
        picture->width = 32;
        picture->height = 1;
        for (int x = 0; x < picture->width; ++x) {
            const float t = float(x) / float(picture->width - 1);
            picture->pixels.insert(picture->pixels.end(),
                                   {255, 255, 255, static_cast<std::uint8_t>(255.0f * t * t * (3 - 2 * t))});
        }
        return std::shared_ptr<const platform::Picture>(std::move(picture));
    }();
    platform::Image* fade = B::Fill(view, "EdgeFade", UiStyle::Background);
    fade->SetPicture(ramp);
    platform::RectTransform* rect = B::RectOf(fade->gameObject());
    rect->anchorMin = {1.0f, 0.0f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->pivot = {1.0f, 0.5f};
    rect->anchoredPosition = {0.0f, 0.0f};
    rect->sizeDelta = {width, 0.0f};
}

GameObject* FilterToggleTemplate(Transform* templates, std::string name) {
    return Chip(templates, std::move(name), "", ChipWidth)->gameObject();
}

GameObject* ItemTemplate(Transform* templates) {
    platform::Image* card = B::Card(templates, "ARObjItem");
    GameObject* go = card->gameObject();
    B::RectOf(go)->sizeDelta = {ItemWidth, ItemHeight};
    auto* item = go->AddComponent<furnish::ARObjItem>();
    auto* button = go->AddComponent<platform::Button>();
    button->targetGraphic = card;
    item->Bt = button;

    platform::Image* thumb = B::Fill(go->transform(), "Image", UiStyle::Line, UiStyle::CardRadius);
    B::PlaceTop(thumb->gameObject(), 0.0f, ThumbHeight);
    thumb->preserveAspect = true;
    item->Image = thumb;

    platform::Text* name = B::Label(go->transform(), "NameText", "", UiStyle::BodySize, LabelColors::NotLocal,
                                    TextAnchor::MiddleCenter);
    B::PlaceTop(name->gameObject(), ThumbHeight + UiStyle::GapSmall, ItemNameHeight, UiStyle::CardPadding);
    name->wrap = false;
    name->ellipsis = true;
    item->NameText = name;

    platform::Image* track = B::Fill(go->transform(), "LoadingSlider", UiStyle::Line, ItemBarHeight / 2.0f);
    B::PlaceTop(track->gameObject(), ThumbHeight - ItemBarHeight, ItemBarHeight);
    GameObject* area = B::Element(track->transform(), "Fill Area");
    platform::Image* fill = B::Fill(area->transform(), "Fill", UiStyle::Accent, ItemBarHeight / 2.0f);
    auto* slider = track->gameObject()->AddComponent<platform::Slider>();
    slider->fillRect = B::RectOf(fill->gameObject());
    slider->interactable = false;
    track->gameObject()->SetActive(false);
    item->LoadingSlider = slider;

    // The veil darkens the picture; the grey name below it stays on the card's white, where it reads.
    platform::Image* veil = B::Fill(go->transform(), "Mask", UiStyle::Veil, UiStyle::CardRadius);
    B::PlaceTop(veil->gameObject(), 0.0f, ThumbHeight);
    B::Label(veil->transform(), "Glyph", "↓", UiStyle::TitleSize * 1.5f, UiStyle::OnAccent,
             TextAnchor::MiddleCenter);
    item->Mask = veil->gameObject();

    platform::Image* failPill = B::Fill(go->transform(), "FailText", UiStyle::Surface, ItemFailSize.y / 2.0f);
    B::Place(failPill->gameObject(), {0.5f, 1.0f}, {0.0f, -(ThumbHeight - ItemFailRise)}, ItemFailSize);
    B::Label(failPill->transform(), "Text", "下 载 失 败", UiStyle::CaptionSize, UiStyle::Danger,
             TextAnchor::MiddleCenter);
    failPill->gameObject()->SetActive(false);
    item->FailText = failPill->gameObject();
    return go;
}

// The sheet itself: the canvas but a strip on the left, starting out of sight on the right.
EquListPanel* Sheet(Transform* gamePanel) {
    platform::Image* sheet = B::Fill(gamePanel, "EquListPanel", UiStyle::Background);
    sheet->raycastTarget = true;
    GameObject* go = sheet->gameObject();
    platform::RectTransform* rect = B::RectOf(go);
    rect->Stretch();
    rect->pivot = {0.0f, 0.5f};
    rect->sizeDelta = {-SheetInset, 0.0f};
    rect->anchoredPosition = {SheetHiddenX, 0.0f};
    return go->AddComponent<EquListPanel>();
}

void Title(Transform* t, EquListPanel* window) {
    platform::Text* title = B::Label(t, "CategoryTitle", "家 具 目 录", UiStyle::TitleSize, UiStyle::Text,
                                     TextAnchor::MiddleLeft);
    B::PlaceTop(title->gameObject(), TitleTop, TitleHeight, UiStyle::Margin);
    window->CategoryTitle = title;
}

// The tabs: a row that scrolls sideways.
void Tabs(Transform* t, EquListPanel* window) {
    GameObject* tabView = B::Element(t, "EquTypeScroll");
    B::PlaceTop(tabView, TabsTop, UiStyle::ChipHeight, UiStyle::Margin);
    tabView->AddComponent<platform::Image>()->color = platform::Color::clear();
    tabView->AddComponent<platform::RectMask>();
    GameObject* tabRow = B::Element(tabView->transform(), "EquTypeBorn");
    platform::RectTransform* tabContent = B::RectOf(tabRow);
    tabContent->anchorMin = {0.0f, 0.0f};
    tabContent->anchorMax = {0.0f, 1.0f};
    tabContent->pivot = {0.0f, 0.5f};
    tabContent->sizeDelta = {0.0f, 0.0f};
    auto* row = tabRow->AddComponent<platform::LayoutGroup>();
    row->kind = platform::LayoutGroup::Kind::Horizontal;
    row->spacing = {UiStyle::GapSmall, 0.0f};
    row->fitContent = true;
    tabRow->AddComponent<platform::ToggleGroup>();
    auto* tabs = tabView->AddComponent<platform::ScrollRect>();
    tabs->content = tabContent;
    tabs->horizontal = true;
    tabs->vertical = false;
    window->EquTypeBorn = tabRow->transform();
    EdgeFade(tabView->transform(), TabFadeWidth);
}

// The area between the heads and the buttons, which the list and the scrim cover.
void FillListArea(GameObject* go) {
    B::Fill(go, 0.0f);
    B::RectOf(go)->anchoredPosition = {0.0f, (ListBottom - ListTop) / 2.0f};
    B::RectOf(go)->sizeDelta = {0.0f, -(ListTop + ListBottom)};
}

// The list: a fader carrying the pull-to-load scroll view over a grid of items.
void List(Transform* t, EquListPanel* window) {
    GameObject* listLayout = B::Element(t, "EquListLayout");
    FillListArea(listLayout);
    listLayout->AddComponent<platform::CanvasGroup>();
    window->EquListLayout = listLayout->AddComponent<AlphaLerp>();
    GameObject* view = B::Element(listLayout->transform(), "EquListScroll");
    view->AddComponent<platform::Image>()->color = platform::Color::clear();
    view->AddComponent<platform::RectMask>();
    GameObject* content = B::Element(view->transform(), "EquListBorn");
    B::PlaceTop(content, 0.0f, 0.0f);
    auto* grid = content->AddComponent<platform::LayoutGroup>();
    grid->kind = platform::LayoutGroup::Kind::Grid;
    grid->columns = 2;
    grid->cellSize = {ItemWidth, ItemHeight};
    grid->spacing = {UiStyle::GapSmall, UiStyle::Gap};
    grid->paddingLeft = (SheetWidth - 2.0f * ItemWidth - UiStyle::GapSmall) / 2.0f;
    grid->paddingTop = UiStyle::GapSmall;
    grid->paddingBottom = UiStyle::Gap;
    grid->fitContent = true;
    auto* scroll = view->AddComponent<ScrollRectRef>();
    scroll->content = B::RectOf(content);
    scroll->horizontal = false;
    scroll->vertical = true;
    window->EquListBorn = content->transform();
}

// The pull hint under the list and the loading pill over it.
void Hints(Transform* t, EquListPanel* window) {
    platform::Text* pull = B::Label(t, "DragTextHint", "下 拉 刷 新", UiStyle::CaptionSize, UiStyle::Text2,
                                    TextAnchor::MiddleCenter);
    B::PlaceBottom(pull->gameObject(), ListBottom, PullHintHeight, UiStyle::Margin);
    pull->gameObject()->AddComponent<platform::CanvasGroup>();
    window->DragTextHint = pull->gameObject()->AddComponent<AlphaLerp>();

    platform::Image* loading = B::Fill(t, "UpdateHint", UiStyle::Toast, LoadingHintRadius);
    B::Place(loading->gameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, LoadingHintSize);
    B::Label(loading->transform(), "Text", "加 载 中 …", UiStyle::CaptionSize, UiStyle::OnAccent,
             TextAnchor::MiddleCenter);
    loading->gameObject()->AddComponent<platform::CanvasGroup>();
    window->UpdateHint = loading->gameObject()->AddComponent<AlphaLerp>();
}

// The buttons under the list.
void Buttons(Transform* t, EquListPanel* window) {
    platform::Button* reset = B::SecondaryButton(t, "ResetListBt", "重 置");
    B::Place(reset->gameObject(), {0.0f, 0.0f}, {UiStyle::Margin, ButtonsBottom},
             {ButtonWidth, UiStyle::ButtonHeight});
    window->ResetListBt = reset;
    platform::Button* update = B::PrimaryButton(t, "UpdateListBt", "更 新");
    B::Place(update->gameObject(), {1.0f, 0.0f}, {-UiStyle::Margin, ButtonsBottom},
             {ButtonWidth, UiStyle::ButtonHeight});
    window->UpdateListBt = update;
}

// The scrim while a drop-down is open, then the three drop-downs over it and their heads. The
// scrim ends above 重置 and 更新, which stay in front of it: a choice in a drop-down applies with
// one tap on 更新. Tapping the scrim closes the open drop-down.
void Filters(Transform* t, EquListPanel* window) {
    platform::Image* scrim = B::Fill(t, "UpdateLayout", UiStyle::Scrim);
    scrim->raycastTarget = true;
    FillListArea(scrim->gameObject());
    scrim->gameObject()->AddComponent<platform::CanvasGroup>();
    window->UpdateLayout = scrim->gameObject()->AddComponent<AlphaLerp>();

    AlphaLerp* categoryLayout = DropDown(t, "CategoryLayout");
    window->CategoryLayout = categoryLayout;
    platform::Toggle* categoryAll = nullptr;
    window->CategoryBorn =
        ChipGrid(categoryLayout->transform(), "CategoryBorn", categoryAll, DropDownColumns);
    window->CategoryToggle_All = categoryAll;

    AlphaLerp* styleLayout = DropDown(t, "StyleLayout");
    window->StyleLayout = styleLayout;
    platform::Toggle* styleAll = nullptr;
    window->StyleBorn = ChipGrid(styleLayout->transform(), "StyleBorn", styleAll, DropDownColumns);
    window->StyleToggle_All = styleAll;

    AlphaLerp* otherLayout = DropDown(t, "OtherLayout");
    window->OtherLayout = otherLayout;
    struct Section {
        const char* title;
        const char* name;
        platform::Ref<Transform>& born;
        platform::Ref<platform::Toggle>& all;
    };
    const Section sections[] = {{"品 牌", "BrandBorn", window->BrandBorn, window->BrandToggle_All},
                                {"颜 色", "ColorBorn", window->ColorBorn, window->ColorToggle_All},
                                {"服 务", "ServiceBorn", window->ServiceBorn, window->ServiceToggle_All}};
    for (const Section& section : sections) {
        platform::Text* heading = B::Label(otherLayout->transform(), std::string(section.name) + "Title",
                                           section.title, UiStyle::CaptionSize, UiStyle::Text2);
        B::PlaceTop(heading->gameObject(), 0.0f, SectionTitleHeight);
        // Service names run long ("七天无理由退换"): three wider chips to a row here.
        platform::Toggle* all = nullptr;
        section.born = ChipGrid(otherLayout->transform(), section.name, all, WideColumns, WideChipWidth);
        section.all = all;
    }

    // The heads of the three drop-downs, in one group that lets all be closed: one open at a time.
    GameObject* heads = B::Element(t, "Heads");
    B::PlaceTop(heads, HeadsTop, UiStyle::ChipHeight, UiStyle::Margin);
    auto* headGroup = heads->AddComponent<platform::ToggleGroup>();
    headGroup->allowSwitchOff = true;
    const float step = HeadWidth + UiStyle::GapSmall;
    window->CategoryShowToggle = Head(heads->transform(), "CategoryShowToggle", "品 类", 0.0f, HeadWidth);
    window->StyleShowToggle = Head(heads->transform(), "StyleShowToggle", "风 格", step, HeadWidth);
    window->OtherShowToggle = Head(heads->transform(), "OtherShowToggle", "筛 选", 2.0f * step, HeadWidth);
    for (platform::Toggle* head :
         {window->CategoryShowToggle.Get(), window->StyleShowToggle.Get(), window->OtherShowToggle.Get()})
        head->SetGroup(headGroup);

    auto* close = scrim->gameObject()->AddComponent<platform::Button>();
    close->targetGraphic = scrim;
    platform::Ref<platform::ToggleGroup> closeGroup(headGroup);
    close->onClick.AddListener([closeGroup] {
        if (closeGroup) closeGroup->SetAllTogglesOff();
    });
}

template <class Item>
GameObject* FilterTemplate(Transform* templates, const char* name) {
    GameObject* go = FilterToggleTemplate(templates, name);
    auto* item = go->AddComponent<Item>();
    item->Tg = go->GetComponent<platform::Toggle>();
    item->NameText = LabelColors::ChildText(go);
    return go;
}

// Templates, kept out of sight; the window copies them.
void Templates(Transform* t, EquListPanel* window) {
    GameObject* templates = B::Element(t, "Templates");
    templates->SetActive(false);
    Transform* at = templates->transform();
    platform::Toggle* tab = Chip(at, "TypeToggleItem", "", TabWidth);
    auto* item = tab->gameObject()->AddComponent<furnish::TypeToggleItem>();
    item->Tg = tab;
    item->NameText = LabelColors::ChildText(tab->gameObject());
    window->TypeToggleItem = tab->gameObject();
    window->CategoryToggleItem = FilterTemplate<furnish::CategoryToggleItem>(at, "CategoryToggleItem");
    window->BrandToggleItem = FilterTemplate<furnish::BrandToggleItem>(at, "BrandToggleItem");
    window->StyleToggleItem = FilterTemplate<furnish::StyleToggleItem>(at, "StyleToggleItem");
    window->ColorToggleItem = FilterTemplate<furnish::ColorToggleItem>(at, "ColorToggleItem");
    window->ServiceToggleItem = FilterTemplate<furnish::ServiceToggleItem>(at, "ServiceToggleItem");
    window->ARObjItem = ItemTemplate(at);
}

}  // namespace

EquListPanel* CatalogueScreens::BuildEquListPanel(Transform* gamePanel) {
    EquListPanel* window = Sheet(gamePanel);
    Transform* t = window->transform();
    Title(t, window);
    Tabs(t, window);
    List(t, window);
    Hints(t, window);
    Buttons(t, window);
    Filters(t, window);
    // 重置 and 更新 in front of the scrim and the drop-downs.
    window->ResetListBt->transform()->SetAsLastSibling();
    window->UpdateListBt->transform()->SetAsLastSibling();
    Templates(t, window);
    return window;
}

}  // namespace furnish
