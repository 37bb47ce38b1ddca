/*
 * Turns a panel kind into its name, and that into a resource path, by using the enum value as a
 * table index.
 */
#include "ui/PanelType.h"

#include <array>

namespace furnish {

std::string_view PanelTypeName(PanelType type) {
    // The order must follow the enum's values: ScanPanel is 8, so it sits ninth.
    static constexpr std::array<std::string_view, 14> kNames = {
        "StartPanel",       "GamePanel",    "MainMenu",        "StepSequencePanel", "PreviewPanel",
        "EvaluatePanel",    "EssayPanel",   "LoginPanel",      "ScanPanel",         "PersonalPanel",
        "ProjectPlanPanel", "LoadingPanel", "ImageCloudPanel", "OtherPanel",
    };
    // Kept signed so that a negative value fails the range check.
    const auto index = static_cast<std::int32_t>(type);
    return index >= 0 && index < std::int32_t(kNames.size()) ? kNames[index] : std::string_view{};
}

std::string PanelTemplateName(PanelType type) {
    return "UIPanel/" + std::string(PanelTypeName(type));
}

}  // namespace furnish
