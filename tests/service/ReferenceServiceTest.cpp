/*
 * Takes one demo account through sign-in, token refresh and record reading, against a reference
 * service started in the test process. A Screen starts each operation as a routine on the
 * WWWManager, frames are run by hand until an Outcome has counted the callback, and only then are
 * the results checked. The steps build on each other: the refresh uses the token that the login
 * left in the manager, and the record is read with the refreshed one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MemoryLogSink.h"
#include "service/WWWManager.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/ReferenceServiceFixture.h"
#include "tests/support/TempDir.h"

namespace furnish::testing {
namespace {

// The demo account signs in against the reference service running in this process.
TEST(ServiceReferenceTest, DemoAccountSignsInAndReadsItsRecord) {
    testsupport::TempDir dir;
    testsupport::ReferenceServiceFixture reference;
    ASSERT_EQ(reference.Start(testsupport::ReferenceServiceFixture::TestOptions(dir.Path() / "service")), "");

    {
        // The engine lives in this inner scope so that it is destroyed before reference.Stop() is
        // called at the end.
        platform::Engine engine;
        platform::Application::SetDataRoot(dir.Path().string());
        WWWManager* manager = platform::GameObject::Create("WWWManager")->AddComponent<WWWManager>();
        Screen* screen = platform::GameObject::Create("Screen")->AddComponent<Screen>();
        auto runUntil = [&](const std::function<bool()>& done) {
            // The bound counts frames, not time: with a sleep of at least 200 microseconds each,
            // 200000 frames take 40 seconds or more before a wait gives up.
            for (int frame = 0; frame < 200000 && !done(); ++frame) {
                engine.RunFrame();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            return done();
        };

        // The refused login has to come first, because a successful one fills UserInfo and the
        // null check below would then prove nothing.
        Outcome wrong;
        screen->StartRoutine(manager->PasswordLogin("13800138000", "demo12345", wrong.Record()));
        ASSERT_TRUE(runUntil([&] { return wrong.calls > 0; }));
        EXPECT_EQ(wrong.result, WebResponds::Fail);
        EXPECT_NE(wrong.text, "");
        EXPECT_EQ(manager->UserInfo, nullptr);

        Outcome login;
        screen->StartRoutine(manager->PasswordLogin("13800138000", "demo1234", login.Record()));
        ASSERT_TRUE(runUntil([&] { return login.calls > 0; }));
        ASSERT_EQ(login.result, WebResponds::Success) << login.text;
        EXPECT_NE(manager->Token, ServiceSettings::DefaultSignedOutToken);
        EXPECT_EQ(manager->Token.size(), 44u);
        ASSERT_NE(manager->UserInfo, nullptr);
        EXPECT_EQ(manager->UserInfo->PhoneNo, "13800138000");
        EXPECT_TRUE(manager->UserInfo->PicturePath.starts_with(reference.endpoints().PicIP));

        // A returning user: the stored token is refreshed and the record read with the new one.
        std::string refreshed;
        Outcome refresh;
        screen->StartRoutine(manager->RefreshToken(manager->Token, [&](WebResponds r, const std::string& t) {
            refresh.Record()(r, t);
            refreshed = t;
        }));
        ASSERT_TRUE(runUntil([&] { return refresh.calls > 0; }));
        ASSERT_EQ(refresh.result, WebResponds::Success);
        // Dropping the record kept from the login makes the later non-null check prove that
        // GetUserInfo() filled it again.
        manager->UserInfo.reset();
        Outcome user;
        screen->StartRoutine(manager->GetUserInfo(refreshed, user.Record()));
        ASSERT_TRUE(runUntil([&] { return user.calls > 0; }));
        EXPECT_EQ(user.result, WebResponds::Success);
        ASSERT_NE(manager->UserInfo, nullptr);
        EXPECT_EQ(manager->UserInfo->PhoneNo, "13800138000");
        // The agreement is fetched at start-up, independently of the sign-in requests.
        EXPECT_TRUE(runUntil([&] { return manager->Protocol.size() > 5u; }));
    }
    reference.Stop();
}

}  // namespace
}  // namespace furnish::testing
