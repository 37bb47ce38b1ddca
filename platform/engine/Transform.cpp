/*
 * Converts between local and world space and walks the object hierarchy. Only local values are
 * stored; world reads recurse up parent_, and world writes are turned back into local values
 * through the parent's inverse, so moving a parent needs no update of its children. Changes of
 * parent or sibling order go through the Engine.
 */
#include "platform/engine/Transform.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace platform {

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) {
    // localPosition_ is in the parent's space, so the world point is mapped back through the whole
    // parent chain first.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
}

Quaternion Transform::rotation() const {
    return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::SetRotation(Quaternion q) {
    q = q.normalized();
    // Solves parent * local = q for local. Normalizing keeps rounding errors from building up over
    // repeated writes.
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q;
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    // Multiplies per axis and ignores rotations, which is why the result is only exact under the
    // condition given in the header.
    for (const Transform* p = parent_; p; p = p->parent_)
        s = Vector3::Scale(s, p->localScale_);
    return s;
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    // Scale, then rotate, then translate, and on to the parent. Unrotated with scale 2 and
    // position x = 1, a point at x = 3 lands at 2 * 3 + 1 = 7.
    Vector3 local = localPosition_ + localRotation_ * Vector3::Scale(localScale_, p);
    return parent_ ? parent_->TransformPoint(local) : local;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    // Undoes TransformPoint in reverse order: ancestors first, then translation, rotation and
    // scale. In the same example, 7 gives (7 - 1) / 2 = 3.
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    Vector3 v = Quaternion::Inverse(localRotation_) * (inParent - localPosition_);
    // A flattened axis has no inverse, so a scale of about zero yields 0 instead of infinity or
    // NaN.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
    return {div(v.x, localScale_.x), div(v.y, localScale_.y), div(v.z, localScale_.z)};
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 dir = target - position();
    // A target at this very position gives no direction, so the rotation is left as it is.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::Rotate(Vector3 eulerDegrees, bool worldSpace) {
    Quaternion q = Quaternion::Euler(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own
    // axes.
    if (worldSpace)
        SetRotation(q * rotation());
    else
        localRotation_ = (localRotation_ * q).normalized();
}

void Transform::Translate(Vector3 delta, bool worldSpace) {
    SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return const_cast<Transform*>(t);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    Engine::Get().SetParent(this, parent, worldPositionStays);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)]->transform();
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : gameObject()->scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == gameObject()) return static_cast<int>(i);
    }
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    Engine::Get().SetSiblingIndex(this, index);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // Takes one name per pass: "a/b" gives part "a" and leaves "b". Empty names are skipped,
        // so "/a//b" finds the same as "a/b".
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        // Follows the first child with a matching name and never backtracks to a later sibling of
        // the same name.
        for (const auto& child : t->children_) {
            if (child->name == part) {
                next = child->transform();
                break;
            }
        }
        if (!next) return nullptr;
        t = next;
    }
    // An empty path, or one made of slashes alone, never leaves this transform and counts as not
    // found.
    return t == this ? nullptr : const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // Starts at this transform itself, so a transform is a child of itself.
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == ancestor) return true;
    }
    return false;
}

void Transform::DetachChildren() {
    // Gathers the children first, because SetParent takes them out of children_ and would upset a
    // loop over it.
    std::vector<Transform*> kids;
    for (const auto& child : children_)
        kids.push_back(child->transform());
    for (Transform* k : kids)
        k->SetParent(nullptr, true);
}

std::unique_ptr<Component> Transform::Clone() const {
    return nullptr;
}

}  // namespace platform
