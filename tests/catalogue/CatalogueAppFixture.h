#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ar/GamePanel.h"
#include "ar/ScanPanel.h"
#include "catalogue/ARObjItem.h"
#include "catalogue/EquListPanel.h"
#include "desktop/EmbeddedService.h"
#include "server/Service.h"
#include "service/WebParameter.h"
#include "tests/app/AppFixture.h"
#include "tests/catalogue/CatalogueProxy.h"
#include "tests/support/Gate.h"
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
    // A start that signs in by itself (a stored token) and moves on to the game panel.
    void ResumeToGamePanel(AppRun& app);
    // Opens the catalogue and waits for the first tab's first page, the sheet in place.
    void OpenCatalogue(AppRun& app);

    static EquListPanel* Window();
    static furnish::GamePanel* Panel();
    // The list items shown now, in list order.
    static std::vector<ARObjItem*> ShownItems();
    static ARObjItem* ItemFor(const std::string& id);
    // Scrolls the list (1 its top, 0 its end).
    static void ScrollListTo(AppRun& app, float position);
    // Pulls the list past its end and lets go.
    static void PullPastEnd(AppRun& app);

    std::filesystem::path DataFolder() const { return dir.Path() / "app" / "files"; }
    // Answers requests whose target contains `part` with the upstream reply's first half and
    // then waits for `gate` to open, or closes the connection instead when `cut`.
    void StallBody(const std::string& part, std::shared_ptr<testsupport::Gate> gate, bool cut);
    // Page replies give each model of `paths` (id → download path relative to the AR service)
    // its path there.
    void RewriteModelPaths(std::map<std::string, std::string> paths);
    // The names in the app's data folder, sorted.
    std::vector<std::string> DataFiles() const;
    // Lines of the local model index.
    std::vector<std::string> IndexLines() const;

    testsupport::TempDir dir;
    std::unique_ptr<server::Service> service;
    std::unique_ptr<CatalogueProxy> proxy;
};

}  // namespace furnish::testing
