/*
 * Exercises the service manager over its lifetime against a scripted server: what it does at
 * start-up, how it outlives scene changes, and what becomes of operations whose screen goes away.
 * Each test sets the replies first, then starts the server, then creates the manager, because the
 * manager asks for the agreement by itself as it starts. Nothing arrives until frames are run, so
 * the tests pump frames until a condition holds. Where something must not happen, they run some
 * extra frames before checking.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "tests/service/ServiceFixture.h"

namespace furnish::testing {
namespace {

const std::string kAgreement = "/ar/api/BaseData/GetAgreement";

class ServiceManagerLifecycleTest : public ServiceTest {};

TEST_F(ServiceManagerLifecycleTest, StartUpSetsTheFrameAndFetchesTheAgreement) {
    SetReply(kAgreement, Reply{200, R"({"ReturnCode":0,"Data":{"AgreementContent":"协议全文"}})", nullptr});
    StartServer();
    WWWManager* manager = MakeManager();
    EXPECT_EQ(manager->Token, ServiceSettings::DefaultSignedOutToken);
    EXPECT_EQ(manager->UserInfo, nullptr);

    // The agreement comes back over later frames, so Protocol becoming non-empty is the sign that
    // the start-up fetch has ended.
    ASSERT_TRUE(RunUntil([&] { return !manager->Protocol.empty(); }));
    EXPECT_EQ(manager->Protocol, "协议全文");
    EXPECT_EQ(platform::Application::targetFrameRate(), 60);
    EXPECT_TRUE(platform::Application::screenNeverSleeps());
    EXPECT_EQ(log->Count("获取协议：成功"), 1);
}

TEST_F(ServiceManagerLifecycleTest, FailedAgreementFetchLeavesItEmptyAndIsNotRepeated) {
    // The body is a complete success envelope, so an empty Protocol shows that status 500 alone
    // decides the result.
    SetReply(kAgreement, Reply{500, R"({"ReturnCode":0,"Data":{"AgreementContent":"x"}})", nullptr});
    StartServer();
    WWWManager* manager = MakeManager();
    ASSERT_TRUE(RunUntil([&] { return log->Count("request.responseCode:500") > 0; }));
    // The extra frames give a repeated fetch time to reach the server before the requests are
    // counted.
    RunFrames(20);
    EXPECT_EQ(manager->Protocol, "");
    EXPECT_EQ(RequestsTo(kAgreement).size(), 1u);
}

// The first scene holds the manager; loading it again brings a second one, which removes itself
// so that the first keeps the signed-in state.
TEST_F(ServiceManagerLifecycleTest, SurvivesSceneLoadsAndADuplicateRemovesItself) {
    SetReply(kAgreement, Reply{200, R"({"ReturnCode":0,"Data":{"AgreementContent":"协议全文"}})", nullptr});
    StartServer();
    // The lambda runs on each load of scene 0, so a second load really does create another
    // WWWManager object.
    platform::SceneManager::Register("Start", 0, [] {
        platform::GameObject::Create("WWWManager")->AddComponent<WWWManager>();
        platform::GameObject::Create("Sign-in");
    });
    platform::SceneManager::Register("Slam", 1, [] { platform::GameObject::Create("AR"); });

    platform::SceneManager::LoadScene(0);
    WWWManager* manager = WWWManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !manager->Protocol.empty(); }));
    // These values are set by hand so that the surviving manager can be told from a fresh one,
    // which starts with the signed-out token and no user.
    manager->Token = "signed-in";
    manager->UserInfo = std::make_shared<User>("1", "n", "139", "", "");

    platform::SceneManager::LoadScene("Slam");
    RunFrames(2);
    // The ordinary object of the first scene is gone, which shows that the load did clear the
    // scene and that the manager was kept as an exception.
    EXPECT_EQ(platform::GameObject::Find("Sign-in"), nullptr);
    ASSERT_EQ(WWWManager::Instance(), manager);

    platform::SceneManager::LoadScene(0);
    RunFrames(3);
    // Inactive objects are included, so a duplicate that was merely switched off would still be
    // counted.
    auto managers = platform::Object::FindObjectsOfType<WWWManager>(/*includeInactive=*/true);
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers.front(), manager);
    EXPECT_EQ(WWWManager::Instance(), manager);
    EXPECT_EQ(manager->Token, "signed-in");
    ASSERT_NE(manager->UserInfo, nullptr);
    EXPECT_EQ(manager->Protocol, "协议全文");
    // The duplicate never started: one agreement fetch in all.
    EXPECT_EQ(RequestsTo(kAgreement).size(), 1u);
}

