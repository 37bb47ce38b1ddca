#pragma once

#include <functional>
#include <utility>

#include "platform/engine/Object.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace platform {

// What a tween drives. A new kind of tween (the widgets' anchored position, a colour, an
// opacity) is a TweenTarget, or a ValueTweenTarget over a getter and a setter.
class TweenTarget {
public:
    virtual ~TweenTarget() = default;
    // False once the driven object is gone: the tween is then killed without completing.
    virtual bool IsAlive() const = 0;
    // Reads the start value; called once, when the tween first runs.
    virtual void Begin() = 0;
    // Writes the value at eased progress `p` (0 start, 1 end; easing may overshoot).
    virtual void Apply(float p) = 0;
};

template <class V>
V TweenLerp(const V& a, const V& b, float p) {
    return a + (b - a) * p;
}
template <>
inline Quaternion TweenLerp(const Quaternion& a, const Quaternion& b, float p) {
    // Overshooting curves are clamped for rotations: slerp takes only 0..1.
    return Quaternion::Slerp(a, b, p);
}

// A value read and written through functions while `anchor` lives.
template <class V>
class ValueTweenTarget : public TweenTarget {
public:
    ValueTweenTarget(Ref<Object> anchor, std::function<V()> get, std::function<void(V)> set, V end)
        : anchor_(std::move(anchor)), get_(std::move(get)), set_(std::move(set)), end_(end) {}

    bool IsAlive() const override { return anchor_.Get() != nullptr; }
    void Begin() override { start_ = get_(); }
    void Apply(float p) override { set_(p >= 1.0f ? end_ : TweenLerp(start_, end_, p)); }

private:
    Ref<Object> anchor_;
    std::function<V()> get_;
    std::function<void(V)> set_;
    V start_{};
    V end_;
};

}  // namespace platform
