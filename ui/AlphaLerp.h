#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/widgets/CanvasGroup.h"

namespace furnish {

// Fades its object's group in and out a fixed share of the remaining distance per frame, so a
// fade takes the same number of frames (51 at the default Speed) whatever the frame rate.
// Every faded element starts invisible.
class AlphaLerp : public platform::Component {
public:
    bool IsShow = false;
    float Speed = 0.1f;
    platform::Ref<platform::CanvasGroup> canvasGroup;

    // Takes the group and hides at once. Classes that extend this call it first.
    void Awake() override;

    // Activates the object and makes it usable; opacity 1 at once unless isDelay, in which case
    // it rises over the following frames.
    virtual void Show(bool isDelay);
    // Stops touches at once; opacity 0 at once unless isDelay. The object stays active.
    virtual void Hide(bool isDelay);
    // Show(true), wait `time` seconds, Hide(true). The caller starts the routine; it ends
    // quietly if this component goes away in the meantime.
    platform::Routine Show(float time);

    void Update() override;

protected:
    void TakeGroup();

private:
    static platform::Routine ShowFor(platform::Ref<AlphaLerp> self, float time);
};

}  // namespace furnish
