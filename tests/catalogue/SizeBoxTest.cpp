/*
 * Checks the box that stands in for a piece of furniture while its model downloads. Both tests
 * hold the sofa's transfer part way with a gate, look at the box during the stall, then open the
 * gate and wait for the model to become local. The first expects the catalogue's size at the
 * aiming point; the second strips the size from the proxy's replies and expects no box.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ar/SizeBox.h"
#include "ar/SlamControl.h"
#include "desktop/ArSession.h"
#include "platform/engine/GameObject.h"
#include "tests/catalogue/CatalogueAppFixture.h"

namespace furnish::testing {
namespace {

constexpr const char* Sofa = "sofa-nordic-3";
const platform::Vector3 SofaSize{2.1f, 0.85f, 0.9f};  // the demo catalogue's size of the sofa

// Needs a live SlamControl, so it is called only after the app has started.
SizeBox* Box() {
    return SlamControl::Instance()->SizeBoxObject.Get();
}

// The box's rendered extent in the world, and its foot's centre.
platform::Vector3 Extent(platform::Vector3* foot = nullptr) {
    platform::Vector3 min, max;
    EXPECT_TRUE(Box()->Box->GetWorldBounds(min, max));
    if (foot) *foot = {(min.x + max.x) / 2, min.y, (min.z + max.z) / 2};
    return max - min;
}

TEST_F(CatalogueAppTest, StalledDownloadShowsTheRealSizeAtTheAimingPointUntilItEnds) {
    auto gate = std::make_shared<testsupport::Gate>();
    // Set before the app starts, so the transfer cannot slip through ungated.
    StallBody(std::string(Sofa) + ".bundle", gate, false);
    auto app = Start();
    std::string error;
    auto room = ArSession::LoadRoom("living-room", error);
    ASSERT_TRUE(room) << error;
    ArSession ar(app->engine, room, 7);
    app->driver.SetCameraHooks(&ar.cameraHooks());
    SignInToGamePanel(*app);
    SlamControl::Instance()->SetPlane({0.0f, 0.0f, 0.0f});  // the floor tap
    OpenCatalogue(*app);
    ARObjItem* item = ItemFor(Sofa);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->Info->Size.has_value());
    // A failed ASSERT leaves the test early, and the held transfer would then wait on. Declared
    // after the app, this opens the gate before the app is destroyed.
    struct OpenAtEnd {
        std::shared_ptr<testsupport::Gate> gate;
        ~OpenAtEnd() { gate->Open(); }
    } openAtEnd{gate};
    EXPECT_FALSE(Box()->Showing());

    ASSERT_TRUE(app->driver.Tap("ARObjItem_" + std::string(Sofa)).ok);
    // The download has visibly begun by now, and the gate keeps it from finishing during the
    // checks.
    ASSERT_TRUE(app->RunUntil([&] { return item->LoadingSlider->value() >= 0.4f; }));
    app->driver.Wait(0.1);
    ASSERT_TRUE(Box()->Showing());
    // Seen from straight ahead, the box is as wide, high and deep as the catalogue says.
    ASSERT_TRUE(app->driver.CameraPose(0.0f, 1.5f, 0.0f, 0.0f, 30.0f).ok);
    app->driver.Wait(0.1);
    platform::Vector3 foot;
    // World bounds lie along the axes, so they equal the size only for an unturned box. Turned by
    // 40 degrees, the sofa would measure about 2.04 deep instead of 0.9.
    const platform::Vector3 extent = Extent(&foot);
    EXPECT_NEAR(extent.x, SofaSize.x, 0.01f);
    EXPECT_NEAR(extent.y, SofaSize.y, 0.01f);
    EXPECT_NEAR(extent.z, SofaSize.z, 0.01f);
    EXPECT_NE(Box()->Label->text().find(item->Info->Name), std::string::npos);
    EXPECT_NE(Box()->Label->text().find('%'), std::string::npos);
    const platform::Vector3 aim = SlamControl::Instance()->hitPose;
    EXPECT_NEAR(foot.x, aim.x, 0.01f);
    EXPECT_NEAR(foot.z, aim.z, 0.01f);

    // It follows the aiming point as the camera turns.
    ASSERT_TRUE(app->driver.CameraPose(0.0f, 1.5f, 0.0f, 40.0f, 30.0f).ok);
    app->driver.Wait(0.1);
    platform::Vector3 moved;
    Extent(&moved);
    // Far above the 0.01 tolerance, so a box that stayed in place cannot pass.
    EXPECT_GT(platform::Vector3::Distance(moved, foot), 0.3f);
    EXPECT_NEAR(moved.x, SlamControl::Instance()->hitPose.x, 0.01f);
    EXPECT_NEAR(moved.z, SlamControl::Instance()->hitPose.z, 0.01f);

    gate->Open();
    ASSERT_TRUE(app->RunUntil([&] { return item->Info->isLocal; }));
    // Waited for separately, since the box may go a little after the model becomes local.
    ASSERT_TRUE(app->RunUntil([&] { return !Box()->Showing(); }));
}

TEST_F(CatalogueAppTest, WithoutTheSizeMemberThereIsNoBoxAndTheDownloadIsUnchanged) {
    proxy->AddRule([](const httplib::Request& request, httplib::Response& response,
                      const std::function<httplib::Result()>& upstream) {
        if (request.path.find(PageQuery) == std::string::npos) return false;
        httplib::Result real = upstream();
        if (!real) return false;
        // Parsing without exceptions gives a discarded value for bad JSON, and the reply then
        // passes on unchanged. The ordered type keeps the other members in their order.
        auto reply = nlohmann::ordered_json::parse(real->body, nullptr, false);
        if (reply.is_discarded()) return false;
        for (auto& model : reply["Data"]["Data"])
            model.erase("Size");
        response.status = real->status;
        response.set_content(reply.dump(), "application/json");
        return true;
    });
    auto gate = std::make_shared<testsupport::Gate>();
    StallBody(std::string(Sofa) + ".bundle", gate, false);
    auto app = Start();
    SignInToGamePanel(*app);
    OpenCatalogue(*app);
    ARObjItem* item = ItemFor(Sofa);
    ASSERT_NE(item, nullptr);
    // Makes sure the rule took effect; otherwise the missing box would prove nothing.
    EXPECT_FALSE(item->Info->Size.has_value());
    ASSERT_TRUE(app->driver.Tap("ARObjItem_" + std::string(Sofa)).ok);
    ASSERT_TRUE(app->RunUntil([&] { return item->LoadingSlider->value() >= 0.4f; }));
    app->driver.Wait(0.1);
    // The same point of the download at which the first test sees the box.
    EXPECT_FALSE(Box()->Showing());
    gate->Open();
    ASSERT_TRUE(app->RunUntil([&] { return item->Info->isLocal; }));
    EXPECT_FALSE(Box()->Showing());
}

}  // namespace
}  // namespace furnish::testing
