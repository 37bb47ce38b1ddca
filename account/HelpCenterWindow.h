#pragma once

#include "account/PersonalPanelWindow.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Button.h"

namespace furnish {

// The help centre of the personal centre: links to the common problems and the guide, which the
// other-pages panel shows.
class HelpCenterWindow : public PersonalPanelWindow {
public:
    platform::Ref<platform::Button> ProblemBt;
    platform::Ref<platform::Button> GuideBt;

    void Init() override;
};

}  // namespace furnish
