#pragma once

#include <span>

namespace furnish {

// A customer's switch for one of the app's own additions: a row of the settings page in the
// personal centre (its state on the right, "已开启" / "已关闭") and a preference, "1" on and
// "0" off. Every addition is on until the customer turns it off.
struct FeatureSwitch {
    const char* row;    // the row's object name, as the driver taps it
    const char* state;  // the name of the row's state text
    const char* label;
    const char* prefKey;

    bool On() const;
    void Set(bool on) const;
};

namespace FeatureSwitches {

// The real-size box while a model downloads.
inline constexpr FeatureSwitch TrueSize{"TrueSizeBt", "TrueSizeText", "下载时显示真实尺寸", "ShowTrueSize"};

// The warning outline and hint on a placed piece that overlaps another or passes through a wall.
inline constexpr FeatureSwitch FitAndClearance{"FitCheckBt", "FitCheckText", "摆放时提示重叠和穿墙",
                                               "CheckFit"};

// The scan coach: why no floor is found, on the scan panel.
inline constexpr FeatureSwitch ScanCoach{"ScanCoachBt", "ScanCoachText", "找不到地面时提示原因",
                                         "ShowScanCoach"};

// Pieces hidden where they stand behind the room's walls and furniture (the AR depth image).
inline constexpr FeatureSwitch Occlusion{"OcclusionBt", "OcclusionText", "家具被房间遮挡", "RoomOcclusion"};

// Pieces lit by the room's light as the AR framework estimates it; off, the neutral light.
inline constexpr FeatureSwitch LightEstimation{"LightEstimationBt", "LightEstimationText",
                                               "按房间光线照亮家具", "LightEstimation"};

// Every switch, in the settings page's order. A new addition adds its constant above and its
// entry here; the page builds a row for each.
inline constexpr FeatureSwitch All[] = {TrueSize, FitAndClearance, ScanCoach, Occlusion, LightEstimation};

}  // namespace FeatureSwitches

}  // namespace furnish