// An operation belongs to the screen that started it: when the screen goes, the operation
// ends without calling back, and its request is dropped.
TEST_F(ServiceManagerLifecycleTest, OperationOfADestroyedScreenNeverCallsBack) {
    // The gate holds the reply back until Open is called, which lets the test destroy the screen
    // while the request is still unanswered.
    auto gate = std::make_shared<testsupport::Gate>();
    SetReply("/user/api/ApiUser/GetUserInfo",
             Reply{200, R"({"ReturnCode":0,"Data":{"UserName":"late"}})", gate});
    StartServer();
    WWWManager* manager = MakeManager();
    Screen* screen = MakeScreen();
    Outcome outcome;
    screen->StartRoutine(manager->GetUserInfo("tok", outcome.Record()));
    // The request must have reached the server before the screen is destroyed. Otherwise the test
    // could pass because nothing had been sent yet.
    ASSERT_TRUE(RunUntil([&] { return !RequestsTo("/user/api/ApiUser/GetUserInfo").empty(); }));

    // The routine was started on the screen, not on the manager, so destroying the screen's object
    // ends it although the manager lives on.
    platform::Object::Destroy(screen->gameObject());
    RunFrames(2);
    gate->Open();
    // The reply is a success and is released now, so a callback, a stored user or a success line
    // would have 30 frames in which to appear.
    RunFrames(30);

    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(manager->UserInfo, nullptr);
    EXPECT_EQ(log->Count("获取用户信息：成功"), 0);
}

// Many operations at once, each answered its own way: every callback runs exactly once.
TEST_F(ServiceManagerLifecycleTest, ThreeHundredOperationsInFlightEachCallBackOnce) {
    SetReply("/user/api/ApiUser/GetUserInfo", Reply{200, R"({"ReturnCode":0,"Data":{"Id":"1"}})", nullptr});
    SetReply("/user/Api/ApiUser/ResetPassword",
             Reply{200, R"({"ReturnCode":1,"ErrorMessage":"m"})", nullptr});
    SetReply("/ar/api/BaseData/GetSmsCode", Reply{500, "", nullptr});
    StartServer();
    WWWManager* manager = MakeManager();
    Screen* screen = MakeScreen();

    constexpr int kCount = 300;
    // The vector gets its full size before any callback is made and never grows afterwards, so the
    // elements the callbacks report into do not move.
    std::vector<Outcome> outcomes(kCount);
    for (int i = 0; i < kCount; ++i) {
        RespondsCallBack record = outcomes[i].Record();
        // The remainder picks the operation and with it the outcome: 0 succeeds, 1 is refused with
        // ReturnCode 1, and 2 meets status 500. With 300 operations that makes 100 of each.
        switch (i % 3) {
            case 0:
                screen->StartRoutine(manager->GetUserInfo(std::to_string(i), record));
                break;
            case 1:
                screen->StartRoutine(manager->ResetPassword("139", "0", "p", record));
                break;
            default:
                screen->StartRoutine(manager->GetVerification("139", record));
                break;
        }
    }
    auto allCalled = [&] {
        for (const auto& o : outcomes)
            if (o.calls == 0) return false;
        return true;
    };
    ASSERT_TRUE(RunUntil(allCalled));
    // The wait stops as soon as every count is above zero, so these frames leave room for a second
    // call to show up.
    RunFrames(10);

    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outcomes[i].calls, 1);
        // The order must match the switch above. For example, i = 7 has remainder 1, was sent as
        // ResetPassword and so must end in Fail.
        const WebResponds expected[] = {WebResponds::Success, WebResponds::Fail, WebResponds::Disconnect};
        EXPECT_EQ(outcomes[i].result, expected[i % 3]);
    }
    EXPECT_EQ(RequestsTo("/user/api/ApiUser/GetUserInfo").size(), 100u);
    EXPECT_EQ(log->Count("获取用户信息：成功"), 100);
}

}  // namespace
}  // namespace furnish::testing
