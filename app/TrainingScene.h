#pragma once

#include <array>
#include <string_view>

namespace furnish {

// The training scene "Training": the assembly exercise "书架装配". The five-tier bookcase of the
// demo catalogue stands in the middle of a workshop floor as see-through ghosts; its flat-pack
// parts lie on the floor in front of it, with a rubber mallet and the mallet's tray. One
// installation module per part, in assembly order, then one for putting the mallet back; the
// orbit camera (right button, wheel, middle button to pan) and a top-down view button.
class TrainingScene {
public:
    static constexpr std::string_view ExerciseTitle = "书架装配";
    // The piece: the catalogue's "五层书架" (shelf-bookcase-5), 0.8 x 1.8 x 0.3 m.
    static constexpr std::array<float, 3> PieceSize{0.8f, 1.8f, 0.3f};
    static constexpr std::string_view PieceColour = "#8B6A4E";
    static constexpr int Shelves = 4;
    static constexpr std::string_view ToolName = "橡胶锤";
    static constexpr std::string_view ToolTag = "Tool";
    // Where the orbit camera starts: its target, pitch and yaw (degrees) and distance. The
    // workshop is turned half round (its front towards -Z), so the camera looks along +Z.
    static constexpr std::array<float, 3> OrbitTarget{0.0f, 0.45f, -1.4f};
    static constexpr float StartPitch = 38.0f;
    static constexpr float StartYaw = 0.0f;
    static constexpr float StartDistance = 5.6f;
    static constexpr float TopDownSize = 2.4f;  // half height of the top-down view, metres

    static void Build();
    // "UI/NameBoard", the label each loose part carries.
    static void RegisterTemplates();
};

}  // namespace furnish
