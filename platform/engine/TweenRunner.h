/*
 * Keeps the running tweens as shared handles, each paired with the anchor that KillFor matches;
 * Tick advances them in the order added, then drops the ended ones.
 */
#pragma once

#include <vector>

#include "platform/engine/Tween.h"

namespace platform {

// The engine's running tweens.
class TweenRunner {
public:
    TweenHandle Add(std::unique_ptr<TweenTarget> target, float duration, const Object* anchor, int64_t frame);
    void Tick(double dt, int64_t frame);
    int KillFor(const Object* anchor, bool complete);
    void KillAll();
    size_t activeCount() const;

private:
    struct Entry {
        TweenHandle tween;
        Ref<Object> anchor;
    };
    std::vector<Entry> tweens_;
};

}  // namespace platform
