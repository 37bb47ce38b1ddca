/*
 * Runs the app against a service started in the test process and reached through a proxy, and
 * holds the steps the catalogue tests share. The constructor starts the service, then the proxy on
 * the port it was given, then configures WebParameter with the proxy's addresses, so that the
 * app's requests pass through the proxy. A test signs in or resumes, opens the catalogue, and then
 * reads the live panels through the static lookups. The proxy rules added here alter replies on
 * their way to the app, so they must be in place before the request they are meant for.
 */
#include "tests/catalogue/CatalogueAppFixture.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/widgets/RectTransform.h"
#include "ui/ScrollRectRef.h"

namespace furnish::testing {

CatalogueAppTest::CatalogueAppTest() {
    server::Options options;
    options.dataDir = (dir.Path() / "service").string();
    options.demoAssetsDir = EmbeddedService::BuiltDemoAssetsDir();
    options.passwordIterations = 1000;  // the stored hash's cost is not what is tested here
    options.log = [](std::string_view) {};
    service = std::make_unique<server::Service>(options);
    server::StartResult started = service->Start();
    EXPECT_TRUE(started.ok) << started.error;
    // The port and the CA file are known only from the start result, so the proxy can't be built
    // before the service has started.
    proxy = std::make_unique<CatalogueProxy>(dir.Path(), started.endpoints.port, started.endpoints.CAFile);

    ServiceSettings settings;
    // Rebase changes only the origin of an address; the path behind it stays, so the service sees
    // the same paths as it would without the proxy.
    settings.userUrl = proxy->Rebase(started.endpoints.UserIP);
    settings.arUrl = proxy->Rebase(started.endpoints.ArIP);
    settings.verificationUrl = proxy->Rebase(started.endpoints.VerificationIP);
    settings.picUrl = proxy->Rebase(started.endpoints.PicIP);
    settings.pictureServiceUrl = proxy->Rebase(started.endpoints.PictureService);
    settings.caFile = proxy->CaFile().string();
    EXPECT_EQ(settings.Complete(), "");
    WebParameter::Configure(settings);
}

CatalogueAppTest::~CatalogueAppTest() {
    // These dictionaries are static and outlive the fixture; entries left in them would be found
    // by the next test in the same process.
    WebParameter::ModelAssetDict.clear();
    WebParameter::TextureDict.clear();
    // The proxy forwards to the service, so it is stopped first, while the service can still
    // answer.
    proxy.reset();
    service->Stop();
    WebParameter::Configure(ServiceSettings{});
}

// A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
void CatalogueAppTest::SignInToGamePanel(AppRun& app) {
    auto& d = app.driver;
    d.Frames(2);
    ASSERT_TRUE(d.SetToggle("ProtocolToggle", true).ok);
    ASSERT_TRUE(d.Type("LoginWindow/UsernameInput", "13800138000").ok);
    ASSERT_TRUE(d.Type("LoginWindow/PasswordInput", "demo1234").ok);
    ASSERT_TRUE(d.Tap("LoginWindow/LoginBt").ok);
    ASSERT_TRUE(app.RunUntilVisible("ScanPanel")) << d.DumpTree().dump(1);
    UIManager::Instance()->GetPanel<ScanPanel>(false, false)->GameMod();
    ASSERT_TRUE(app.RunUntilVisible("MainWindow/EquListShowBt"));
}

void CatalogueAppTest::ResumeToGamePanel(AppRun& app) {
    // Both conditions are polled together, because the panel must be visible in the scene named
    // here and not merely in an earlier one.
    ASSERT_TRUE(app.RunUntil([&] {
        return platform::SceneManager::ActiveSceneName() == "Slam" &&
               app.driver.ExpectVisible("ScanPanel", true).ok;
    }));
    UIManager::Instance()->GetPanel<ScanPanel>(false, false)->GameMod();
}

void CatalogueAppTest::OpenCatalogue(AppRun& app) {
    // The tree has arrived when every second-level category has reported its filters.
    ASSERT_TRUE(app.RunUntil([] { return Window() && Window()->Category2Dict.size() == 25; }));
    auto tapped = app.driver.Tap("MainWindow/EquListShowBt");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    // Six is the page size the window asks for (PageSize=6), so six shown items mean that the
    // first page is in.
    ASSERT_TRUE(app.RunUntil([] { return ShownItems().size() >= 6; }));
    app.driver.Wait(0.8);  // the slide in
}

void CatalogueAppTest::StallBody(const std::string& part, std::shared_ptr<testsupport::Gate> gate, bool cut) {
    proxy->AddRule([part, gate, cut](const httplib::Request& request, httplib::Response& response,
                                     const std::function<httplib::Result()>& upstream) {
        // Returning false passes the request on to the next rule, and in the end to the plain
        // forward.
        if (request.target.find(part) == std::string::npos) return false;
        httplib::Result real = upstream();
        // A failed or non-200 reply isn't stalled. The request is then forwarded a second time by
        // whoever handles it next, since this reply is dropped.
        if (!real || real->status != 200) return false;
        // The content provider runs after this rule has returned and `real` is gone, so the
        // provider shares ownership of the body.
        auto body = std::make_shared<const std::string>(real->body);
        response.set_content_provider(
            body->size(), "application/octet-stream",
            [body, gate, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                // A body of 1001 bytes has half = 500: the call at offset 0 writes bytes 0 to 499,
                // and the call at offset 500 waits for the gate and then either writes the other
                // 501 or, with `cut`, returns false, which ends the transfer short of the
                // announced length.
                const size_t half = body->size() / 2;
                if (offset < half) return sink.write(body->data() + offset, std::min(length, half - offset));
                if (gate) gate->Wait();
                if (cut) return false;
                return sink.write(body->data() + offset, std::min(length, body->size() - offset));
            });
        return true;
    });
}

void CatalogueAppTest::RewriteModelPaths(std::map<std::string, std::string> paths) {
    proxy->AddRule([paths](const httplib::Request& request, httplib::Response& response,
                           const std::function<httplib::Result()>& upstream) {
        if (request.path.find(PageQuery) == std::string::npos) return false;
        httplib::Result real = upstream();
        if (!real) return false;
        // With exceptions switched off, a body that isn't JSON comes back as a discarded value,
        // and the request is left to the other rules.
        auto reply = nlohmann::ordered_json::parse(real->body, nullptr, false);
        if (reply.is_discarded()) return false;
        for (auto& model : reply["Data"]["Data"])
            if (auto it = paths.find(model["Id"].get<std::string>()); it != paths.end())
                model["AndroidModelPath"] = it->second;
        response.status = real->status;
        response.set_content(reply.dump(), "application/json");
        return true;
    });
}

std::vector<std::string> CatalogueAppTest::DataFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder()))
        names.push_back(entry.path().filename().string());
    // A directory iterator has no defined order; sorting lets a test compare the result with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

