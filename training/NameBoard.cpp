/*
 * Raises a name board above its Target and keeps it readable. Appear starts the tweens that grow
 * and lift it, while LateUpdate turns it to the camera, stretches the leader line and moves the
 * name label to the matching place on the screen. The label has its own object, so the enable,
 * disable and destroy handlers pass each change on to it.
 */
#include "training/NameBoard.h"

#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"

namespace furnish {

using platform::Vector3;

void NameBoard::Start() {
    if (NameText && Target) NameText->SetText(Target->name);
    Appear();
}

void NameBoard::Appear() {
    if (!Target) return;
    // Old tweens are stopped first, or two of them could pull the same transform at once.
    if (t) t->Kill();
    if (t2) t2->Kill();
    t = platform::DOScale(transform(), 1.0f, TweenSeconds);
    // The end point is worked out once, here: a Target at height 1 sends the board to 1.6.
    t2 = platform::DOMove(transform(), Target->transform()->position() + Vector3{0, Rise, 0}, TweenSeconds);
}

void NameBoard::OnEnable() {
    if (NameText) NameText->gameObject()->SetActive(true);
    // The first activation is Start's.
    if (t || t2) Appear();
}

void NameBoard::OnDisable() {
    if (NameText) NameText->gameObject()->SetActive(false);
    if (!Target) return;
    if (t) t->Kill();
    if (t2) t2->Kill();
    // The board is inactive now, so its tweens would not be seen; it shrinks back onto the part
    // for the next time it shows.
    transform()->SetLocalScale(Vector3::zero());
    // Starting from the part at zero scale lets the next Appear grow and rise again.
    transform()->SetPosition(Target->transform()->position());
}

void NameBoard::OnDestroy() {
    if (NameText) platform::Object::Destroy(NameText->gameObject());
}

void NameBoard::LateUpdate() {
    if (!Target) {
        // Destroying the board also removes its label, through OnDestroy.
        platform::Object::Destroy(gameObject());
        return;
    }
    platform::Transform* self = transform();
    if (platform::Camera* camera = platform::Camera::main()) {
        Vector3 eye = camera->transform()->position();
        // Taking the board's own height keeps it upright, turning only about the vertical axis.
        eye.y = self->position().y;
        // A camera straight above or below leaves no direction to look in, so the last rotation is
        // kept.
        if ((eye - self->position()).sqrMagnitude() > 1e-8f) self->LookAt(eye);
    }
    // With the board fully risen the line runs from 0.5 to 0.1 above the part, a length of 0.4.
    SetLine(self->position() - Vector3{0, 0.1f, 0}, Target->transform()->position() + Vector3{0, YOffest, 0});
    PlaceText();
}

void NameBoard::SetLine(Vector3 from, Vector3 to) {
    lineStart_ = from;
    lineEnd_ = to;
    if (!lineRenderer) return;
    const Vector3 d = to - from;
    const float length = d.magnitude();
    lineRenderer->SetPosition((from + to) * 0.5f);
    if (length > 1e-6f) lineRenderer->SetRotation(platform::Quaternion::LookRotation(d / length));
    const Vector3 parentScale =
        lineRenderer->parent() ? lineRenderer->parent()->lossyScale() : Vector3::one();
    // Dividing by the parent's scale keeps the line's world size: at parent scale 0.5 the local
    // width is 0.012, which shows as 0.006. Near zero, as when the board starts to grow, 1 stands
    // in to avoid dividing by zero.
    auto safe = [](float s) { return s > 1e-6f ? s : 1.0f; };
    lineRenderer->SetLocalScale(
        {0.006f / safe(parentScale.x), 0.006f / safe(parentScale.y), length / safe(parentScale.z)});
}

void NameBoard::PlaceText() {
    if (!NameText) return;
    platform::Camera* camera = platform::Camera::main();
    auto* canvas = NameText->GetComponentInParent<platform::Canvas>();
    auto* rect = NameText->GetComponent<platform::RectTransform>();
    if (!camera || !canvas || !rect) return;
    const Vector3 screen = camera->WorldToScreenPoint(transform()->position());
    const platform::Vector2 at = canvas->ScreenToCanvas({screen.x, screen.y});
    rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
    rect->anchoredPosition = at;
}

}  // namespace furnish
