// Fit and clearance in the running app: pieces pushed into each other and through a wall are
// outlined in the warning colour with a hint naming what they hit; moved free, the flag goes.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "app/UiStyle.h"
#include "ar/FitCheck.h"
#include "ar/SlamControl.h"
#include "platform/engine/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/xr/ARPlane.h"
#include "service/ModelInfo.h"
#include "tests/plans/PlanAppFixture.h"
#include "ui/FeatureSwitches.h"

namespace furnish::testing {
namespace {

using platform::Vector3;

constexpr const char* Chair = "chair-dining-wood";
constexpr const char* Sofa = "sofa-nordic-3";
constexpr const char* Hint = "MainWindow/FitHint/Pill";
constexpr const char* HintText = "MainWindow/FitHint/Pill/Text";

class FitCheckTest : public PlanAppTest {
protected:
    static FitCheck* Check() { return FitCheck::Instance(); }
    static ARObject* PieceOf(const std::string& modelId) {
        for (const auto& piece : SlamControl::Instance()->arObjectList)
            if (piece && piece->Info && piece->Info->ID == modelId) return piece.Get();
        return nullptr;
    }
    // Whether every mesh of the piece is outlined in the warning colour (or none is outlined).
    static bool Outlined(const ARObject* piece, bool shown) {
        for (auto* renderer : piece->ARShowObject->GetComponentsInChildren<platform::MeshRenderer>()) {
            if (renderer->outline != shown) return false;
            if (shown && !(renderer->outlineColor == UiStyle::Danger)) return false;
        }
        return true;
    }
    static Vector3 Screen(Vector3 world) { return platform::Camera::main()->WorldToScreenPoint(world); }