EquListPanel* CatalogueAppTest::Window() {
    furnish::GamePanel* panel = Panel();
    return panel ? dynamic_cast<EquListPanel*>(panel->EquListPanel.Get()) : nullptr;
}

furnish::GamePanel* CatalogueAppTest::Panel() {
    UIManager* manager = UIManager::Instance();
    return manager ? manager->GetPanel<furnish::GamePanel>(false, false) : nullptr;
}

std::vector<ARObjItem*> CatalogueAppTest::ShownItems() {
    std::vector<ARObjItem*> items;
    EquListPanel* window = Window();
    if (!window || !window->EquListBorn) return items;
    // Children are walked by sibling index, which gives the list order. Inactive children and
    // those without an ARObjItem are skipped.
    for (int i = 0; i < window->EquListBorn->childCount(); ++i) {
        platform::GameObject* child = window->EquListBorn->GetChild(i)->gameObject();
        if (child->activeSelf())
            if (auto* item = child->GetComponent<ARObjItem>()) items.push_back(item);
    }
    return items;
}

ARObjItem* CatalogueAppTest::ItemFor(const std::string& id) {
    EquListPanel* window = Window();
    if (!window) return nullptr;
    // Uses find because operator[] would add an empty entry to the window's own dictionary for an
    // unknown id.
    auto it = window->ARObjItemDict.find(id);
    return it == window->ARObjItemDict.end() ? nullptr : it->second.Get();
}

void CatalogueAppTest::ScrollListTo(AppRun& app, float position) {
    auto* scroll = Window()->EquListLayout->gameObject()->GetComponentInChildren<ScrollRectRef>();
    scroll->SetVerticalNormalizedPosition(position);
    // Movement left over from an earlier drag would otherwise carry the list away from the
    // position just set.
    scroll->StopMovement();
    app.driver.Frames(2);
}

void CatalogueAppTest::PullPastEnd(AppRun& app) {
    // Far enough up to pass the end of a few rows of items, against the list's resistance.
    auto dragged = app.driver.Drag("EquListLayout/EquListScroll", 0.0f, 2400.0f, 0.5);
    ASSERT_TRUE(dragged.ok) << dragged.message;
    app.driver.Frames(2);
}

std::vector<std::string> CatalogueAppTest::IndexLines() const {
    std::vector<std::string> lines;
    std::ifstream in(DataFolder() / "LocalModelInfo.txt");
    // If the index file doesn't exist, the stream is already in a failed state and the loop ends
    // at once, so no file and an empty file both give no lines.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace furnish::testing
