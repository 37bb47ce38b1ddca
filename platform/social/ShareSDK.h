#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/social/ShareContent.h"
#include "platform/social/SocialTypes.h"

namespace platform {

enum class SocialAction { Authorize, UserInfo, FriendList, FollowFriend, Share };

// A platform's registration with the sharing SDK.
struct PlatformKeys {
    std::string appId;
    std::string appSecret;  // never logged or recorded
};

// The sharing SDK as a scene component: the app's screens ask it for shares, the platform menu
// (the share sheet) and account operations, and hear back through the five result handlers. Each
// request returns its number at once; its result arrives in a later frame, on the main thread, to
// the handler of its kind, as long as this component is still there. Everything it does goes
// through the engine's SocialService (the stand-in that records shares); without one, every
// request fails.
class ShareSDK : public Component {
public:
    // Platforms without an application id are refused, as an unregistered app would be.
    std::map<PlatformType, PlatformKeys> devInfo;

    ResultHandler authHandler;
    ResultHandler shareHandler;
    ResultHandler showUserHandler;
    ResultHandler getFriendsHandler;
    ResultHandler followFriendHandler;

    int Authorize(PlatformType type);
    int GetUserInfo(PlatformType type);
    int GetFriendList(PlatformType type, int count, int page);
    int AddFriend(PlatformType type, const std::string& account);
    // Sends `content` to `type` at once, without the menu.
    int Share(PlatformType type, const ShareContent& content);
    // Opens the platform menu offering `platforms`, with `content`; `x` and `y` place the menu on
    // a tablet and are ignored on a phone-sized screen.
    int ShowPlatformList(std::vector<PlatformType> platforms, const ShareContent& content, int x, int y);

    // The handler of `action`'s kind, or none.
    const ResultHandler& HandlerFor(SocialAction action) const;
    // Whether `type` has an application id.
    bool Registered(PlatformType type) const;
};

}  // namespace platform
