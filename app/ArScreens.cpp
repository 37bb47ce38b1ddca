#include "app/ArScreens.h"

#include <string>

#include "app/CatalogueScreens.h"
#include "app/ScanCoachIcons.h"
#include "app/UiBuilder.h"
#include "app/UiStyle.h"
#include "ar/FitHint.h"
#include "ar/GamePanel.h"
#include "ar/ImageCloudPanel.h"
#include "ar/PieceTools.h"
#include "ar/ScanCoach.h"
#include "ar/ScanPanel.h"
#include "catalogue/EquListPanel.h"
#include "plans/MainWindow.h"
#include "platform/engine/GameObject.h"
#include "platform/widgets/Slider.h"

namespace furnish {

using platform::GameObject;
using platform::TextAnchor;
using platform::Transform;
using B = UiBuilder;

namespace {

constexpr float kRoundButton = 96.0f;

// A round button over the camera picture: surface with a soft shadow and a glyph label.
platform::Button* RoundButton(Transform* parent, std::string name, std::string_view glyph) {
    platform::Button* button = B::SecondaryButton(parent, std::move(name), glyph);
    return button;
}

constexpr float kToolCell = 88.0f;
constexpr float kHideWidth = 64.0f;
constexpr float kToolIcon = 64.0f;

// A toolbar button: a round icon with its caption under it, in a cell of the row.
platform::Button* ToolButton(Transform* row, std::string name, std::string_view glyph,
                             std::string_view caption, int index) {
    GameObject* cell = B::Element(row, name + "Cell");
    B::Place(cell, {0.0f, 0.5f}, {kHideWidth + index * kToolCell, 0.0f}, {kToolCell, kRoundButton});
    platform::Button* button = B::SecondaryButton(cell->transform(), std::move(name), glyph);
    B::Place(button->gameObject(), {0.5f, 1.0f}, {0.0f, 0.0f}, {kToolIcon, kToolIcon});
    platform::Text* text = B::Label(cell->transform(), "Caption", caption, UiStyle::SmallSize, UiStyle::Text,
                                    TextAnchor::MiddleCenter);
    B::PlaceBottom(text->gameObject(), 0.0f, 28.0f);
    return button;
}

// The brightness slider, upright at the right edge, with a sun glyph over it.
platform::Slider* BrightnessSlider(Transform* parent) {
    platform::Image* track = B::Fill(parent, "BrignessSlider", UiStyle::Line, 4.0f);
    track->raycastTarget = true;
    B::Place(track->gameObject(), {1.0f, 0.5f}, {-UiStyle::Margin - 16.0f, 80.0f}, {8.0f, 360.0f});
    GameObject* area = B::Element(track->transform(), "Fill Area");
    B::Fill(area);
    platform::Image* fill = B::Fill(area->transform(), "Fill", UiStyle::Accent, 4.0f);
    platform::Image* knob = B::Fill(track->transform(), "Handle", UiStyle::Surface, 20.0f);
    knob->style.shadow = true;
    knob->style.borderWidth = UiStyle::BorderWidth;
    knob->style.borderColor = UiStyle::Line;
    B::RectOf(knob->gameObject())->sizeDelta = {40.0f, 40.0f};
    auto* slider = track->gameObject()->AddComponent<platform::Slider>();
    slider->direction = platform::Slider::Direction::BottomToTop;
    slider->fillRect = B::RectOf(fill->gameObject());
    slider->handleRect = B::RectOf(knob->gameObject());
    platform::Text* sun =
        B::Label(parent, "SunGlyph", "☀", UiStyle::HeadingSize, UiStyle::OnAccent, TextAnchor::MiddleCenter);
    B::Place(sun->gameObject(), {1.0f, 0.5f}, {-UiStyle::Margin + 4.0f, 300.0f}, {48.0f, 48.0f});
    return slider;
}

// The selected piece's tools over the room: the remove button at the top, clear of the toolbar,
// and the held piece's size label.
void BuildPieceTools(Transform* parent) {
    GameObject* go = B::Element(parent, "PieceTools");
    B::Fill(go);
    auto* tools = go->AddComponent<PieceTools>();
    platform::Button* remove = B::SecondaryButton(go->transform(), "RemoveBt", "删除");
    B::Place(remove->gameObject(), {0.5f, 1.0f}, {0.0f, -UiStyle::Margin}, {200.0f, UiStyle::ButtonHeight});
    remove->gameObject()->SetActive(false);
    tools->RemoveBt = remove;

    // The size label: a dark pill whose left middle is put beside the held piece.
    platform::Image* pill = B::Fill(go->transform(), "SizeLabel", UiStyle::Toast, 28.0f);
    platform::RectTransform* rect = B::RectOf(pill->gameObject());
    rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
    rect->pivot = {0.0f, 0.5f};
    rect->sizeDelta = {300.0f, 56.0f};
    platform::Text* text = B::Label(pill->transform(), "Text", "", UiStyle::CaptionSize, UiStyle::OnAccent,
                                    TextAnchor::MiddleCenter);
    B::Fill(text->gameObject());
    pill->gameObject()->SetActive(false);
    tools->SizeLabel = rect;
    tools->SizeText = text;
}

// The fit check's hint: a pill in the warning colour under the remove button's place.
void BuildFitHint(Transform* parent) {
    GameObject* go = B::Element(parent, "FitHint");
    B::Fill(go);
    auto* hint = go->AddComponent<FitHint>();
    platform::Image* pill = B::Fill(go->transform(), "Pill", UiStyle::Danger, 28.0f);
    B::Place(pill->gameObject(), {0.5f, 1.0f},
             {0.0f, -(UiStyle::Margin + UiStyle::ButtonHeight + UiStyle::GapSmall)}, {440.0f, 56.0f});
    platform::Text* text = B::Label(pill->transform(), "Text", "", UiStyle::CaptionSize, UiStyle::OnAccent,
                                    TextAnchor::MiddleCenter);
    B::Fill(text->gameObject());
    pill->raycastTarget = false;
    text->raycastTarget = false;
    pill->gameObject()->SetActive(false);
    hint->Pill = pill->gameObject();
    hint->HintText = text;
}

// The scan coach under the exit button: a pill with a small picture and one line saying why no
// floor is found. It takes no touches, so a tap anywhere still reaches the floor.
void BuildScanCoach(ScanPanel& panel) {
    GameObject* go = B::Element(panel.transform(), "ScanCoach");
    B::Fill(go);
    auto* coach = go->AddComponent<ScanCoach>();
    coach->ScanPanel = &panel;
    constexpr float width = UiStyle::CanvasWidth - 2 * UiStyle::Margin;
    platform::Image* pill = B::Fill(go->transform(), "CoachLine", UiStyle::Toast, 44.0f);
    pill->raycastTarget = false;
    B::Place(pill->gameObject(), {0.5f, 1.0f}, {0.0f, -(UiStyle::Margin + kRoundButton + UiStyle::Gap)},
             {width, 88.0f});
    constexpr float iconSize = 64.0f;
    platform::Image* icon = B::Fill(pill->transform(), "Icon", UiStyle::OnAccent);
    icon->raycastTarget = false;
    icon->preserveAspect = true;
    // Placed by its left middle, as the anchor is.
    B::Place(icon->gameObject(), {0.0f, 0.5f}, {UiStyle::Gap, 0.0f}, {iconSize, iconSize});
    // The line starts beside the picture, as a hint row reads.
    constexpr float textLeft = UiStyle::Gap + iconSize + UiStyle::GapSmall;
    constexpr float textWidth = width - textLeft - UiStyle::Gap;
    platform::Text* line = B::Label(pill->transform(), "CoachText", "", UiStyle::BodySize, UiStyle::OnAccent,
                                    TextAnchor::MiddleLeft);
    line->raycastTarget = false;
    B::Place(line->gameObject(), {0.0f, 0.5f}, {textLeft, 0.0f}, {textWidth, 64.0f});
    pill->gameObject()->SetActive(false);
    coach->CoachLine = pill->gameObject();
    coach->CoachText = line;
    coach->CoachIcon = icon;
    coach->Icons = ScanCoachIcons::Make();
}

}  // namespace

ScanPanel* ArScreens::BuildScanPanel(Transform* uiRoot) {
    GameObject* go = B::Element(uiRoot, "ScanPanel");
    B::Fill(go);
    auto* panel = go->AddComponent<ScanPanel>();
    panel->PanelType = PanelType::ScanPanel;

    // The tap prompt over the found floor: a hand glyph and a short line on a translucent pill.
    platform::Image* prompt = B::Fill(go->transform(), "TouchLogo", UiStyle::Toast, 48.0f);
    B::Place(prompt->gameObject(), {0.5f, 0.0f}, {0.0f, 300.0f}, {420.0f, 150.0f});
    platform::Text* hand = B::Label(prompt->transform(), "Hand", "☝", UiStyle::TitleSize, UiStyle::OnAccent,
                                    TextAnchor::MiddleCenter);
    B::PlaceTop(hand->gameObject(), 16.0f, 64.0f);
    platform::Text* line = B::Label(prompt->transform(), "Text", "点击地面放置家具", UiStyle::BodySize,
                                    UiStyle::OnAccent, TextAnchor::MiddleCenter);
    B::PlaceBottom(line->gameObject(), 16.0f, 48.0f);
    prompt->gameObject()->SetActive(false);
    panel->TouchLogo = prompt->gameObject();

    platform::Button* quit = RoundButton(go->transform(), "QuitBt", "退出");
    B::Place(quit->gameObject(), {0.0f, 1.0f}, {UiStyle::Margin, -UiStyle::Margin}, {140.0f, kRoundButton});
    panel->QuitBt = quit;
    BuildScanCoach(*panel);
    return panel;
}

ImageCloudPanel* ArScreens::BuildImageCloudPanel(Transform* uiRoot) {
    GameObject* go = B::Element(uiRoot, "ImageCloudPanel");
    B::Fill(go);
    auto* panel = go->AddComponent<ImageCloudPanel>();
    panel->PanelType = PanelType::ImageCloudPanel;

    // The search hint: a pill near the top with a small frame glyph.
    platform::Image* hint = B::Fill(go->transform(), "HintText", UiStyle::Toast, 40.0f);
    B::Place(hint->gameObject(), {0.5f, 1.0f}, {0.0f, -(UiStyle::Margin + kRoundButton + UiStyle::Gap)},
             {560.0f, 80.0f});
    platform::Text* glyph = B::Label(hint->transform(), "Glyph", "□", UiStyle::HeadingSize, UiStyle::OnAccent,
                                     TextAnchor::MiddleCenter);
    B::Place(glyph->gameObject(), {0.0f, 0.5f}, {56.0f, 0.0f}, {64.0f, 64.0f});
    platform::Text* line = B::Label(hint->transform(), "Text", ImageCloudHint, UiStyle::BodySize,
                                    UiStyle::OnAccent, TextAnchor::MiddleCenter);
    B::Place(line->gameObject(), {0.5f, 0.5f}, {32.0f, 0.0f}, {440.0f, 64.0f});
    hint->gameObject()->SetActive(false);
    panel->HintText = hint->gameObject();

    platform::Button* back = RoundButton(go->transform(), "HideBt", "返回");
    B::Place(back->gameObject(), {0.0f, 1.0f}, {UiStyle::Margin, -UiStyle::Margin}, {140.0f, kRoundButton});
    panel->HideBt = back;
    return panel;
}

GamePanel* ArScreens::BuildGamePanel(Transform* uiRoot) {
    GameObject* go = B::Element(uiRoot, "GamePanel");
    B::Fill(go);
    auto* panel = go->AddComponent<GamePanel>();
    panel->PanelType = PanelType::GamePanel;

    // The toolbar window: a row of buttons along the bottom that slides out to the left, a large
    // catalogue button above it and the brightness slider at the right edge.
    GameObject* mainGo = B::Element(go->transform(), "MainWindow");
    B::Fill(mainGo);
    auto* mainWindow = mainGo->AddComponent<MainWindow>();
    panel->MainWindow = mainWindow;

    // The row rests at (0, 0) in its strip; sliding moves it by its anchored position.
    GameObject* strip = B::Element(mainGo->transform(), "Toolbar");
    B::PlaceBottom(strip, UiStyle::Margin, kRoundButton, UiStyle::GapSmall);
    GameObject* row = B::Element(strip->transform(), "BtLayout");
    B::Fill(row);
    panel->BtLayout = B::RectOf(row);
    platform::Image* band = B::Fill(row->transform(), "Band", HexColor(0xFFFFFF, 0.72f), 24.0f);
    B::Fill(band->gameObject(), -8.0f);
    mainWindow->QuitBt = ToolButton(row->transform(), "QuitBt", "←", "退出", 0);
    mainWindow->PlanBt = ToolButton(row->transform(), "PlanBt", "★", "保存", 1);
    mainWindow->ResetBt = ToolButton(row->transform(), "ResetBt", "↻", "重扫", 2);
    mainWindow->ImageBtCloudBt = ToolButton(row->transform(), "ImageBtCloudBt", "◎", "识图", 3);
    mainWindow->SharePicBt = ToolButton(row->transform(), "SharePicBt", "□", "截图", 4);
    mainWindow->PersonalBt = ToolButton(row->transform(), "PersonalBt", "○", "我的", 5);
    mainWindow->HelpBt = ToolButton(row->transform(), "HelpBt", "?", "帮助", 6);
    // The plan share of the row is not offered here: plans are shared from their cards.
    mainWindow->ShareBt = B::SecondaryButton(row->transform(), "ShareBt", "分享");
    mainWindow->ShareBt->gameObject()->SetActive(false);
    mainWindow->BrignessSlider = BrightnessSlider(mainGo->transform());
    BuildPieceTools(mainGo->transform());
    BuildFitHint(mainGo->transform());

    platform::Button* equ = B::PrimaryButton(mainGo->transform(), "EquListShowBt", "家具");
    B::Place(equ->gameObject(), {0.5f, 0.0f}, {0.0f, UiStyle::Margin + kRoundButton + UiStyle::Gap},
             {240.0f, UiStyle::ButtonHeight});
    panel->EquListShowBt = equ;

    platform::Button* hide = RoundButton(row->transform(), "LayoutHideBt", "‹");
    B::Place(hide->gameObject(), {0.0f, 0.5f}, {4.0f, 0.0f}, {kHideWidth - 8.0f, kRoundButton - 16.0f});
    panel->LayoutHideBt = hide;

    // Outside the row, so that it stays in reach while the row is away.
    platform::Button* show = RoundButton(mainGo->transform(), "LayoutShowBt", "›");
    B::Place(show->gameObject(), {0.0f, 0.0f}, {UiStyle::Margin, UiStyle::Margin},
             {kRoundButton, kRoundButton});
    show->gameObject()->SetActive(false);
    panel->LayoutShowBt = show;

    // The catalogue browser: a sheet from the right, all but an 8-unit strip (app/CatalogueScreens).
    EquListPanel* browser = CatalogueScreens::BuildEquListPanel(go->transform());
    panel->EquListPanel = browser;

    platform::Button* close = RoundButton(go->transform(), "EquListWindowHideBt", "×");
    B::Place(close->gameObject(), {1.0f, 1.0f}, {-UiStyle::Margin, -UiStyle::Margin},
             {kRoundButton, kRoundButton});
    close->gameObject()->SetActive(false);
    panel->EquListWindowHideBt = close;

    panel->AllWindows = {platform::Ref<BaseUIWindow>(mainWindow), platform::Ref<BaseUIWindow>(browser)};
    return panel;
}

}  // namespace furnish
