#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/InputField.h"

namespace furnish {

// An input's border: the line colour, accent and a little wider while the field has focus.
class FocusBorder : public platform::Component {
public:
    platform::Ref<platform::InputField> field;
    platform::Ref<platform::Image> frame;

    void LateUpdate() override;
};

}  // namespace furnish
