#include "service/WWWManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"

namespace furnish {
namespace {

std::string WithoutQuery(const std::string& url) {
    return url.substr(0, url.find('?'));
}

// An unreadable reply may be anything (an error page, a proxy's banner): log its start only.
constexpr size_t UnreadableBodyShown = 200;

}  // namespace

void WWWManager::WWWVerify(const platform::HttpRequest& request, std::string_view log,
                           const RespondsCallBack& callBack) {
    const std::string label(log);
    if (request.StatusCode() != 200) {
        if (callBack) callBack(WebResponds::Disconnect, "");
        platform::Debug::Log("request.responseCode:" + std::to_string(request.StatusCode()));
        platform::Debug::Log(WithoutQuery(request.Url()));
        platform::Debug::Log(request.Error());
        return;
    }
    std::optional<Json> reply = ParseJson(request.Text());
    if (!reply || !HasJsonText(*reply, "ReturnCode")) {
        // Not the service's envelope: nothing in it can be trusted, so it counts as no answer.
        if (callBack) callBack(WebResponds::Disconnect, "");
        platform::Debug::Log(WithoutQuery(request.Url()));
        platform::Debug::Log(label + "：失败：");
        platform::Debug::Log("the reply is not a service envelope: " +
                             request.Text().substr(0, UnreadableBodyShown));
        return;
    }
    if (JsonText(*reply, "ReturnCode") == "0") {
        if (callBack) callBack(WebResponds::Success, "");
        platform::Debug::Log(label + "：成功");
        return;
    }
    if (callBack) callBack(WebResponds::Fail, JsonText(*reply, "ErrorMessage"));
    platform::Debug::Log(WithoutQuery(request.Url()));
    platform::Debug::Log(label + "：失败：");
    platform::Debug::Log(request.Text());
}

std::optional<Json> WWWManager::ReplyData(const platform::HttpRequest& request) {
    std::optional<Json> reply = ParseJson(request.Text());
    if (!reply || !reply->is_object()) return std::nullopt;
    auto data = reply->find("Data");
    if (data == reply->end() || !data->is_object()) {
        platform::Debug::Log(WithoutQuery(request.Url()) + ": the reply's Data is not an object");
        return std::nullopt;
    }
    return std::move(*data);
}

std::optional<Json> WWWManager::ReplyArray(const platform::HttpRequest& request, std::string_view inner) {
    std::optional<Json> reply = ParseJson(request.Text());
    if (!reply || !reply->is_object()) return std::nullopt;
    const Json* at = nullptr;
    if (auto data = reply->find("Data"); data != reply->end()) at = &*data;
    if (at && !inner.empty()) {
        auto member = at->is_object() ? at->find(inner) : at->end();
        at = at->is_object() && member != at->end() ? &*member : nullptr;
    }
    if (!at || !at->is_array()) {
        platform::Debug::Log(WithoutQuery(request.Url()) + ": the reply holds no list of records");
        return std::nullopt;
    }
    return std::move(*const_cast<Json*>(at));
}

std::shared_ptr<User> WWWManager::UserFrom(const Json& data) {
    return std::make_shared<User>(JsonText(data, "Id"), JsonText(data, "UserName"), JsonText(data, "PhoneNo"),
                                  JsonText(data, "Sex"), JsonText(data, "PicturePath"));
}

void WWWManager::Awake() {
    // A later load of the first scene brings another manager: the one that came first keeps the
    // token, the user and the agreement.
    auto managers = FindObjectsOfType<WWWManager>();
    if (!managers.empty() && managers.front() != this) {
        duplicate_ = true;
        Destroy(gameObject());
        return;
    }
    DontDestroyOnLoad(gameObject());
}

void WWWManager::Start() {
    if (duplicate_) return;
    platform::Application::SetTargetFrameRate(60);
    platform::Application::SetScreenNeverSleeps(true);
    FetchProtocol();
}

void WWWManager::FetchProtocol(std::function<void(WebResponds)> done) {
    if (done) protocolWaiters_.push_back(std::move(done));
    if (protocolFetching_) return;
    protocolFetching_ = true;
    platform::Ref<WWWManager> self(this);
    StartRoutine(GetProtocol([self](WebResponds result, const std::string& text) {
        if (!self) return;
        if (result == WebResponds::Success) self->Protocol = text;
        self->protocolFetching_ = false;
        auto waiters = std::move(self->protocolWaiters_);
        self->protocolWaiters_.clear();
        for (auto& waiter : waiters)
            waiter(result);
    }));
}

}  // namespace furnish
