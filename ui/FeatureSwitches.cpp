/*
 * Stores a switch as text; a missing key, like any value but "0", reads as on.
 */
#include "ui/FeatureSwitches.h"

#include "platform/engine/Preferences.h"

namespace furnish {

bool FeatureSwitch::On() const {
    return platform::PlayerPrefs::GetString(prefKey, "1") != "0";
}

void FeatureSwitch::Set(bool on) const {
    platform::PlayerPrefs::SetString(prefKey, on ? "1" : "0");
}

}  // namespace furnish
