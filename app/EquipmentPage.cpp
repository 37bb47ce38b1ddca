#include "app/EquipmentPage.h"

#include <memory>
#include <string>

#include "app/FlatPackKit.h"
#include "app/UiBuilder.h"
#include "app/UiStyle.h"
#include "platform/engine/LayerMask.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/widgets/LayoutGroup.h"
#include "training/CognizeObj.h"
#include "training/CognizePanel.h"
#include "ui/ButtonEvent.h"

namespace furnish {

using platform::GameObject;
using platform::TextAnchor;
using platform::Transform;
using platform::Vector3;
using B = UiBuilder;

namespace {

// Far enough from the workshop that nothing of it shows behind the piece.
constexpr Vector3 kModelPlace{60.0f, 0.0f, 0.0f};
constexpr float kListWidth = 220.0f;
constexpr float kListTop = UiStyle::TopBarHeight + 218.0f;  // under the band and ScrollUp
constexpr float kListHeight = 340.0f;
constexpr float kControlsTop = 850.0f;  // the arrows' row and the right column's last buttons
constexpr float kChipHeight = 64.0f;
constexpr float kRoundSize = 96.0f;

void SetLayer(GameObject* go, int layer) {
    go->layer = layer;
    for (int i = 0; i < go->transform()->childCount(); ++i)
        SetLayer(go->transform()->GetChild(i)->gameObject(), layer);
}

// The piece as its parts under a root whose pivot is the piece's middle, and its camera.
CognizeObj* BuildModel(const FlatPackKit& kit) {
    GameObject* holder = GameObject::Create("EquipmentModel");
    holder->transform()->SetPosition(kModelPlace);
    auto* model = holder->AddComponent<CognizeObj>();
    GameObject* root = GameObject::Create("Piece", holder->transform());
    model->EquOBj = root;
    const float middle = kit.size[1] / 2;
    for (const KitPart& part : kit.parts) {
        GameObject* go = GameObject::Create(part.name, root->transform());
        go->transform()->SetLocalPosition({part.at[0], part.at[1] - middle, part.at[2]});
        auto* renderer = go->AddComponent<platform::MeshRenderer>();
        renderer->sharedMesh = std::make_shared<const platform::MeshData>(part.mesh);
        renderer->SetSharedMaterial(
            std::make_shared<platform::Material>(platform::Material::FromMeshData(part.mesh)));
        auto* box = go->AddComponent<platform::BoxCollider>();
        box->FitTo(part.mesh);
        box->isTrigger = true;
        box->SetEnabled(false);
        model->Equs.emplace_back(go);
    }
    // Seen from the front and 10 degrees above, the piece at scale 2 in the middle of the page's
    // free area (left of the part list, between the heading band and the arrows).
    GameObject* eye = GameObject::Create("ObjCamera", holder->transform());
    eye->transform()->SetLocalPosition({-0.87f, 0.71f, 7.6f});
    eye->transform()->LookAt(kModelPlace + Vector3{-0.87f, -0.65f, 0.0f});
    auto* camera = eye->AddComponent<platform::Camera>();
    camera->depth = 10.0f;
    camera->backgroundColor = UiStyle::Background;
    camera->cullingMask = platform::LayerMask::Of(EquipmentPage::Layer);
    model->ObjCamera = camera;
    SetLayer(holder, EquipmentPage::Layer);
    return model;
}

platform::Button* RoundButton(Transform* parent, const char* name, const char* caption, float x) {
    platform::Button* button = B::SecondaryButton(parent, name, caption);
    B::Place(button->gameObject(), {0.0f, 1.0f}, {x, -kControlsTop}, {kRoundSize, kRoundSize});
    if (auto* label = button->GetComponentInChildren<platform::Text>())
        label->fontSize = UiStyle::CaptionSize;
    button->gameObject()->AddComponent<ButtonEvent>();
    return button;
}

}  // namespace

CognizePanel* EquipmentPage::Build(Transform* ui, const FlatPackKit& kit, platform::Camera* mainCamera) {
    if (mainCamera) mainCamera->cullingMask &= ~platform::LayerMask::Of(Layer);
    CognizeObj* model = BuildModel(kit);

    GameObject* page = B::Element(ui, "CognizePanel");
    B::Fill(page);
    // The page takes every touch that misses its buttons, so the workshop behind stays still.
    platform::Image* catcher = B::Fill(page->transform(), "TouchCatcher", platform::Color::clear());
    catcher->raycastTarget = true;
    // A band under the title bar for the page's heading, over what the workshop shows there.
    platform::Image* band = B::Fill(page->transform(), "Band", UiStyle::Background);
    B::PlaceTop(band->gameObject(), UiStyle::TopBarHeight, 130.0f);
    platform::Text* title = B::Label(page->transform(), "Title", Title, UiStyle::TitleSize, UiStyle::Text);
    B::PlaceTop(title->gameObject(), UiStyle::TopBarHeight + UiStyle::Gap, 56.0f, UiStyle::Margin);
    platform::Text* caption =
        B::Label(page->transform(), "Caption", Caption, UiStyle::CaptionSize, UiStyle::Text2);
    B::PlaceTop(caption->gameObject(), UiStyle::TopBarHeight + UiStyle::Gap + 60.0f, 40.0f, UiStyle::Margin);

    auto* panel = page->AddComponent<CognizePanel>();
    panel->Model = model;

    // The part list on the right, with its step buttons above and below.
    platform::RectTransform* content = nullptr;
    platform::ScrollRect* scroll = B::ScrollView(page->transform(), "EquScroll", content);
    B::Place(scroll->gameObject(), {1.0f, 1.0f}, {-UiStyle::Margin, -kListTop}, {kListWidth, kListHeight});
    auto* layout = content->gameObject()->AddComponent<platform::LayoutGroup>();
    layout->spacing = {0.0f, UiStyle::GapSmall};
    layout->controlChildWidth = true;
    layout->fitContent = true;
    for (const KitPart& part : kit.parts) {
        platform::Button* chip = B::SecondaryButton(content->transform(), "EquBt_" + part.name, part.name);
        B::RectOf(chip->gameObject())->sizeDelta = {0.0f, kChipHeight};
        panel->EquBt.emplace_back(chip);
    }
    panel->EquScroll = scroll->gameObject();
    panel->ScrollUp = B::SecondaryButton(page->transform(), "ScrollUp", "上移");
    B::Place(panel->ScrollUp->gameObject(), {1.0f, 1.0f},
             {-UiStyle::Margin, -(kListTop - kChipHeight - 8.0f)}, {kListWidth, kChipHeight});
    panel->ScrollDown = B::SecondaryButton(page->transform(), "ScrollDown", "下移");
    B::Place(panel->ScrollDown->gameObject(), {1.0f, 1.0f},
             {-UiStyle::Margin, -(kListTop + kListHeight + 8.0f)}, {kListWidth, kChipHeight});

    const float step = kRoundSize + UiStyle::GapSmall;
    panel->Up = RoundButton(page->transform(), "Up", "放大", UiStyle::Margin);
    panel->Down = RoundButton(page->transform(), "Down", "缩小", UiStyle::Margin + step);
    panel->Left = RoundButton(page->transform(), "Left", "左转", UiStyle::Margin + 2 * step);
    panel->Right = RoundButton(page->transform(), "Right", "右转", UiStyle::Margin + 3 * step);

    panel->RecoverBt = B::SecondaryButton(page->transform(), "RecoverBt", "整体");
    B::Place(panel->RecoverBt->gameObject(), {1.0f, 1.0f}, {-UiStyle::Margin, -(kControlsTop - 96.0f)},
             {kListWidth, UiStyle::ButtonHeight});
    panel->HideBt = B::SecondaryButton(page->transform(), "HideBt", AloneText);
    B::Place(panel->HideBt->gameObject(), {1.0f, 1.0f}, {-UiStyle::Margin, -kControlsTop},
             {kListWidth, UiStyle::ButtonHeight});
    // The switch says what it will do next. This listener is added before the page wires its
    // own at its start, so it runs first and sees the mode before the flip.
    platform::Ref<CognizePanel> self = panel;
    platform::Ref<platform::Button> hide = panel->HideBt;
    panel->HideBt->onClick.AddListener([self, hide] {
        if (!self || !hide) return;
        if (auto* label = hide->GetComponentInChildren<platform::Text>())
            label->SetText(self->isHide ? AloneText : AmongText);
    });

    panel->ReturnBt = B::PrimaryButton(page->transform(), "ReturnBt", StartText);
    B::PlaceBottom(panel->ReturnBt->gameObject(), UiStyle::Margin, UiStyle::ButtonHeight, UiStyle::Margin);

    // A page without a model would show its description picture instead.
    platform::Image* picture = B::Card(page->transform(), "DesPirture");
    B::PlaceTop(picture->gameObject(), kListTop, kListHeight, UiStyle::Margin);
    picture->gameObject()->SetActive(false);
    panel->DesPirture = picture->gameObject();
    panel->Video = B::Element(page->transform(), "Video");
    return panel;
}

}  // namespace furnish
