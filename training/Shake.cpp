/*
 * Shakes an object by swapping one random offset for another.
 */
#include "training/Shake.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace furnish {

void Shake::Update() {
    if (platform::Time::frameCount() % 2 != 0) return;
    platform::Transform* t = transform();
    // Taking off the last offset first stops the offsets from adding up.
    t->SetLocalPosition(t->localPosition() - deltaPos);
    deltaPos = InsideUnitSphere() * Reach;
    t->SetLocalPosition(t->localPosition() + deltaPos);
}

platform::Vector3 Shake::InsideUnitSphere() {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (;;) {
        // Points outside the unit ball are drawn again, which keeps the spread even.
        const platform::Vector3 p{unit(random_), unit(random_), unit(random_)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

}  // namespace furnish
