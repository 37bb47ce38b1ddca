#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Text.h"
#include "ui/BasePanel.h"

namespace furnish {

// The other pages: the user agreement, the common problems, the guide and the about page. Each
// sub-page is an object activated when asked for; hiding the panel closes them all.
class OtherPanel : public BasePanel {
public:
    platform::Ref<platform::GameObject> ProblemWindow;
    platform::Ref<platform::GameObject> ProtocolWindow;
    platform::Ref<platform::GameObject> GuideWindow;
    platform::Ref<platform::GameObject> AboutUsWindow;
    // The agreement page's text.
    platform::Ref<platform::Text> ProtocolText;

    void ShowProtocolWindow();
    void ShowProblemWindow();
    void ShowGuideWindow();
    void ShowAboutUsWindow();

    void Hide() override;

private:
    void ShowPage(const platform::Ref<platform::GameObject>& page);
};

}  // namespace furnish
