#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ar/ARObject.h"
#include "desktop/ArSceneHooks.h"
#include "desktop/ArSession.h"
#include "plans/ProjectPlanWindow.h"
#include "tests/catalogue/CatalogueAppFixture.h"

namespace furnish::testing {

// The app in the demo living room with its AR device, against the reference service behind the
// recording proxy: signed in, the floor scanned and tapped, furniture placed from the catalogue.
class PlanAppTest : public CatalogueAppTest {
protected:
    // A driver command's outcome, with its message when it failed.
    static ::testing::AssertionResult Ok(const platform::AutomationResult& result) {
        return result.ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << result.message;
    }

    ~PlanAppTest() override;

    // A start of the app with the room (a shipped room's name), its AR device on `seed` (the
    // program's own is 1), the scene hooks and the camera hooks.
    std::unique_ptr<AppRun> StartInRoom(const std::string& roomName = "living-room", std::uint64_t seed = 7);
    // Signs in with the demo account on the form (a start with a stored token signs in by itself).
    void SignIn(AppRun& app);
    // Looks at the floor and taps it: the game panel shows.
    void ScanAndTap(AppRun& app);
    // Opens the catalogue on category `tab`, downloads `modelId` when it is not on the device yet,
    // and places it; waits until the piece stands fully grown.
    void Place(AppRun& app, const std::string& tab, const std::string& modelId);
    // Waits in real time (replies come from the network) for a dialog with `message`.
    static ::testing::AssertionResult WaitDialog(AppRun& app, const std::string& message);
    // The same for `path` showing `text`.
    static ::testing::AssertionResult WaitText(AppRun& app, const std::string& path, const std::string& text);
    // Opens the personal centre on its plans page.
    void OpenPlans(AppRun& app);

    std::vector<platform::AutomationPiece> Pieces() const { return sceneHooks.Pieces(); }
    // The world box of everything a piece's visible model draws.
    static void WorldBox(const ARObject* piece, platform::Vector3& lo, platform::Vector3& hi);
    static ProjectPlanWindow* PlanWindow();
    static ProjectPlanItem_Total* Card(const std::string& planId);
    // The plan ids of the demo account, newest first, read straight from the service.
    std::vector<std::string> PlanIds();
    // Submits a plan for the signed-in user through the app's service client.
    void Submit(AppRun& app, std::vector<ProjectPlanData> dataList);
    // Each model's "Config" text of a plan as the service keeps it, in plan order.
    std::vector<std::pair<std::string, std::string>> Configs(const std::string& planId);

    std::unique_ptr<ArSession> ar;
    ArSceneHooks sceneHooks;

private:
    // A request target at the AR model service for `api` with the app's token.
    static std::string ServiceTarget(const std::string& api);
};

}  // namespace furnish::testing
