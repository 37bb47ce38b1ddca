#pragma once

#include <string_view>

#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"

namespace furnish {

class CognizePanel;
struct FlatPackKit;

// The exercise's study page: the piece built from its kit, seen through a camera of its own far
// from the workshop, with one button per part in a scrolled list on the right, the four
// hold-to-repeat arrows (放大, 缩小, 左转, 右转), 整体 (the whole piece again), the switch between
// the chosen part alone and among the see-through others, and 进入车间 (ReturnBt), which the exercise
// wires to leave the page for the workshop.
class EquipmentPage {
public:
    static constexpr std::string_view Title = "认识部件";
    static constexpr std::string_view Caption = "点击右侧的部件名，看看它在书架上的位置";
    static constexpr std::string_view AloneText = "只看此件";
    static constexpr std::string_view AmongText = "透明显示其他";
    static constexpr std::string_view StartText = "进入车间";
    // The layer of the piece on the page, one the project's table leaves unnamed and unused
    // (the workshop's loose parts are on 8): only the page's camera draws it.
    static constexpr int Layer = 6;

    // The page under `ui`, its model and camera at the far end of the world; the main camera
    // stops drawing the page's layer.
    static CognizePanel* Build(platform::Transform* ui, const FlatPackKit& kit, platform::Camera* mainCamera);
};

}  // namespace furnish
