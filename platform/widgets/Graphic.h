#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace platform {

class RectTransform;

// Something the interface draws in its RectTransform's rectangle. `raycastTarget` makes it catch
// touches (even when fully transparent); `color` is its own colour.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;

    // Set by the widget that owns this graphic: a tint for its state (pressed, disabled) and an
    // opacity factor (a toggle's mark, off). Neither touches `color`.
    Color tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }
    float crossFadeAlpha() const { return crossFadeAlpha_; }
    void CrossFadeAlpha(float alpha) { crossFadeAlpha_ = alpha; }

    // The colour drawn: colour times tint.
    Color drawColor() const {
        return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
    }

private:
    Color tint_ = Color::white();
    float crossFadeAlpha_ = 1.0f;
};

}  // namespace platform