    // Holds the piece with a finger and slides the finger to where the floor point `target`
    // shows, a frame at a time, until `done` holds (or 200 frames); then lifts it.
    static ::testing::AssertionResult Drag(AppRun& app, ARObject* piece, Vector3 target,
                                           const std::function<bool()>& done) {
        auto& d = app.driver;
        const Vector3 from = Screen(piece->transform()->position() + Vector3(0.0f, 0.3f, 0.0f));
        const Vector3 to = Screen(target);
        if (!d.TouchDown(0, from.x, from.y).ok) return ::testing::AssertionFailure() << "no touch";
        d.Frames(2);
        if (SlamControl::Instance()->currentArObject.Get() != piece)
            return ::testing::AssertionFailure() << "the finger did not pick the piece";
        bool reached = false;
        for (int frame = 1; frame <= 200 && !reached; ++frame) {
            // The piece follows a moving finger only: once there, the finger keeps stirring.
            const float t = std::min(1.0f, static_cast<float>(frame) / 10.0f);
            const float stir = static_cast<float>(frame % 2);
            d.TouchMove(0, from.x + (to.x - from.x) * t + stir, from.y + (to.y - from.y) * t);
            d.Frames(1);
            reached = done();
        }
        d.TouchUp(0);
        d.Frames(2);
        if (!reached) {
            const Vector3 at = piece->transform()->position();
            return ::testing::AssertionFailure()
                   << "never reached while dragged; the piece at " << at.x << ", " << at.y << ", " << at.z
                   << ", aimed at " << target.x << ", " << target.z;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(FitCheckTest, PiecesPushedIntoEachOtherAreFlaggedNamingTheOtherUntilMovedApart) {
    auto app = StartInRoom();
    auto& d = app->driver;
    SignIn(*app);
    ScanAndTap(*app);
    ASSERT_TRUE(Ok(d.CameraLook(-0.6f, 0.0f, 0.5f)));
    Place(*app, "1", Sofa);
    ASSERT_TRUE(Ok(d.CameraLook(1.3f, 0.0f, 0.3f)));
    Place(*app, "3", Chair);
    ARObject* sofa = PieceOf(Sofa);
    ARObject* chair = PieceOf(Chair);
    ASSERT_TRUE(sofa && chair);
    d.Frames(2);
    EXPECT_FALSE(Check()->Flagged(sofa));
    EXPECT_FALSE(Check()->Flagged(chair));
    EXPECT_TRUE(Ok(d.ExpectVisible(Hint, false)));
    EXPECT_TRUE(Outlined(chair, false));

    // Pushed into the sofa with a finger: both are flagged, the held chair's hint names the sofa.
    const Vector3 start = chair->transform()->position();
    ASSERT_TRUE(Drag(*app, chair, sofa->transform()->position(), [&] { return Check()->Flagged(chair); }));
    d.Frames(2);
    EXPECT_TRUE(Check()->Flagged(sofa)) << "overlapping goes both ways";
    ASSERT_EQ(Check()->OverlappedBy(chair).size(), 1u);
    EXPECT_EQ(Check()->OverlappedBy(chair)[0], sofa);
    EXPECT_EQ(Check()->Hint(chair), "与北欧三人沙发重叠");
    EXPECT_EQ(Check()->Hint(sofa), "与实木餐椅重叠");
    EXPECT_FALSE(Check()->ThroughWall(chair));
    EXPECT_TRUE(Ok(d.ExpectVisible(Hint, true)));
    EXPECT_TRUE(Ok(d.ExpectText(HintText, "与北欧三人沙发重叠")));
    EXPECT_TRUE(Outlined(chair, true));
    EXPECT_TRUE(Outlined(sofa, true));

    // Dragged back: the flag clears on both as soon as they are apart.
    ASSERT_TRUE(Drag(*app, chair, start, [&] { return !Check()->Flagged(chair); }));
    EXPECT_FALSE(Check()->Flagged(sofa));
    EXPECT_TRUE(Ok(d.ExpectVisible(Hint, false)));
    EXPECT_TRUE(Outlined(chair, false));
    EXPECT_TRUE(Outlined(sofa, false));
}

TEST_F(FitCheckTest, PiecesStoodSideBySideInARowPassAndOnlyRealOverlapsCount) {
    auto app = StartInRoom();
    auto& d = app->driver;
    SignIn(*app);
    ScanAndTap(*app);
    ASSERT_TRUE(Ok(d.CameraLook(-0.8f, 0.0f, 0.6f)));
    Place(*app, "3", Chair);
    ASSERT_TRUE(Ok(d.CameraLook(0.0f, 0.0f, 0.6f)));
    Place(*app, "3", Chair);
    ASSERT_TRUE(Ok(d.CameraLook(0.8f, 0.0f, 0.6f)));
    Place(*app, "3", Chair);
    auto& list = SlamControl::Instance()->arObjectList;
    ASSERT_EQ(list.size(), 3u);

    // A row along x, square to the room, each chair's side on the next one's, as a customer
    // lines them up by eye: flush, a few millimetres in, a hair apart.
    const float gaps[] = {0.0f, -0.004f};
    for (const auto& piece : list)
        piece->transform()->SetRotation(platform::Quaternion::identity());
    Vector3 lo, hi;
    WorldBox(list[0].Get(), lo, hi);
    const float width = hi.x - lo.x;
    ASSERT_GT(width, 0.3f);
    const Vector3 first = list[0]->transform()->position();
    float x = first.x;
    for (std::size_t i = 1; i < list.size(); ++i) {
        x += width + gaps[i - 1];
        list[i]->transform()->SetPosition({x, first.y, first.z});
    }
    d.Frames(2);
    for (const auto& piece : list)
        EXPECT_FALSE(Check()->Flagged(piece.Get())) << Check()->Hint(piece.Get());
    EXPECT_TRUE(Ok(d.ExpectVisible(Hint, false)));

    // Three centimetres into its neighbour is an overlap; back in line it passes again.
    list[2]->transform()->SetPosition({x - 0.03f, first.y, first.z});
    d.Frames(2);
    EXPECT_TRUE(Check()->Flagged(list[2].Get()));
    EXPECT_TRUE(Check()->Flagged(list[1].Get()));
    EXPECT_FALSE(Check()->Flagged(list[0].Get()));
    EXPECT_EQ(Check()->Hint(list[2].Get()), "与实木餐椅重叠");
    EXPECT_TRUE(Ok(d.ExpectVisible(Hint, true)));
    list[2]->transform()->SetPosition({x, first.y, first.z});
    d.Frames(2);
    EXPECT_FALSE(Check()->Flagged(list[2].Get()));
    EXPECT_FALSE(Check()->Flagged(list[1].Get()));

    // A piece taken out of the room takes its overlaps along.
    list[2]->transform()->SetPosition({x - 0.1f, first.y, first.z});
    d.Frames(2);
    ARObject* middle = list[1].Get();
    ASSERT_TRUE(Check()->Flagged(middle));
    ASSERT_TRUE(SlamControl::Instance()->RemoveArObject(list[2].Get()));
    d.Frames(2);
    EXPECT_FALSE(Check()->Flagged(middle));
    EXPECT_TRUE(Outlined(middle, false));
}

TEST_F(FitCheckTest, APiecePushedThroughAFoundWallIsFlaggedAndTheSwitchTurnsTheCheckOff) {
    auto app = StartInRoom();
    auto& d = app->driver;
    SignIn(*app);
    ScanAndTap(*app);
    // The east wall (x = 2.5) is found as the camera looks at it.
    ASSERT_TRUE(Ok(d.CameraPose(0.3f, 1.45f, -0.5f, 90.0f, 0.0f)));
    ASSERT_TRUE(Ok(d.CameraLook(2.5f, 1.7f, -0.5f)));
    auto wallFound = [] {
        for (const platform::ARPlane* plane : platform::Object::FindObjectsOfType<platform::ARPlane>())
            if (plane->classification() == platform::PlaneClassification::Wall &&
                plane->ContainsWorldPoint({2.5f, 1.7f, -0.5f}))
                return true;
        return false;
    };
    ASSERT_TRUE(app->RunUntil(wallFound));

    ASSERT_TRUE(Ok(d.CameraLook(1.6f, 0.0f, -0.5f)));
    Place(*app, "3", Chair);
    ARObject* chair = PieceOf(Chair);
    ASSERT_TRUE(chair);
    d.Frames(2);
    ASSERT_FALSE(Check()->Flagged(chair)) << Check()->Hint(chair);

    // Pushed into the wall: flagged as through it, though the wall's foot was never seen.
    const Vector3 start = chair->transform()->position();
    ASSERT_TRUE(Drag(*app, chair, {2.9f, 0.0f, -0.5f}, [&] { return Check()->ThroughWall(chair); }));
    EXPECT_TRUE(Check()->OverlappedBy(chair).empty());
    EXPECT_EQ(Check()->Hint(chair), "穿过墙面");
    EXPECT_TRUE(Ok(d.ExpectText(HintText, "穿过墙面")));
    EXPECT_TRUE(Outlined(chair, true));

    // Switched off in the settings page: outline and hint go at once and stay away.
    ASSERT_TRUE(Ok(d.Tap("PersonalBt")));
    ASSERT_TRUE(Ok(d.UntilVisible("PersonalPanel/Tabs/ProjectPlanTg", true, 5)));
    ASSERT_TRUE(Ok(d.Tap("FitCheckBt")));
    EXPECT_TRUE(Ok(d.ExpectText("FitCheckText", "已关闭")));
    ASSERT_TRUE(Ok(d.Tap("CloseBt")));
    d.Frames(3);
    EXPECT_FALSE(Check()->Flagged(chair));
    EXPECT_TRUE(Outlined(chair, false));
    EXPECT_TRUE(Ok(d.ExpectVisible(Hint, false)));
    // On again, the chair is found where it stands.
    FeatureSwitches::FitAndClearance.Set(true);
    d.Frames(2);
    EXPECT_TRUE(Check()->ThroughWall(chair));

    // Pulled back into the room, it fits.
    ASSERT_TRUE(Drag(*app, chair, start, [&] { return !Check()->Flagged(chair); }));
    EXPECT_TRUE(Ok(d.ExpectVisible(Hint, false)));
    EXPECT_TRUE(Outlined(chair, false));
}

}  // namespace
}  // namespace furnish::testing
