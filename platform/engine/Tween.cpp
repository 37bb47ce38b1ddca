/*
 * Runs tweens from creation to completion. The DO functions wrap a getter and setter in a target
 * and add it to the engine's TweenRunner, whose Tick calls Step on each tween once per frame. Step
 * waits out the delay, lets the target read its start value, applies eased progress and finally
 * calls Finish. Tweens that have ended are dropped at the end of Tick, so until then they stay in
 * the list as inactive.
 */
#include "platform/engine/Tween.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TweenRunner.h"

namespace platform {

Tween::Tween(std::unique_ptr<TweenTarget> target, float duration)
    : target_(std::move(target)), duration_(duration < 0 ? 0 : duration) {}

void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    if (complete && target_->IsAlive()) {
        // The target may not have started yet, for example during the delay, and Begin must come
        // before Apply because it reads the start value.
        if (!begun_) {
            target_->Begin();
            begun_ = true;
        }
        target_->Apply(1.0f);
        Finish();
        return;
    }
    killed_ = true;
}

void Tween::Finish() {
    // Set before the notice runs, so a Kill from inside it finds the tween inactive and does
    // nothing.
    completed_ = true;
    if (onComplete_) {
        // Moved to a local so the function stays alive while it runs, even if it sets a new notice
        // on this tween.
        auto fn = std::move(onComplete_);
        onComplete_ = nullptr;
        fn();
    }
}

bool Tween::Step(double dt, int64_t frame) {
    if (!IsActive()) return false;
    if (!target_->IsAlive()) {
        killed_ = true;
        return false;
    }
    // Skips the frame of creation, so the dt of a frame already under way isn't counted.
    if (frame <= createdFrame_) return true;
    elapsed_ += dt;
    // The small tolerance keeps rounding in the summed dt from costing an extra frame. With delay
    // 0.5 and dt 0.25, the tween begins on its second counted step.
    if (elapsed_ + 1e-9 < delay_) return true;
    if (!begun_) {
        // The start value is read here, after the delay, so changes made to the object in the
        // meantime are respected.
        target_->Begin();
        begun_ = true;
    }
    double run = elapsed_ - delay_;
    // Ends on exactly 1 rather than on an eased value, so the end is hit precisely. Checking for a
    // zero duration first also keeps the division below from dividing by zero.
    if (duration_ <= 0.0f || run + 1e-6 >= duration_) {
        target_->Apply(1.0f);
        Finish();
        return false;
    }
    target_->Apply(Evaluate(ease_, static_cast<float>(run / duration_)));
    return true;
}

TweenHandle TweenRunner::Add(std::unique_ptr<TweenTarget> target, float duration, const Object* anchor,
                             int64_t frame) {
    auto tween = std::make_shared<Tween>(std::move(target), duration);
    tween->createdFrame_ = frame;
    // The anchor serves only KillFor; whether the tween lives on is decided by its target's
    // IsAlive.
    tweens_.push_back({tween, Ref<Object>(const_cast<Object*>(anchor))});
    return tween;
}

void TweenRunner::Tick(double dt, int64_t frame) {
    // Completion notices may start new tweens; those wait for the next frame.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // Copies the handle, because a notice that adds a tween can reallocate tweens_ and would
        // leave a reference dangling.
        TweenHandle t = tweens_[i].tween;
        t->Step(dt, frame);
    }
    std::erase_if(tweens_, [](const Entry& e) { return !e.tween->IsActive(); });
}

int TweenRunner::KillFor(const Object* anchor, bool complete) {
    int n = 0;
    // Works on a copy, since completing a tween runs its notice, which may add to tweens_. Killed
    // entries stay in the real list until the next Tick removes them.
    auto copy = tweens_;
    for (auto& e : copy) {
        if (e.anchor.Get() == anchor && e.tween->IsActive()) {
            e.tween->Kill(complete);
            ++n;
        }
    }
    return n;
}

void TweenRunner::KillAll() {
    // Marks each tween before dropping it, so handles held elsewhere report inactive. No end
    // values are applied and no notices given.
    for (auto& e : tweens_)
        e.tween->killed_ = true;
    tweens_.clear();
}

size_t TweenRunner::activeCount() const {
    size_t n = 0;
    for (const auto& e : tweens_)
        n += e.tween->IsActive() ? 1 : 0;
    return n;
}

TweenHandle StartTween(std::unique_ptr<TweenTarget> target, float duration, const Object* anchor) {
    Engine& e = Engine::Get();
    return e.tweens().Add(std::move(target), duration, anchor, e.time().frameCount);
}

namespace {

TweenHandle TransformTween(Transform* t, std::unique_ptr<TweenTarget> target, float duration) {
    Engine& e = Engine::Get();
    return e.tweens().Add(std::move(target), duration, t, e.time().frameCount);
}

// Ties the target's life to the transform, so once it is gone Step kills the tween before the
// getter or setter is called again.
template <class V>
std::unique_ptr<TweenTarget> Target(Transform* t, std::function<V()> get, std::function<void(V)> set, V end) {
    return std::make_unique<ValueTweenTarget<V>>(Ref<Object>(t), std::move(get), std::move(set), end);
}

}  // namespace

TweenHandle DOMove(Transform* t, Vector3 end, float duration) {
    // The lambdas capture a Ref instead of the raw pointer; they use it unchecked and rely on
    // IsAlive having been asked first.
    Ref<Transform> r(t);
    return TransformTween(t,
                          Target<Vector3>(
                              t, [r] { return r->position(); }, [r](Vector3 v) { r->SetPosition(v); }, end),
                          duration);
}

TweenHandle DOLocalMove(Transform* t, Vector3 end, float duration) {
    Ref<Transform> r(t);
    return TransformTween(
        t,
        Target<Vector3>(
            t, [r] { return r->localPosition(); }, [r](Vector3 v) { r->SetLocalPosition(v); }, end),
        duration);
}

TweenHandle DOScale(Transform* t, Vector3 end, float duration) {
    Ref<Transform> r(t);
    return TransformTween(
        t,
        Target<Vector3>(
            t, [r] { return r->localScale(); }, [r](Vector3 v) { r->SetLocalScale(v); }, end),
        duration);
}

TweenHandle DOScale(Transform* t, float end, float duration) {
    return DOScale(t, Vector3{end, end, end}, duration);
}

TweenHandle DORotateQuaternion(Transform* t, Quaternion end, float duration) {
    Ref<Transform> r(t);
    // Blends world rotation, so the setter converts back to local on each step; DOLocalRotate
    // blends the local value directly.
    return TransformTween(
        t,
        Target<Quaternion>(
            t, [r] { return r->rotation(); }, [r](Quaternion q) { r->SetRotation(q); }, end),
        duration);
}

TweenHandle DORotate(Transform* t, Vector3 endEuler, float duration) {
    return DORotateQuaternion(t, Quaternion::Euler(endEuler), duration);
}

TweenHandle DOLocalRotate(Transform* t, Vector3 endEuler, float duration) {
    Ref<Transform> r(t);
    return TransformTween(t,
                          Target<Quaternion>(
                              t, [r] { return r->localRotation(); },
                              [r](Quaternion q) { r->SetLocalRotation(q); }, Quaternion::Euler(endEuler)),
                          duration);
}

int DOKill(const Object* anchor, bool complete) {
    // Returns the number of tweens that were still active, not of all entries with this anchor.
    return Engine::Get().tweens().KillFor(anchor, complete);
}

}  // namespace platform
