#pragma once

#include <map>
#include <string_view>

#include "platform/social/ShareSDK.h"

namespace platform {
class Transform;
}

namespace furnish {

// The sharing screens' scene content: the share manager of the AR scene with its sharing SDK,
// and the SDK's test console, a scene of its own that no screen opens (the host opens it).
class ShareScreens {
public:
    static constexpr std::string_view ConsoleSceneName = "SharingConsole";
    static constexpr int ConsoleSceneIndex = 9;

    // The app's registrations with the platforms (no secrets: the stand-in needs none).
    static std::map<platform::PlatformType, platform::PlatformKeys> PlatformRegistrations();
    // "ShareManager" with its SDK, under `parent` (none: a root of the scene being built).
    static void AddShareManager(platform::Transform* parent);
    // The console scene: "Main Camera" with the SDK, the four test buttons and the report label.
    static void BuildSharingConsole();
};

}  // namespace furnish
