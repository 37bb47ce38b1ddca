/*
 * Takes the running app from its start to a furnished room, then reads the outcome back from the
 * app's own objects and from the service. The usual order is StartInRoom, SignIn, ScanAndTap,
 * Place: each step waits for a screen or scene that the one before leads to. The AR session is
 * held in the fixture while the app goes to the test. An ASSERT in a void helper ends that helper
 * only; the calling test runs on with the failure recorded.
 */
#include "tests/plans/PlanAppFixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "account/PersonalPanel.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/MeshRenderer.h"
#include "ui/UIManager.h"

namespace furnish::testing {

using Json = nlohmann::ordered_json;

void PlanAppTest::WorldBox(const ARObject* piece, platform::Vector3& lo, platform::Vector3& hi) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starts inside out, so the first box replaces both corners. Boxes spanning x 0 to 1 and 0.5
    // to 2 join to 0 to 2. A piece without any bounds leaves lo at plus and hi at minus infinity.
    lo = {inf, inf, inf}, hi = {-inf, -inf, -inf};
    for (auto* renderer : piece->ARShowObject->GetComponentsInChildren<platform::MeshRenderer>()) {
        platform::Vector3 a, b;
        if (!renderer->GetWorldBounds(a, b)) continue;
        lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
        hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
    }
}

PlanAppTest::~PlanAppTest() {
    // The body runs before any member or base class is torn down, so the session ends while the
    // rest of the fixture still stands.
    ar.reset();
}

std::unique_ptr<AppRun> PlanAppTest::StartInRoom(const std::string& roomName, std::uint64_t seed) {
    // A session is tied to the engine of one app, so an earlier one goes before the next app
    // starts.
    ar.reset();
    auto app = Start();
    std::string error;
    auto room = ArSession::LoadRoom(roomName, error);
    // EXPECT and not ASSERT, since gtest's fatal checks can only be used in functions that return
    // void.
    EXPECT_TRUE(room) << error;
    ar = std::make_unique<ArSession>(app->engine, room, seed);
    app->driver.SetCameraHooks(&ar->cameraHooks());
    app->driver.SetSceneHooks(&sceneHooks);
    return app;
}

void PlanAppTest::SignIn(AppRun& app) {
    auto& d = app.driver;
    d.Frames(2);
    ASSERT_TRUE(Ok(d.SetToggle("ProtocolToggle", true)));
    ASSERT_TRUE(Ok(d.Type("LoginWindow/UsernameInput", "13800138000")));
    ASSERT_TRUE(Ok(d.Type("LoginWindow/PasswordInput", "demo1234")));
    // Returns right after the tap without waiting for the login to finish; ScanAndTap waits for
    // the scene that follows.
    ASSERT_TRUE(Ok(d.Tap("LoginWindow/LoginBt")));
}

void PlanAppTest::Submit(AppRun& app, std::vector<ProjectPlanData> dataList) {
    // -1 means no answer yet. The count is shared with the callback, so the number stays alive
    // even if the reply comes after the wait has given up and this function has returned.
    auto saved = std::make_shared<int>(-1);
    WWWManager* manager = WWWManager::Instance();
    ASSERT_NE(manager, nullptr);
    manager->StartRoutine(manager->AddProgram(
        std::move(dataList),
        [saved](WebResponds result, const std::string&) { *saved = static_cast<int>(result); }));
    ASSERT_TRUE(app.RunUntil([saved] { return *saved >= 0; }));
    ASSERT_EQ(*saved, static_cast<int>(WebResponds::Success));
}

void PlanAppTest::ScanAndTap(AppRun& app) {
    auto& d = app.driver;
    ASSERT_TRUE(app.RunUntil([] { return platform::SceneManager::ActiveSceneName() == "Slam"; }));
    ASSERT_TRUE(Ok(d.CameraPose(0.3f, 1.45f, -1.6f, 0.0f, 10.0f)));
    // Aims at a point on the floor two metres ahead of where the camera was just put, so the scan
    // has floor in view.
    ASSERT_TRUE(Ok(d.CameraLook(0.3f, 0.0f, 0.4f)));
    auto found = d.UntilVisible("ScanPanel/TouchLogo", true, 10);
    ASSERT_TRUE(found.ok) << found.message;
    ASSERT_TRUE(Ok(d.TouchDown(0, 360, 640)));
    ASSERT_TRUE(Ok(d.TouchUp(0)));
    ASSERT_TRUE(Ok(d.UntilVisible("MainWindow/EquListShowBt", true, 5)));
}

