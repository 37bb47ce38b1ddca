#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace platform {

// The outline highlight of one object and everything below it, in the shape of an outline
// highlighting package: a hover highlight in a colour that lasts only while it is asked for every
// frame, a flashing highlight that stays until it is switched off, and off. It drives the
// outline of every MeshRenderer at or below its object, once a frame in LateUpdate, so requests
// made in any Update of the frame show in that frame's picture. A hover request wins over the
// flashing for the frames it is made.
class Highlighter final : public Component {
public:
    // Flashing goes smoothly from the first colour to the second and back once a period, so the
    // outline never vanishes (a screenshot always shows what flashes).
    Color flashColor{0.85f, 0.38f, 0.17f, 1.0f};
    Color flashColor2{1.0f, 0.9f, 0.72f, 1.0f};
    float flashPeriod = 0.8f;

    void Hover(Color color);
    void FlashingOn();
    void FlashingOff();
    // Hover and flashing off, at once.
    void Off();

    bool flashing() const { return flashing_; }
    // What the last LateUpdate drew: whether the outline shows and in which colour.
    bool outlineShown() const { return shown_; }
    Color outlineColor() const { return shownColor_; }

    void LateUpdate() override;
    void OnDisable() override;

private:
    void Apply(bool shown, Color color);

    bool hoverAsked_ = false;
    Color hoverColor_;
    bool flashing_ = false;
    double flashStart_ = 0.0;
    bool shown_ = false;
    Color shownColor_;
};

}  // namespace platform
