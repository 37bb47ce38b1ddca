/*
 * Turns each request on the component into a call to the current SocialService or, when there is
 * none, into a failure posted to the main thread's queue. Either way the caller gets a number at
 * once, and the result later goes to the handler HandlerFor picks for the action. The service is
 * looked up afresh on each request, so no pointer to it is kept here.
 */
#include "platform/social/ShareSDK.h"

#include "platform/engine/Engine.h"
#include "platform/social/SocialService.h"

namespace platform {
namespace {

// Counts down, so failures without a service are numbered -1, -2, -3 and so on.
int nextOrphanRequest = -1;

// No service in this run: the request fails in the next frame all the same.
int FailWithoutService(ShareSDK* sdk, SocialAction action, PlatformType type) {
    const int reqID = nextOrphanRequest--;
    // With no engine either, the caller gets the number but no handler is called.
    if (Engine* engine = Engine::Current()) {
        // Tested again when the task runs, since the component may be destroyed before then.
        Ref<ShareSDK> self(sdk);
        engine->mainThreadQueue().Post([self, action, type, reqID] {
            if (!self) return;
            if (const ResultHandler& handler = self->HandlerFor(action))
                handler(reqID, ResponseState::Fail, type,
                        {{"msg", "no sharing service"}, {"stack", "ShareSDK"}});
        });
    }
    return reqID;
}

}  // namespace

int ShareSDK::Authorize(PlatformType type) {
    SocialService* service = SocialService::Current();
    return service ? service->Request(Ref<ShareSDK>(this), SocialAction::Authorize, type)
                   : FailWithoutService(this, SocialAction::Authorize, type);
}

int ShareSDK::GetUserInfo(PlatformType type) {
    SocialService* service = SocialService::Current();
    return service ? service->Request(Ref<ShareSDK>(this), SocialAction::UserInfo, type)
                   : FailWithoutService(this, SocialAction::UserInfo, type);
}

int ShareSDK::GetFriendList(PlatformType type, int count, int page) {
    SocialService* service = SocialService::Current();
    ShareContent query;
    // Count and page travel together in the text field: 20 and 2 become "20/2".
    query.text = std::to_string(count) + "/" + std::to_string(page);
    return service ? service->Request(Ref<ShareSDK>(this), SocialAction::FriendList, type, std::move(query))
                   : FailWithoutService(this, SocialAction::FriendList, type);
}

int ShareSDK::AddFriend(PlatformType type, const std::string& account) {
    SocialService* service = SocialService::Current();
    ShareContent friendAccount;
    friendAccount.text = account;
    return service ? service->Request(Ref<ShareSDK>(this), SocialAction::FollowFriend, type,
                                      std::move(friendAccount))
                   : FailWithoutService(this, SocialAction::FollowFriend, type);
}

int ShareSDK::Share(PlatformType type, const ShareContent& content) {
    SocialService* service = SocialService::Current();
    return service ? service->Request(Ref<ShareSDK>(this), SocialAction::Share, type, content)
                   : FailWithoutService(this, SocialAction::Share, type);
}

int ShareSDK::ShowPlatformList(std::vector<PlatformType> platforms, const ShareContent& content, int x,
                               int y) {
    SocialService* service = SocialService::Current();
    // No platform has been picked yet, so this failure reaches shareHandler with Unknown.
    return service ? service->OpenSheet(Ref<ShareSDK>(this), std::move(platforms), content, x, y)
                   : FailWithoutService(this, SocialAction::Share, PlatformType::Unknown);
}

// Returns a reference into this component, valid only as long as the component is. The function
// may be empty, so test it before calling.
const ResultHandler& ShareSDK::HandlerFor(SocialAction action) const {
    switch (action) {
        case SocialAction::Authorize:
            return authHandler;
        case SocialAction::UserInfo:
            return showUserHandler;
        case SocialAction::FriendList:
            return getFriendsHandler;
        case SocialAction::FollowFriend:
            return followFriendHandler;
        case SocialAction::Share:
            break;
    }
    return shareHandler;
}

bool ShareSDK::Registered(PlatformType type) const {
    auto keys = devInfo.find(type);
    // An entry with an empty appId counts the same as no entry.
    return keys != devInfo.end() && !keys->second.appId.empty();
}

}  // namespace platform
