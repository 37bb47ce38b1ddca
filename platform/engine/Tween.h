#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/Ease.h"
#include "platform/engine/TweenTarget.h"

namespace platform {

class Transform;

// A running value animation, driven by the frame loop after LateUpdate. It starts advancing in
// the frame after it was created, reaches its end value exactly after `duration` seconds of
// frame time, then calls its completion notice. Killed at once (no notice) when its target dies.
class Tween {
public:
    Tween(std::unique_ptr<TweenTarget> target, float duration);

    Tween& SetEase(Ease ease) {
        ease_ = ease;
        return *this;
    }
    Tween& SetDelay(float seconds) {
        delay_ = seconds < 0 ? 0 : seconds;
        return *this;
    }
    Tween& OnComplete(std::function<void()> fn) {
        onComplete_ = std::move(fn);
        return *this;
    }
    // Stops the tween; with `complete` it jumps to the end value and gives its notice.
    void Kill(bool complete = false);
    bool IsActive() const { return !killed_ && !completed_; }
    bool IsComplete() const { return completed_; }
    float duration() const { return duration_; }

private:
    friend class TweenRunner;
    // True while the tween keeps running.
    bool Step(double dt, int64_t frame);
    void Finish();

    std::unique_ptr<TweenTarget> target_;
    float duration_;
    float delay_ = 0.0f;
    Ease ease_ = Ease::OutQuad;  // the usual default of tween libraries
    std::function<void()> onComplete_;
    double elapsed_ = 0.0;
    int64_t createdFrame_ = 0;
    bool begun_ = false;
    bool killed_ = false;
    bool completed_ = false;
};

using TweenHandle = std::shared_ptr<Tween>;

// Starts a tween of any value through a getter and a setter, alive while `anchor` lives.
template <class V>
TweenHandle DOValue(Ref<Object> anchor, std::function<V()> get, std::function<void(V)> set, V end,
                    float duration);
// Starts a tween of a target of one's own; `anchor` is what DOKill finds it by.
TweenHandle StartTween(std::unique_ptr<TweenTarget> target, float duration, const Object* anchor = nullptr);

TweenHandle DOMove(Transform* t, Vector3 end, float duration);
TweenHandle DOLocalMove(Transform* t, Vector3 end, float duration);
TweenHandle DOScale(Transform* t, Vector3 end, float duration);
TweenHandle DOScale(Transform* t, float end, float duration);
// Rotations take the shortest way to the orientation given by the Euler angles.
TweenHandle DORotate(Transform* t, Vector3 endEuler, float duration);
TweenHandle DOLocalRotate(Transform* t, Vector3 endEuler, float duration);
TweenHandle DORotateQuaternion(Transform* t, Quaternion end, float duration);
// Kills every tween whose target is `anchor`; returns how many.
int DOKill(const Object* anchor, bool complete = false);

template <class V>
TweenHandle DOValue(Ref<Object> anchor, std::function<V()> get, std::function<void(V)> set, V end,
                    float duration) {
    const Object* key = anchor.Get();
    return StartTween(
        std::make_unique<ValueTweenTarget<V>>(std::move(anchor), std::move(get), std::move(set), end),
        duration, key);
}

}  // namespace platform
