#pragma once

#include <memory>

#include "platform/base/Picture.h"
#include "platform/engine/Vector2.h"
#include "platform/widgets/Graphic.h"

namespace platform {

// The rounded-rectangle look of the style guide: corner radius, an inner border, a soft shadow.
struct ImageStyle {
    float radius = 0.0f;
    float borderWidth = 0.0f;
    Color borderColor = Color::clear();
    bool shadow = false;
    Vector2 shadowOffset{0.0f, -4.0f};  // canvas units, y up
    float shadowBlur = 16.0f;
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.08f};
};

// A picture display, or a plain coloured rectangle when it has no picture. The picture is
// tinted by the colour. `fillAmount` below 1 shows only that share of the rectangle from the left
// (progress bars).
class Image : public Graphic {
public:
    ImageStyle style;
    bool preserveAspect = false;
    float fillAmount = 1.0f;

    const std::shared_ptr<const Picture>& picture() const { return picture_; }
    void SetPicture(std::shared_ptr<const Picture> picture) { picture_ = std::move(picture); }

private:
    std::shared_ptr<const Picture> picture_;
};

}  // namespace platform
