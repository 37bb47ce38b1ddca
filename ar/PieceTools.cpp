/*
 * Shows the remove button and the size label for the pieces the placement controller reports. The
 * button follows the selected piece, which outlasts the touch, while the label follows the held
 * piece. Both are read afresh from SlamControl each frame, so nothing about a piece is stored
 * here. LateUpdate measures the held piece with PieceSize and hands the result to PlaceLabel.
 */
#include "ar/PieceTools.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ar/SlamControl.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/widgets/Canvas.h"

namespace furnish {

using platform::Vector3;

namespace {

// Called every frame, so SetActive runs only on a real change.
void SetShown(platform::GameObject* go, bool shown) {
    if (go && go->activeSelf() != shown) go->SetActive(shown);
}

}  // namespace

ARObject* PieceTools::Selected() {
    SlamControl* control = SlamControl::Instance();
    return control ? control->selectedArObject.Get() : nullptr;
}

void PieceTools::Start() {
    if (RemoveBt)
        RemoveBt->onClick.AddListener([] {
            // The selection is read at the press, not when the listener is added. A piece from
            // Selected also proves that the controller exists, so Instance needs no second test.
            if (ARObject* piece = Selected()) SlamControl::Instance()->RemoveArObject(piece);
        });
}

void PieceTools::Update() {
    if (platform::Button* remove = RemoveBt.Get()) SetShown(remove->gameObject(), Selected() != nullptr);
}

// After the controller's drag of this frame, so that the label stands where the piece is drawn.
void PieceTools::LateUpdate() {
    platform::RectTransform* label = SizeLabel.Get();
    if (!label) return;
    SlamControl* control = SlamControl::Instance();
    const ARObject* held = control ? control->currentArObject.Get() : nullptr;
    Vector3 size;
    const bool shown = held && PieceSize(held, size);
    SetShown(label->gameObject(), shown);
    if (shown) PlaceLabel(held, size);
}

// The mesh bounds are taken into the piece's own frame, so that a turn about the vertical
// leaves the numbers alone; the piece's scale (pinched, or growing in) is put back on.
bool PieceTools::PieceSize(const ARObject* piece, Vector3& size) {
    const platform::GameObject* shown = piece ? piece->ARShowObject.Get() : nullptr;
    if (!shown) return false;
    const platform::Transform* root = piece->transform();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The box starts inside out, so the first corner replaces both limits.
    Vector3 lo(inf, inf, inf), hi(-inf, -inf, -inf);
    bool any = false;
    for (const platform::MeshRenderer* renderer : shown->GetComponentsInChildren<platform::MeshRenderer>()) {
        platform::RenderBounds bounds;
        if (!renderer->GetLocalBounds(bounds)) continue;
        const platform::Transform* t = renderer->transform();
        // The three low bits of the index pick min or max per axis: corner 5 (binary 101) takes
        // max x, min y, max z. All eight are needed because a turned child's extremes can lie at
        // any corner.
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 local((corner & 1) ? bounds.max.x : bounds.min.x,
                                (corner & 2) ? bounds.max.y : bounds.min.y,
                                (corner & 4) ? bounds.max.z : bounds.min.z);
            const Vector3 p = root->InverseTransformPoint(t->TransformPoint(local));
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            any = true;
        }
    }
    if (!any) return false;
    // The root's inverse transform took its scale out: a width of 2 in its frame at scale 0.5 is 1
    // m. The absolute value keeps a mirrored piece's size positive.
    const Vector3 s = root->lossyScale();
    size = {(hi.x - lo.x) * std::fabs(s.x), (hi.y - lo.y) * std::fabs(s.y), (hi.z - lo.z) * std::fabs(s.z)};
    return true;
}

std::string PieceTools::SizeLine(Vector3 size) {
    const auto cm = [](float metres) {
        return std::to_string(static_cast<long>(std::lround(metres * 100.0f)));
    };
    // Depth comes before height here, unlike in the vector: (0.8, 0.75, 1.2) gives "80 × 120 × 75
    // cm".
    return cm(size.x) + " × " + cm(size.z) + " × " + cm(size.y) + " cm";
}

// Beside the top of the piece, kept inside the canvas; hidden while the piece is behind the camera.
void PieceTools::PlaceLabel(const ARObject* piece, Vector3 size) {
    platform::RectTransform* label = SizeLabel.Get();
    const platform::Camera* camera = platform::Camera::main();
    const platform::Canvas* canvas = GetComponentInParent<platform::Canvas>();
    if (!camera || !canvas) return;
    const Vector3 top = piece->transform()->position() + Vector3(0.0f, size.y, 0.0f);
    const Vector3 screen = camera->WorldToScreenPoint(top);
    if (screen.z <= 0.0f) {
        SetShown(label->gameObject(), false);
        return;
    }
    if (platform::Text* text = SizeText.Get()) {
        const std::string line = SizeLine(size);
        if (text->text() != line) text->SetText(line);
    }
    const platform::Vector2 at = canvas->ScreenToCanvas({screen.x, screen.y});
    const platform::Rect area = canvas->canvasRect();
    const platform::Vector2 extent = label->sizeDelta;
    // The label's x is its left edge and its y its middle. On a canvas 1000 wide, a label 200 wide
    // wanted at 928 stops at 800. The inner max keeps the upper limit from falling below the lower
    // one, which std::clamp requires, when the label is larger than the canvas.
    label->anchoredPosition = {
        std::clamp(at.x + LabelOffset, 0.0f, std::max(0.0f, area.width - extent.x)),
        std::clamp(at.y, extent.y * 0.5f, std::max(extent.y * 0.5f, area.height - extent.y * 0.5f))};
}

}  // namespace furnish
