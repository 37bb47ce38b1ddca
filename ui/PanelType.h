#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace furnish {

// The kinds of full-screen panel. Each value's name is also the name of its template under
// "UIPanel/" in the app's resources.
enum class PanelType : std::int32_t {
    StartPanel = 0,
    GamePanel = 1,
    MainMenu = 2,
    StepSequencePanel = 3,
    PreviewPanel = 4,
    EvaluatePanel = 5,
    EssayPanel = 6,
    LoginPanel = 7,
    ScanPanel = 8,
    PersonalPanel = 9,
    ProjectPlanPanel = 10,
    LoadingPanel = 11,
    ImageCloudPanel = 12,
    OtherPanel = 13,
};

// The value's name ("ScanPanel"); empty for a value outside the list.
std::string_view PanelTypeName(PanelType type);
// The resource template of a kind: "UIPanel/" followed by its name.
std::string PanelTemplateName(PanelType type);

}  // namespace furnish
