#include <string>
#include <vector>

#include "ar/ScanCoach.h"
#include "platform/host/AutomationScript.h"
#include "platform/xr/ARPlane.h"
#include "tests/ar/ArSceneFixture.h"
#include "ui/FeatureSwitches.h"

namespace furnish::test {
namespace {

using platform::XrTrackingReason;

constexpr const char* kLine = "ScanPanel/ScanCoach/CoachLine";
constexpr const char* kText = "ScanPanel/ScanCoach/CoachLine/CoachText";

// The scan panel in the demo living room, the coach driven through the driver's script commands
// (camera poses and turns, the room's light), as a script would.
class ScanCoachTest : public ArSceneFixture {
protected:
    ScanCoach* Coach() const { return scan->GetComponentInChildren<ScanCoach>(true); }
    // Runs script lines; the first failure ends the test.
    void Run(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            auto r = platform::AutomationScript::RunLine(*driver, line);
            ASSERT_TRUE(r.ok) << line << ": " << r.message;
        }
    }
    void ExpectLine(const char* text, XrTrackingReason reason) {
        auto r = driver->ExpectText(kText, text);
        const platform::XrTrackingState& t = session->trackingState();
        EXPECT_TRUE(r.ok) << r.message << " (tracking: reason " << static_cast<int>(t.reason) << ", turning "
                          << t.turnSpeed << "°/s, grid " << (GridShown() ? "shown" : "hidden") << ", planes "
                          << platform::Object::FindObjectsOfType<platform::ARPlane>().size() << ")";
        EXPECT_TRUE(driver->ExpectVisible(kLine, true).ok);
        EXPECT_EQ(Coach()->shownReason(), reason);
        EXPECT_EQ(Coach()->CoachIcon->picture(), Coach()->Icons[static_cast<size_t>(reason)]);
        EXPECT_NE(Coach()->CoachIcon->picture(), nullptr);
    }
    void ExpectSilent() {
        auto r = driver->ExpectVisible(kLine, false);
        EXPECT_TRUE(r.ok) << r.message;
        EXPECT_EQ(Coach()->shownReason(), XrTrackingReason::None);
    }
    // A new scan, as the toolbar's reset gives one: the coach starts counting again.
    void Rescan() {
        scan->Hide();
        Frame();
        scan->Show();
    }
};

// Each way of losing the floor, from a new scan: nothing for three seconds, then its line.
TEST_F(ScanCoachTest, EachReasonGivesItsLineAfterThreeSeconds) {
    struct Case {
        const char* what;
        std::vector<std::string> before;  // sets the scene up (under a second)
        std::vector<std::string> during;  // runs at least 3.2 s
        const char* line;
        XrTrackingReason reason;
    };
    const std::vector<Case> cases = {
        {"the light turned down over the open floor",
         {"camera pose 0.8 1.4 -1.6 10 50", "room light 0.1"},
         {"wait 3.2"},
         ScanCoach::DarkLine,
         XrTrackingReason::InsufficientLight},
        {"a fast sweep over the floor",
         {"camera pose 0.8 1.4 -1.6 10 50"},
         {"camera turn 1200 0 3.3"},
         ScanCoach::FastLine,
         XrTrackingReason::ExcessiveMotion},
        {"the camera pointed at the ceiling",
         {"camera pose 0.3 1.45 0 0 -70"},
         {"wait 3.2"},
         ScanCoach::FloorLine,
         XrTrackingReason::NoFloorInView},
        {"the camera close to the bare south wall",
         {"camera pose 0.5 1.4 -1.3 180 10"},
         {"wait 3.2"},
         ScanCoach::DetailLine,
         XrTrackingReason::InsufficientFeatures},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run({"room light 1"});
        Rescan();
        Run(c.before);
        ASSERT_NO_FATAL_FAILURE(ExpectSilent());
        Run(c.during);
        ExpectLine(c.line, c.reason);
        EXPECT_TRUE(driver->ExpectVisible("ScanPanel/TouchLogo", false).ok);
    }
}

// One scan through every reason: the line follows the reason, and finding the floor removes it
// (the tap prompt takes over, and the tap still reaches the floor).
TEST_F(ScanCoachTest, TheLineFollowsTheReasonAndGoesWhenTheFloorIsFound) {
    Run({"camera pose 0.3 1.45 0 0 -70", "wait 2.8"});
    ExpectSilent();
    Run({"wait 0.3"});
    ExpectLine(ScanCoach::FloorLine, XrTrackingReason::NoFloorInView);

    Run({"camera pose 0.5 1.4 -1.3 180 10", "wait 0.4"});
    ExpectLine(ScanCoach::DetailLine, XrTrackingReason::InsufficientFeatures);
    Run({"room light 0.1", "wait 0.4"});
    ExpectLine(ScanCoach::DarkLine, XrTrackingReason::InsufficientLight);
    Run({"room light 1", "camera pose 0.8 1.4 -1.6 10 50", "camera turn 360 0 1"});
    ExpectLine(ScanCoach::FastLine, XrTrackingReason::ExcessiveMotion);

    // Held still over the open floor, the floor is found and the line goes.
    Run({"until visible ScanPanel/TouchLogo 5"});
    ExpectSilent();
    Tap(Centre());
    EXPECT_EQ(control->ControlMod, ARControlMod::OBJControl);
    EXPECT_TRUE(driver->ExpectVisible("GamePanel", true).ok);
}

// A passing reason shorter than the settling time leaves the line as it was.
TEST_F(ScanCoachTest, AGlanceDoesNotFlickerTheLine) {
    Run({"camera pose 0.5 1.4 -1.3 180 10", "wait 3.2"});
    ExpectLine(ScanCoach::DetailLine, XrTrackingReason::InsufficientFeatures);
    Run({"camera pose 0.5 1.4 -1.3 180 -60", "frames 5", "camera pose 0.5 1.4 -1.3 180 10", "wait 0.5"});
    ExpectLine(ScanCoach::DetailLine, XrTrackingReason::InsufficientFeatures);
}

// Switched off in the settings, the coach never speaks; on again, it does.
TEST_F(ScanCoachTest, SwitchedOffItStaysSilent) {
    FeatureSwitches::ScanCoach.Set(false);
    Run({"camera pose 0.8 1.4 -1.6 10 50", "room light 0.1", "wait 5"});
    ExpectSilent();
    FeatureSwitches::ScanCoach.Set(true);
    Run({"wait 3.2"});
    ExpectLine(ScanCoach::DarkLine, XrTrackingReason::InsufficientLight);
}

}  // namespace
}  // namespace furnish::test
