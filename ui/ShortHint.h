#pragma once

#include <string>

#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/widgets/Text.h"
#include "ui/AlphaLerp.h"

namespace furnish {

// A one-line message (a form's error line) that fades in and fades out again after a while. A
// new message replaces the one showing at once and gets its own full time.
class ShortHint : public AlphaLerp {
public:
    platform::Ref<platform::Text> text;

    // Takes the label of its own object.
    void Awake() override;

    void ShowHint(const std::string& msg, float time);

private:
    platform::RoutineHandle routine_;
};

}  // namespace furnish