void PlanAppTest::Place(AppRun& app, const std::string& tab, const std::string& modelId) {
    auto& d = app.driver;
    // Waits for exactly 25 categories, so a catalogue with another number of them makes this time
    // out.
    ASSERT_TRUE(app.RunUntil([] { return Window() && Window()->Category2Dict.size() == 25; }));
    ASSERT_TRUE(Ok(d.Tap("MainWindow/EquListShowBt")));
    ASSERT_TRUE(app.RunUntil([] { return ShownItems().size() >= 6; }));
    d.Wait(0.8);  // the slide in
    ASSERT_TRUE(Ok(d.Tap("TypeToggleItem_" + tab)));
    // The tab's page replaces the list; tap once the item takes touches.
    const std::string item = "ARObjItem_" + modelId;
    // Compares with ItemFor on every try, as the tab's page may still be replacing the items.
    auto shown = [&] {
        for (ARObjItem* it : ShownItems())
            if (it == ItemFor(modelId)) return true;
        return false;
    };
    ASSERT_TRUE(app.RunUntil(shown));
    d.Wait(0.5);
    // A model that is not on the device yet takes two taps: the first fetches it, the one further
    // down places it. A local model is placed by the single later tap.
    if (!ItemFor(modelId)->Info->isLocal) {
        ASSERT_TRUE(app.RunUntil([&] { return d.Tap(item).ok; })) << d.Tap(item).message;
        ASSERT_TRUE(app.RunUntil([&] { return ItemFor(modelId)->Info->isLocal; }));
    }
    // Counted after any download and just before the placing tap. Success is one piece more, not a
    // new model ID, so the same chair can be placed several times.
    const std::size_t before = Pieces().size();
    ASSERT_TRUE(app.RunUntil([&] { return d.Tap(item).ok; })) << d.Tap(item).message;
    ASSERT_TRUE(app.RunUntil([&] { return Pieces().size() == before + 1; }));
    d.Wait(1.2);  // grown
}

::testing::AssertionResult PlanAppTest::WaitDialog(AppRun& app, const std::string& message) {
    auto open = [&] {
        for (const auto& dialog : app.device.OpenDialogs())
            if (dialog.message == message) return true;
        return false;
    };
    // The message must match in full. After a timeout the dialogs that are open go into the
    // failure text.
    if (app.RunUntil(open)) return ::testing::AssertionSuccess();
    std::string seen;
    for (const auto& dialog : app.device.OpenDialogs())
        seen += " \"" + dialog.message + "\"";
    return ::testing::AssertionFailure()
           << "no dialog \"" << message << "\"; open:" << (seen.empty() ? " none" : seen);
}

::testing::AssertionResult PlanAppTest::WaitText(AppRun& app, const std::string& path,
                                                 const std::string& text) {
    if (app.RunUntilText(path, text)) return ::testing::AssertionSuccess();
    // Runs the check once more after the timeout, only for its message.
    return ::testing::AssertionFailure() << app.driver.ExpectText(path, text).message;
}

void PlanAppTest::OpenPlans(AppRun& app) {
    auto& d = app.driver;
    auto tapped = d.Tap("PersonalBt");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    ASSERT_TRUE(Ok(d.UntilVisible("PersonalPanel/Tabs/ProjectPlanTg", true, 5)));
    ASSERT_TRUE(Ok(d.Tap("ProjectPlanTg")));
}

ProjectPlanWindow* PlanAppTest::PlanWindow() {
    UIManager* manager = UIManager::Instance();
    PersonalPanel* personal = manager ? manager->GetPanel<PersonalPanel>(false, false) : nullptr;
    // Null when the manager or the panel is missing, or when the window held there is of another
    // type, so callers can poll this before the page is open.
    return personal ? dynamic_cast<ProjectPlanWindow*>(personal->ProjectPlanWindow.Get()) : nullptr;
}

ProjectPlanItem_Total* PlanAppTest::Card(const std::string& planId) {
    ProjectPlanWindow* window = PlanWindow();
    if (!window) return nullptr;
    // Looked up with find, because operator[] would add an empty card to the app's own dictionary.
    auto card = window->ItemDict.find(planId);
    return card == window->ItemDict.end() ? nullptr : card->second.Get();
}

std::string PlanAppTest::ServiceTarget(const std::string& api) {
    const std::string& base = WebParameter::ArIP;  // "https://host:port/<folder>/"
    const std::string token = WWWManager::Instance() ? WWWManager::Instance()->Token : "";
    return base.substr(base.find('/', std::string("https://").size())) + api +
           (api.find('?') == std::string::npos ? "?" : "&") + "Token=" + WebParameter::PercentEncode(token);
}

std::vector<std::string> PlanAppTest::PlanIds() {
    std::vector<std::string> ids;
    // Asks for the first page of 50, so plans beyond that are not listed.
    httplib::Result reply =
        proxy->Fetch(ServiceTarget("Api/ApiProgram/GetProgramList?PageIndex=1&PageSize=50"));
    // No reply gives an empty list, the same as a service without plans.
    if (!reply) return ids;
    Json body = Json::parse(reply->body, nullptr, false);
    for (const Json& plan : body["Data"]["Data"])
        ids.push_back(plan["Id"].get<std::string>());
    return ids;
}

std::vector<std::pair<std::string, std::string>> PlanAppTest::Configs(const std::string& planId) {
    std::vector<std::pair<std::string, std::string>> configs;
    httplib::Result reply =
        proxy->Fetch(ServiceTarget("Api/ApiProgram/GetProgramDetail?ProgramId=" + planId));
    if (!reply) return configs;
    Json body = Json::parse(reply->body, nullptr, false);
    // Pairs keep the reply's order and its duplicates: a plan with two equal chairs gives two
    // entries.
    for (const Json& model : body["Data"]["listModel"])
        configs.emplace_back(model["Id"].get<std::string>(), model["Config"].get<std::string>());
    return configs;
}

}  // namespace furnish::testing
