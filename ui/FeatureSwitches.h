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

// Every switch, in the settings page's order. A new addition adds its constant above and its
// entry here; the page builds a row for each.
inline constexpr FeatureSwitch All[] = {TrueSize};

}  // namespace FeatureSwitches

}  // namespace furnish
