// The floor fixed by the first tap of a scan, in the running app: tapped the moment the scan
// panel first asks for it, from the room's starting view.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "ar/SlamControl.h"
#include "platform/engine/SceneManager.h"
#include "tests/plans/PlanAppFixture.h"

namespace furnish::testing {
namespace {

constexpr const char* Chair = "chair-dining-wood";
constexpr float Centimetres = 0.03f;

class FloorScanTest : public PlanAppTest,
                      public ::testing::WithParamInterface<std::tuple<std::string, int>> {};

TEST_P(FloorScanTest, ATapTheMomentTheHintShowsFixesTheRoomsFloor) {
    auto app = StartInRoom(std::get<0>(GetParam()), static_cast<std::uint64_t>(std::get<1>(GetParam())));
    auto& d = app->driver;
    SignIn(*app);
    ASSERT_TRUE(app->RunUntil([] { return platform::SceneManager::ActiveSceneName() == "Slam"; }));
    // No camera pose of our own: the room's starting view, and the tap at once.
    auto found = d.UntilVisible("ScanPanel/TouchLogo", true, 10);
    ASSERT_TRUE(found.ok) << found.message;
    ASSERT_TRUE(Ok(d.TouchDown(0, 360, 640)));
    ASSERT_TRUE(Ok(d.TouchUp(0)));
    ASSERT_TRUE(Ok(d.UntilVisible("MainWindow/EquListShowBt", true, 5)));

    const float floor = ar->session().geometry().floorHeight();
    SlamControl* control = SlamControl::Instance();
    ASSERT_TRUE(control && control->ARMovePlane);
    EXPECT_NEAR(control->ARMovePlane->transform()->position().y, floor, Centimetres) << "the fixed floor";

    Place(*app, "3", Chair);
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces[0].position[1], floor, Centimetres) << "the chair stands on the floor";
}

// Seed 1 is the program's own; 3 and 8 are scans whose first floor plane is still small when the
// hint shows, as 1 is in the living room and the studio.
INSTANTIATE_TEST_SUITE_P(Rooms, FloorScanTest,
                         ::testing::Combine(::testing::Values(std::string("living-room"),
                                                              std::string("studio"), std::string("bedroom")),
                                            ::testing::Values(1, 3, 8)),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param);
                             std::erase(name, '-');
                             return name + "_seed" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace furnish::testing
