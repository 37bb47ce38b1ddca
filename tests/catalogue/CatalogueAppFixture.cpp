#include "tests/catalogue/CatalogueAppFixture.h"

#include <fstream>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/widgets/RectTransform.h"
#include "ui/ScrollRectRef.h"

namespace furnish::testing {

CatalogueAppTest::CatalogueAppTest() {
    server::Options options;
    options.dataDir = (dir.Path() / "service").string();
    options.demoAssetsDir = EmbeddedService::BuiltDemoAssetsDir();
    options.passwordIterations = 1000;  // the stored hash's cost is not what is tested here
    options.threads = 16;
    options.log = [](std::string_view) {};
    service = std::make_unique<server::Service>(options);
    server::StartResult started = service->Start();
    EXPECT_TRUE(started.ok) << started.error;
    proxy = std::make_unique<CatalogueProxy>(dir.Path(), started.endpoints.port, started.endpoints.CAFile);

    ServiceSettings settings;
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
    WebParameter::ModelAssetDict.clear();
    WebParameter::TextureDict.clear();
    proxy.reset();
    service->Stop();
    WebParameter::Configure(ServiceSettings{});
}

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

void CatalogueAppTest::OpenCatalogue(AppRun& app) {
    // The tree has arrived when every second-level category has reported its filters.
    ASSERT_TRUE(app.RunUntil([] { return Window() && Window()->Category2Dict.size() == 25; }));
    auto tapped = app.driver.Tap("MainWindow/EquListShowBt");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    ASSERT_TRUE(app.RunUntil([] { return ShownItems().size() >= 6; }));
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
    auto it = window->ARObjItemDict.find(id);
    return it == window->ARObjItemDict.end() ? nullptr : it->second.Get();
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
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace furnish::testing
