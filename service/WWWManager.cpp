#include "service/WWWManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "service/ReplyRecords.h"

namespace furnish {
namespace {

std::string WithoutQuery(const std::string& url) {
    return url.substr(0, url.find('?'));
}

// An unreadable reply may be anything (an error page, a proxy's banner): log its start only.
constexpr size_t UnreadableBodyShown = 200;

// A reply that is a JSON object, though not of the shape asked for, is worth a line in the log.
bool ReadsAsObject(std::string_view body) {
    std::optional<Json> reply = ParseJson(body);
    return reply && reply->is_object();
}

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
    std::optional<Json> data = ReplyRecords::Data(request.Text());
    if (!data && ReadsAsObject(request.Text()))
        platform::Debug::Log(WithoutQuery(request.Url()) + ": the reply's Data is not an object");
    return data;
}

std::optional<Json> WWWManager::ReplyArray(const platform::HttpRequest& request, std::string_view inner) {
    std::optional<Json> list = ReplyRecords::Array(request.Text(), inner);
    if (!list && ReadsAsObject(request.Text()))
        platform::Debug::Log(WithoutQuery(request.Url()) + ": the reply holds no list of records");
    return list;
}

std::shared_ptr<User> WWWManager::UserFrom(const Json& data) {
    return ReplyRecords::UserFrom(data);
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
