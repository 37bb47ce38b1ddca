/*
 * Adds the study side to a training scene that already stands: narration, hint and caption, the
 * equipment page, a mute button, a step-order quiz and an essay quiz. Build finds the canvas, the
 * main camera and the managers by name, has the builders attach their parts to them, and hands the
 * page, its return button and both quizzes to ExerciseFlow. The clip folder is one setting for the
 * whole program, read while the managers are built, so it has to be set before Build.
 */
#include "app/TrainingStudy.h"

#include "app/EquipmentPage.h"
#include "app/ExerciseFlow.h"
#include "app/FlatPackKit.h"
#include "app/TrainingScene.h"
#include "app/UiBuilder.h"
#include "app/UiStyle.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Resources.h"
#include "platform/render/BlurEffect.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/LayoutGroup.h"
#include "training/CameraManager.h"
#include "training/CognizePanel.h"
#include "training/DesSoundControl.h"
#include "training/EssayPanel.h"
#include "training/SoundManager.h"
#include "training/StepSequencePanel.h"
#include "ui/AlphaLerp.h"
#include "ui/UIManager.h"

namespace furnish {

using platform::GameObject;
using platform::TextAnchor;
using platform::Transform;
using B = UiBuilder;

namespace {

constexpr float kStepHeight = 80.0f;
constexpr float kRankSize = 48.0f;
constexpr float kQuizCardTop = 150.0f;
constexpr float kQuizCardHeight = 960.0f;

// A full card of a quiz over the blurred scene, its title at the top; the panel starts hidden.
template <class T>
T* QuizPanel(Transform* ui, PanelType type, std::string_view title, Transform*& card) {
    // The object takes its name from the panel type. The card comes back through the reference
    // parameter, so the caller can place its own content on it below the title.
    GameObject* go = B::Element(ui, std::string(PanelTypeName(type)));
    B::Fill(go);
    // Touches stop at the panel while it is shown; the blur does the rest of the dimming.
    platform::Image* scrim = B::Fill(go->transform(), "Scrim", platform::WithAlpha(UiStyle::Scrim, 0.2f));
    scrim->raycastTarget = true;
    platform::Image* c = B::Card(go->transform(), "Card");
    B::PlaceTop(c->gameObject(), kQuizCardTop, kQuizCardHeight, UiStyle::Margin);
    card = c->transform();
    platform::Text* heading = B::Label(card, "Title", title, UiStyle::HeadingSize, UiStyle::Text);
    // The title is 48 high, and both quizzes start their content at CardPadding + 48 + Gap, so a
    // taller title means changing them too.
    B::PlaceTop(heading->gameObject(), UiStyle::CardPadding, 48.0f, UiStyle::CardPadding);
    T* panel = go->AddComponent<T>();
    panel->PanelType = type;
    panel->isStartHide = true;
    return panel;
}

// Two buttons side by side at the card's bottom: the secondary on the left, the primary right.
void ButtonRow(platform::Button* secondary, platform::Button* primary) {
    // The canvas width loses a margin and a padding on each side and one gap, and the rest is
    // halved, so the two buttons and the gap fill the card's inside exactly. This holds for a card
    // inset by UiStyle::Margin, as QuizPanel makes it.
    const float width =
        (UiStyle::CanvasWidth - 2 * UiStyle::Margin - 2 * UiStyle::CardPadding - UiStyle::Gap) / 2;
    B::Place(secondary->gameObject(), {0.0f, 0.0f}, {UiStyle::CardPadding, UiStyle::CardPadding},
             {width, UiStyle::ButtonHeight});
    B::Place(primary->gameObject(), {1.0f, 0.0f}, {-UiStyle::CardPadding, UiStyle::CardPadding},
             {width, UiStyle::ButtonHeight});
}

void BuildStepButton(GameObject& root) {
    // The width is left at zero because the layout on TextBorn controls its children's width; the
    // height of 80 is the row's own.
    root.AddComponent<platform::RectTransform>()->sizeDelta = {0.0f, kStepHeight};
    auto* frame = root.AddComponent<platform::Image>();
    frame->color = UiStyle::Surface;
    frame->style.radius = UiStyle::InputRadius;
    frame->style.borderWidth = UiStyle::BorderWidth;
    frame->style.borderColor = UiStyle::Line;
    frame->raycastTarget = true;
    auto* button = root.AddComponent<platform::Button>();
    button->targetGraphic = frame;
    platform::Text* msg = B::Label(root.transform(), "Msg", "", UiStyle::BodySize, UiStyle::Text);
    B::Fill(msg->gameObject());
    // Padded on the left, clear of the rank on the right (the label is centred on its anchors).
    B::RectOf(msg->gameObject())->anchoredPosition = {-kRankSize / 2, 0.0f};
    // The width shrinks by both paddings and the rank's 48. Centred, that leaves padding + 24 on
    // each side; the shift of 24 to the left turns it into the padding on the left and padding +
    // 48 on the right.
    B::RectOf(msg->gameObject())->sizeDelta = {-2 * UiStyle::InputPadding - kRankSize, 0.0f};
    // The rank at the right end, in the accent colour, empty until the step is clicked.
    platform::Text* rank = B::Label(root.transform(), "Text", "", UiStyle::HeadingSize, UiStyle::Accent,
                                    TextAnchor::MiddleCenter);
    B::Place(rank->gameObject(), {1.0f, 0.5f}, {-UiStyle::GapSmall, 0.0f}, {kRankSize, kRankSize});
}

// A local static is made on first use, so the folder can be set however early the program does it.
// ClipFolder hands out a reference to this same string, so a later SetClipFolder shows through it.
std::string& ClipFolderSetting() {
    static std::string folder;
    return folder;
}

}  // namespace

void TrainingStudy::SetClipFolder(std::string folder) {
    ClipFolderSetting() = std::move(folder);
}

const std::string& TrainingStudy::ClipFolder() {
    return ClipFolderSetting();
}

// In assembly order, with the four shelf boards as one step. The scene's chain has a module for
// each kit part instead, so the numbers here are not its step numbers.
std::vector<std::string> TrainingStudy::StepQuiz() {
    return {"1、安装底板",     "2、插入木销", "3、安装左侧板", "4、安装右侧板",
            "5、装入四块层板", "6、盖上顶板", "7、装上背板"};
}

std::vector<EssayItem> TrainingStudy::EssayQuestions() {
    return {{"安装左右侧板之前，为什么要先把木销插进底板？", ""},
            {"四块层板为什么要在盖上顶板之前装进去？", ""}};
}

// BuildStepSequencePanel calls this itself, so the row template exists before its panel does; the
// check keeps a second build from registering it again.
void TrainingStudy::RegisterTemplates() {
    const std::string name(StepSequencePanel::ButtonTemplate);
    if (!platform::Resources::Exists(name)) platform::Resources::Register(name, BuildStepButton);
}

// Without a camera only the blur is left out; the sound and the camera manager are still added.
void TrainingStudy::BuildManagers(GameObject* managers, platform::Camera* mainCamera) {
    auto* sounds = managers->AddComponent<SoundManager>();
    GameObject* narration = GameObject::Create("Narration", managers->transform());
    sounds->Audio = narration->AddComponent<platform::AudioSource>();
    platform::AudioClipLibrary library;
    std::string error;
    // No folder counts as a silent run and gets a warning, while a manifest that fails to load is
    // logged as an error with its reason. Neither stops the build.
    if (ClipFolder().empty()) {
        platform::Debug::LogWarning("TrainingStudy: no clip folder: the exercise is silent");
    } else if (!library.LoadManifest(ClipFolder() + "/clips.json", error)) {
        platform::Debug::LogError("TrainingStudy: the exercise is silent: " + error);
    }
    sounds->audioClipArray = library.clips();

    if (mainCamera) {
        auto* blur = mainCamera->gameObject()->AddComponent<platform::BlurEffect>();
        // Switched off at first, so the scene starts sharp.
        blur->SetEnabled(false);
    }
    managers->AddComponent<CameraManager>();
}

UIManager* TrainingStudy::BuildPanelManager(Transform* ui, platform::Camera* mainCamera) {
    auto* manager = ui->gameObject()->AddComponent<UIManager>();
    manager->UIRoot = ui;
    platform::Text* hint =
        B::Label(ui, "Hint", "", UiStyle::BodySize, UiStyle::Text, TextAnchor::MiddleCenter);
    // The offset counts upwards from the bottom edge of the canvas, and the width leaves one
    // margin at each side.
    B::Place(hint->gameObject(), {0.5f, 0.0f}, {0.0f, 1160.0f - UiStyle::TopBarHeight},
             {UiStyle::CanvasWidth - 2.0f * UiStyle::Margin, 56.0f});
    hint->gameObject()->AddComponent<AlphaLerp>();
    manager->Hint = hint;

    // The caption hangs from the camera, so without one the manager is returned with its Hint
    // alone.
    if (!mainCamera) return manager;
    // The narration's caption: a card near the bottom, over the scene and under the quizzes.
    GameObject* caption = GameObject::Create("CameraHint", mainCamera->transform());
    // Under the training canvas, whose quizzes then cover it; its own parts leave the bottom free.
    caption->AddComponent<platform::Canvas>()->sortingOrder = -1;
    B::RectOf(caption)->Stretch();
    platform::Image* card = B::Card(caption->transform(), "Card");
    B::PlaceBottom(card->gameObject(), 160.0f, 120.0f, UiStyle::Margin);
    card->raycastTarget = false;  // a caption: touches go to what lies under it
    platform::Text* text = B::Label(caption->transform(), "Text", "", UiStyle::BodySize, UiStyle::Text,
                                    TextAnchor::MiddleCenter);
    // The same band as the card, 160 up and 120 high, but inset by a further CardPadding at each
    // side. The text is the card's sibling and is made after it, so that it lies on top.
    B::PlaceBottom(text->gameObject(), 160.0f, 120.0f, UiStyle::Margin + UiStyle::CardPadding);
    caption->AddComponent<AlphaLerp>();
    return manager;
}

StepSequencePanel* TrainingStudy::BuildStepSequencePanel(Transform* ui) {
    RegisterTemplates();
    Transform* card = nullptr;
    auto* panel = QuizPanel<StepSequencePanel>(ui, PanelType::StepSequencePanel, StepQuizTitle, card);
    panel->isRandom = true;
    GameObject* born = B::Element(card, "TextBorn");
    // The height starts at zero and fitContent lets the layout grow it with its rows. Seven rows
    // of 80 take 560 plus six small gaps, so a longer list has to be checked against the 960 high
    // card and its buttons.
    B::PlaceTop(born, UiStyle::CardPadding + 48.0f + UiStyle::Gap, 0.0f, UiStyle::CardPadding);
    auto* layout = born->AddComponent<platform::LayoutGroup>();
    layout->spacing = {0.0f, UiStyle::GapSmall};
    layout->controlChildWidth = true;
    layout->fitContent = true;
    panel->TextBorn = born->transform();
    panel->ReChooseBt = B::SecondaryButton(card, "ReChooseBt", "重新选择");
    panel->ConfirmBt = B::PrimaryButton(card, "ConfirmBt", "确定");
    ButtonRow(panel->ReChooseBt, panel->ConfirmBt);
    return panel;
}

EssayPanel* TrainingStudy::BuildEssayPanel(Transform* ui) {
    Transform* card = nullptr;
    auto* panel = QuizPanel<EssayPanel>(ui, PanelType::EssayPanel, EssayTitle, card);
    platform::Text* question =
        B::Label(card, "Qustion", "", UiStyle::BodySize, UiStyle::Text, TextAnchor::UpperLeft);
    B::PlaceTop(question->gameObject(), UiStyle::CardPadding + 48.0f + UiStyle::Gap, 160.0f,
                UiStyle::CardPadding);
    panel->Qustion = question;
    panel->Answer = B::Input(card, "Answer", "在这里写下你的回答");
    // Fixed numbers: the field runs from 280 to 700 down the 960 high card, leaving 260 below it
    // for the buttons. The question's place depends on the style constants, so larger ones bring
    // it closer to this field.
    B::PlaceTop(panel->Answer->gameObject(), 280.0f, 420.0f, UiStyle::CardPadding);
    // A written answer: several lines, from the top.
    if (platform::Text* typed = panel->Answer->textComponent) {
        typed->alignment = TextAnchor::UpperLeft;
        typed->wrap = true;
        // Only the height is set, which keeps the width the input was built with; the negative
        // value leaves one padding above and one below.
        B::RectOf(typed->gameObject())->sizeDelta.y = -2 * UiStyle::InputPadding;
    }
    // The cast checks that the placeholder really is a Text; another kind, or none, is left as it
    // is.
    if (auto* hint = dynamic_cast<platform::Text*>(panel->Answer->placeholder.Get())) {
        hint->alignment = TextAnchor::UpperLeft;
        B::RectOf(hint->gameObject())->sizeDelta = {-2 * UiStyle::InputPadding, -2 * UiStyle::InputPadding};
    }
    panel->LastBt = B::SecondaryButton(card, "LastBt", "上一题");
    panel->NextBt = B::PrimaryButton(card, "NextBt", std::string(EssayPanel::NextText));
    ButtonRow(panel->LastBt, panel->NextBt);
    return panel;
}

void TrainingStudy::Build() {
    GameObject* canvas = GameObject::Find("TrainingCanvas");
    GameObject* eye = GameObject::Find("Main Camera");
    GameObject* managers = GameObject::Find("TrainingManagers");
    // Checked together before anything is added, so a failure leaves the scene just as it was
    // found.
    if (!canvas || !eye || !managers) {
        platform::Debug::LogError("TrainingStudy: the training scene has no canvas, main camera or managers");
        return;
    }
    Transform* ui = canvas->transform();
    // Null if the object carries no Camera; BuildManagers and BuildPanelManager both allow for
    // that.
    platform::Camera* camera = eye->GetComponent<platform::Camera>();
    BuildManagers(managers, camera);
    BuildPanelManager(ui, camera);

    // The same arguments as in TrainingScene's BuildPiece, so that the page is given the parts
    // that lie on the floor; change both together.
    const FlatPackKit kit =
        FlatPackKit::Bookcase("五层书架", TrainingScene::PieceSize, std::string(TrainingScene::PieceColour),
                              TrainingScene::Shelves);
    CognizePanel* page = EquipmentPage::Build(ui, kit, camera);
    // Made after the page and before the quizzes, so the button lies over the page while a quiz's
    // scrim covers it.
    BuildMuteButton(ui);
    auto* flow = managers->AddComponent<ExerciseFlow>();
    flow->EquipmentPage = page->gameObject();
    flow->ReturnBt = page->ReturnBt;
    flow->StepQuiz = BuildStepSequencePanel(ui);
    flow->Essay = BuildEssayPanel(ui);
}

DesSoundControl* TrainingStudy::BuildMuteButton(Transform* ui) {
    platform::Button* button = B::SecondaryButton(ui, "SoundBt", "");
    constexpr float height = 72.0f;
    // Half of what the bar has beyond the button's 72 is left above it, which centres it in the
    // title bar.
    B::Place(button->gameObject(), {1.0f, 1.0f}, {-UiStyle::Margin, -(UiStyle::TopBarHeight - height) / 2},
             {120.0f, height});
    // Looked up before the mark below puts a second Text under the same button, so only the
    // button's own label can be found.
    if (auto* label = button->GetComponentInChildren<platform::Text>()) {
        label->SetText("讲解");
        label->fontSize = UiStyle::CaptionSize;
    }
    // The muted mark over the button, shown while the narration is off.
    platform::Image* mark = B::Fill(button->transform(), "Close", UiStyle::Danger, UiStyle::ButtonHeight / 2);
    B::Fill(mark->gameObject());
    B::Fill(B::Label(mark->transform(), "Text", "静音", UiStyle::CaptionSize, UiStyle::OnAccent,
                     TextAnchor::MiddleCenter)
                ->gameObject());
    // Starts hidden, to match narration that is on.
    mark->gameObject()->SetActive(false);
    auto* control = button->gameObject()->AddComponent<DesSoundControl>();
    control->SoundBt = button;
    return control;
}

}  // namespace furnish
