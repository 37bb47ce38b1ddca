#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/EmbeddedService.h"
#include "ar/GamePanel.h"
#include "ar/ScanPanel.h"
#include "catalogue/ARObjItem.h"
#include "catalogue/EquListPanel.h"
#include "server/Service.h"
#include "service/WebParameter.h"
#include "tests/app/AppFixture.h"
#include "tests/catalogue/CatalogueProxy.h"
#include "tests/support/TempDir.h"
#include "ui/UIManager.h"

namespace furnish::testing {

// The app against the reference service (demo catalogue and furniture) behind a recording proxy,
// signed in and on the game panel, for the catalogue's end-to-end tests.
class CatalogueAppTest : public ::testing::Test {
protected:
    static constexpr const char* PageQuery = "Api/VRModel/GetVRModelListByPage";

    CatalogueAppTest();
    ~CatalogueAppTest() override;

    // A fresh start of the app over the same data folder.
    std::unique_ptr<AppRun> Start() { return std::make_unique<AppRun>((dir.Path() / "app").string()); }
    // Signs in with the demo account and moves on to the game panel as the floor tap does.
    void SignInToGamePanel(AppRun& app);
    // Opens the catalogue and waits for the first tab's first page.
    void OpenCatalogue(AppRun& app);

    static EquListPanel* Window();
    static furnish::GamePanel* Panel();
    // The list items shown now, in list order.
    static std::vector<ARObjItem*> ShownItems();
    static ARObjItem* ItemFor(const std::string& id);
    // Pulls the list past its end and lets go.
    static void PullPastEnd(AppRun& app);

    std::filesystem::path DataFolder() const { return dir.Path() / "app" / "files"; }
    // Lines of the local model index.
    std::vector<std::string> IndexLines() const;

    testsupport::TempDir dir;
    std::unique_ptr<server::Service> service;
    std::unique_ptr<CatalogueProxy> proxy;
};

}  // namespace furnish::testing
