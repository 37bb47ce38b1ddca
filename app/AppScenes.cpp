/*
 * Registers the app's scenes with the scene manager and builds the first one, which holds the
 * whole interface. Register only hands over builder functions; the objects come into being when a
 * scene's builder runs. BuildFirstScene creates the services, then the canvas with its UIManager,
 * then the panels as children of that root, and last the wiring that needs finished panels. The
 * other scenes add only their own content, as the interface root outlives scene changes.
 */
#include "app/AppScenes.h"

#include <string>

#include "account/LoginPanel.h"
#include "account/OtherPanel.h"
#include "app/ArScreens.h"
#include "app/ImageCloudScene.h"
#include "app/PlanScreens.h"
#include "app/ServiceManagerObject.h"
#include "app/ShareScreens.h"
#include "app/SignInScreens.h"
#include "app/SlamScene.h"
#include "app/TrainingScene.h"
#include "app/UiBuilder.h"
#include "app/UiStyle.h"
#include "ar/GamePanel.h"
#include "ar/ScanPanel.h"
#include "plans/MainWindow.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/Slider.h"
#include "ui/AlphaLerp.h"
#include "ui/LoadingPanel.h"
#include "ui/MobileManager.h"
#include "ui/UIManager.h"

namespace furnish {

using platform::GameObject;
using platform::TextAnchor;
using platform::Transform;
using B = UiBuilder;

// Has to run before a scene is loaded by name or index, since the scene manager learns of these
// scenes here.
void AppScenes::Register() {
    platform::SceneManager::Register(std::string(FirstSceneName), FirstSceneIndex,
                                     &AppScenes::BuildFirstScene);
    platform::SceneManager::Register(std::string(SlamSceneName), SlamSceneIndex, &AppScenes::BuildSlamScene);
    platform::SceneManager::Register(std::string(ImageCloudSceneName), ImageCloudSceneIndex,
                                     &ImageCloudScene::Build);
    platform::SceneManager::Register(std::string(TrainingSceneName), TrainingSceneIndex,
                                     &AppScenes::BuildTrainingScene);
    platform::SceneManager::Register(std::string(ShareScreens::ConsoleSceneName),
                                     ShareScreens::ConsoleSceneIndex, &ShareScreens::BuildSharingConsole);
}

namespace {

// A panel whose own behaviour comes with a later feature: it is there, of its kind, with the
// base panel's showing and hiding.
template <class T = BasePanel>
T* PlainPanel(Transform* uiRoot, PanelType type) {
    // The element's name and the panel's PanelType both come from the one argument, so they cannot
    // disagree. T needs to be a component with a PanelType field.
    GameObject* go = B::Element(uiRoot, std::string(PanelTypeName(type)));
    T* panel = go->AddComponent<T>();
    panel->PanelType = type;
    return panel;
}

LoadingPanel* BuildLoadingPanel(Transform* uiRoot) {
    auto* panel = PlainPanel<LoadingPanel>(uiRoot, PanelType::LoadingPanel);
    Transform* t = panel->transform();
    platform::Image* scrim = B::Fill(t, "Scrim", UiStyle::Scrim);
    // The scrim takes the touches that miss the card, so the controls beneath do not react while
    // loading.
    scrim->raycastTarget = true;
    platform::Image* card = B::Card(t, "Card");
    B::Place(card->gameObject(), {0.5f, 0.5f}, {0.0f, 0.0f}, {UiStyle::DialogWidth, 200.0f});
    platform::Text* hint = B::Label(card->transform(), "HintText", "", UiStyle::BodySize, UiStyle::Text);
    B::PlaceTop(hint->gameObject(), UiStyle::CardPadding, 48.0f, UiStyle::CardPadding);

    platform::Image* track = B::Fill(card->transform(), "UiLoadSlider", UiStyle::Line, 4.0f);
    // The bar covers 56 to 64 units above the bottom of the 200-unit card, so its top is 136 below
    // the card's top. The 48-unit hint line stays clear of it while CardPadding is below 88.
    B::PlaceBottom(track->gameObject(), 56.0f, 8.0f, UiStyle::CardPadding);
    GameObject* area = B::Element(track->transform(), "Fill Area");
    platform::Image* fill = B::Fill(area->transform(), "Fill", UiStyle::Accent, 4.0f);
    // The slider sits on the track and drives the fill through fillRect. It is not interactable,
    // because it only displays progress and a drag must not change it.
    auto* slider = track->gameObject()->AddComponent<platform::Slider>();
    slider->fillRect = B::RectOf(fill->gameObject());
    slider->interactable = false;
    panel->UiLoadSlider = slider;
    panel->HintText = hint;
    return panel;
}

}  // namespace

void AppScenes::BuildFirstScene() {
    CreateServiceManagerObject();

    // The interface root: one canvas with the panel manager, surviving every scene load.
    GameObject* root = GameObject::Create("UIManager");
    root->AddComponent<platform::Canvas>();
    B::RectOf(root)->Stretch();
    root->AddComponent<platform::EventSystem>();
    auto* manager = root->AddComponent<UIManager>();
    // Set before the panels are built, so the manager already knows the root they are added to.
    manager->UIRoot = root->transform();
    Transform* ui = root->transform();

    SignInScreens::BuildLoginPanel(ui);
    ArScreens::BuildScanPanel(ui);
    // Kept because the help button wired below lives in this panel's toolbar; the other panels'
    // results are not needed, apart from OtherPanel, which that button opens.
    GamePanel* game = ArScreens::BuildGamePanel(ui);
    PlanScreens::BuildPersonalPanel(ui);
    PlanScreens::BuildProjectPlanPanel(ui);
    ArScreens::BuildImageCloudPanel(ui);
    BuildLoadingPanel(ui);
    OtherPanel* other = SignInScreens::BuildOtherPanel(ui);
    // The toolbar's help button opens the guide of the other pages.
    if (auto* toolbar = dynamic_cast<MainWindow*>(game->MainWindow.Get()); toolbar && toolbar->HelpBt) {
        platform::Ref<OtherPanel> pages(other);
        toolbar->HelpBt->onClick.AddListener([pages] {
            if (!pages) return;
            // The panel is shown first and the guide chosen second, so the guide is the page left
            // on screen whatever Show does with the pages.
            pages->Show();
            pages->ShowGuideWindow();
        });
    }

    B::Element(ui, "MobileManager")->AddComponent<MobileManager>();

    // The panel manager's timed hints: a toast-like pill over everything.
    platform::Text* hint =
        B::Label(ui, "Hint", "", UiStyle::CaptionSize, UiStyle::Text, TextAnchor::MiddleCenter);
    // The width is the canvas less two margins, so the centred pill keeps one margin free on
    // either side. It is the last child added to the root and should stay so, to lie over the
    // panels.
    B::Place(hint->gameObject(), {0.5f, 0.0f}, {0.0f, 240.0f},
             {UiStyle::CanvasWidth - 2.0f * UiStyle::Margin, 56.0f});
    hint->gameObject()->AddComponent<AlphaLerp>();
    // Handed over once the AlphaLerp is attached, so the manager gets a label that can already
    // fade.
    manager->Hint = hint;
}

// Wraps the scene's own builder because sharing adds a second step, which runs once the scene's
// objects exist.
void AppScenes::BuildSlamScene() {
    SlamScene::Build();
    ShareScreens::AddShareManager(nullptr);
}

void AppScenes::BuildTrainingScene() {
    TrainingScene::Build();
}

}  // namespace furnish
