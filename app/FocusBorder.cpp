#include "app/FocusBorder.h"

#include "app/Style.h"

namespace furnish {

void FocusBorder::LateUpdate() {
    const platform::InputField* f = field.Get();
    platform::Image* image = frame.Get();
    if (!f || !image) return;
    const bool focused = f->isFocused();
    image->style.borderColor = focused ? Style::Accent : Style::Line;
    image->style.borderWidth = focused ? Style::FocusBorderWidth : Style::BorderWidth;
}

}  // namespace furnish
