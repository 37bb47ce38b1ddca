/*
 * Follows a model download from the tap on its catalogue item to the file and the index line it
 * leaves in the data folder. The first test holds the bundle at half with a gate, lets it finish,
 * and then starts the app again over the same folder to see the model listed from the index and
 * placed by a tap. The second sends a table of failing and oddly named downloads through a single
 * run and compares the folder's whole contents at the end. Both add their proxy rules before the
 * app starts and read the item's widgets directly to follow its state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "ar/SlamControl.h"
#include "catalogue/LabelColors.h"
#include "catalogue/LocalModelIndex.h"
#include "platform/engine/GameObject.h"
#include "tests/catalogue/CatalogueAppFixture.h"

namespace furnish::testing {
namespace {

constexpr const char* Sofa = "sofa-nordic-3";

// An empty reference counts as not shown, so callers needn't check for null first.
bool Shown(const platform::Ref<platform::GameObject>& go) {
    return go && go->activeSelf();
}

TEST_F(CatalogueAppTest, DownloadWithProgressThenTheNextStartListsItAtOnceAndPlacesIt) {
    auto gate = std::make_shared<testsupport::Gate>();
    StallBody(std::string(Sofa) + ".bundle", gate, false);
    {
        // The block ends this run before the second Start, so two runs don't work on the same data
        // folder at once.
        auto app = Start();
        SignInToGamePanel(*app);
        OpenCatalogue(*app);
        ARObjItem* item = ItemFor(Sofa);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(Shown(item->Mask));
        EXPECT_EQ(item->NameText->color, LabelColors::NotLocal);

        ASSERT_TRUE(app->driver.Tap("ARObjItem_" + std::string(Sofa)).ok);
        // Half the bundle has arrived: the bar shows it and the button waits.
        ASSERT_TRUE(app->RunUntil([&] { return item->LoadingSlider->value() >= 0.4f; }));
        EXPECT_TRUE(Shown(item->LoadingSlider->gameObject()));
        // While the gate is shut only half the bundle has been sent, so the bar can't be full; the
        // 0.4 waited for above leaves some room below that half.
        EXPECT_LT(item->LoadingSlider->value(), 1.0f);
        EXPECT_FALSE(item->Bt->interactable);
        // The index must not name a model whose file is still incomplete, or the next start would
        // list it as downloaded.
        EXPECT_TRUE(IndexLines().empty());

        gate->Open();
        // The mask going away marks the end of the download; the checks below rely on that state.
        ASSERT_TRUE(app->RunUntil([&] { return !Shown(item->Mask); }));
        EXPECT_FALSE(Shown(item->LoadingSlider->gameObject()));
        EXPECT_TRUE(item->Bt->interactable);
        EXPECT_EQ(item->NameText->color, LabelColors::Plain);
        EXPECT_TRUE(item->Info->isLocal);
        EXPECT_EQ(item->Info->FileName, std::string(Sofa) + ".bundle");
        EXPECT_TRUE(std::filesystem::exists(DataFolder() / item->Info->FileName));
        ASSERT_EQ(Panel()->UsedObjItemList.size(), 1u);
        EXPECT_EQ(Panel()->UsedObjItemList[0].Get(), item);

        // One line, with both addresses relative to their services.
        auto lines = IndexLines();
        ASSERT_EQ(lines.size(), 1u);
        auto line = nlohmann::ordered_json::parse(lines[0]);
        EXPECT_EQ(line["ID"], Sofa);
        EXPECT_EQ(line["ModelPath"], "Models/Android/" + std::string(Sofa) + ".bundle");
        EXPECT_EQ(line["PicPath"], "model-" + std::string(Sofa) + ".png");
        EXPECT_EQ(line["Name"], "北欧三人沙发");
        EXPECT_EQ(line["LocalModelPath"], (DataFolder() / item->Info->FileName).string());
    }

    // The next start: the downloaded model is listed, unveiled, as the game panel first shows,
    // before anything has been asked of the service.
    auto app = Start();
    ResumeToGamePanel(*app);
    ARObjItem* item = ItemFor(Sofa);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(Shown(item->Mask));
    EXPECT_EQ(item->NameText->color, LabelColors::Plain);
    EXPECT_TRUE(item->Info->isLocal);
    // The index line holds the path relative to its service, and loading puts the current address
    // in front again, so a stored line doesn't depend on the address of the run that wrote it.
    EXPECT_EQ(item->Info->ModelPath, WebParameter::ArIP + "Models/Android/" + Sofa + ".bundle");
    EXPECT_EQ(item->Info->PicPath, WebParameter::PicIP + "model-" + Sofa + ".png");
    ASSERT_EQ(Panel()->UsedObjItemList.size(), 1u);

    ASSERT_TRUE(app->RunUntilVisible("MainWindow/EquListShowBt"));
    OpenCatalogue(*app);
    EXPECT_EQ(ShownItems().front(), item) << "a listed downloaded model heads the list";
    // The sofa is also on the first page, as the first run showed, so one local item and a page of
    // six must give 6 items and not 7.
    EXPECT_EQ(ShownItems().size(), 6u) << "one item per model";
    ASSERT_TRUE(app->driver.Tap("ARObjItem_" + std::string(Sofa)).ok);
    // With the model already local, the same tap that started a download in the first run now
    // places the object.
    ASSERT_TRUE(app->RunUntil(
        [] { return SlamControl::Instance() && SlamControl::Instance()->arObjectList.size() == 1; }));
    EXPECT_FALSE(Panel()->isShowEquList) << "placing closes the catalogue";
    EXPECT_EQ(IndexLines().size(), 1u);
}

// Downloads that must leave the data folder as it was, or put their file only inside it.
TEST_F(CatalogueAppTest, FailedAndHostileDownloadsKeepTheDataFolderClean) {
    struct Case {
        const char* model;
        const char* rewrittenPath;  // null: the service's own
        enum { Cut, Missing, None } fault;
        bool succeeds;
        const char* storedAs;
    };
    // In the third row the last path segment is "..%2F..%2F..%2Foutside.bundle". The name expected
    // on disk is that segment with its three ".." removed and each %2F kept as plain text, so it
    // holds no separator. The last two rows name the parent folder and the app's own index file,
    // and both must be refused.
    const Case cases[] = {
        {"sofa-leather-3", nullptr, Case::Cut, false, nullptr},
        {"sofa-fabric-3", "Models/Android/no-such-model.bundle", Case::None, false, nullptr},  // a 404
        {"sofa-compact-2", "Models/Android/..%2F..%2F..%2Foutside.bundle", Case::None, true,
         "%2F%2F%2Foutside.bundle"},
        {"sofa-velvet-2", "Models/Android/..", Case::None, false, nullptr},
        {"sofa-rattan-2", "Models/Android/LocalModelInfo.txt", Case::None, false, nullptr},
    };
    std::map<std::string, std::string> paths;
    for (const Case& c : cases) {
        if (c.rewrittenPath) paths[c.model] = c.rewrittenPath;
        // There is no gate here: the reply breaks off at half without waiting.
        if (c.fault == Case::Cut) StallBody(std::string(c.model) + ".bundle", nullptr, true);
    }
    RewriteModelPaths(paths);
    // Whatever a hostile name asks for, the proxy serves a real bundle, so that only the app's
    // own care keeps the file in its place.
    const std::string arPath =
        WebParameter::ArIP.substr(WebParameter::ArIP.find('/', std::string("https://").size()));
    // The rule is stored inside the proxy, so it takes a plain pointer to it. Fetch goes straight
    // to the service, so this request neither meets the rules again nor shows up in the records.
    CatalogueProxy* p = proxy.get();
    proxy->AddRule([p, arPath](const httplib::Request& request, httplib::Response& response,
                               const std::function<httplib::Result()>&) {
        // The target is matched as sent, with its %2F still encoded. "/Models/" is included
        // because that is what a client asks for if it resolves "/Models/Android/.." before
        // sending. The missing bundle of the second row isn't matched and gets the service's own
        // 404.
        const std::string& t = request.target;
        if (!t.ends_with("outside.bundle") && !t.ends_with("/LocalModelInfo.txt") &&
            !t.ends_with("/Android/..") && !t.ends_with("/Models/"))
            return false;
        httplib::Result real = p->Fetch(arPath + "Models/Android/sofa-nordic-3.bundle");
        if (!real) return false;
        response.status = 200;
        response.set_content(real->body, "application/octet-stream");
        return true;
    });
    auto app = Start();
    SignInToGamePanel(*app);
    OpenCatalogue(*app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        ARObjItem* item = ItemFor(c.model);
        ASSERT_NE(item, nullptr);
        const auto shown = ShownItems();
        // An item must be in view to be tapped. With six items, index 5 scrolls the list to its
        // end (0) and index 2 to its top (1).
        const bool lastRow = std::find(shown.begin(), shown.end(), item) - shown.begin() >= 4;
        ScrollListTo(*app, lastRow ? 0.0f : 1.0f);
        auto tapped = app->driver.Tap("ARObjItem_" + std::string(c.model));
        ASSERT_TRUE(tapped.ok) << tapped.message;
        // Waits for either outcome, so a case that ends the wrong way fails in the checks below
        // and not by running out of time.
        ASSERT_TRUE(app->RunUntil([&] { return !Shown(item->Mask) || Shown(item->FailText); }));
        if (c.succeeds) {
            EXPECT_FALSE(Shown(item->FailText));
            EXPECT_EQ(item->Info->FileName, c.storedAs);
            EXPECT_TRUE(std::filesystem::exists(DataFolder() / c.storedAs));
        } else {
            EXPECT_TRUE(Shown(item->FailText));
            EXPECT_FALSE(Shown(item->LoadingSlider->gameObject()));
            EXPECT_FALSE(item->Bt->interactable) << "no second try in this run";
            EXPECT_TRUE(Shown(item->Mask));
            EXPECT_FALSE(item->Info->isLocal);
        }
    }
    // Only the index and the one plain-named file, no partial or temporary file, nothing outside.
    EXPECT_EQ(DataFiles(), (std::vector<std::string>{"%2F%2F%2Foutside.bundle", "LocalModelInfo.txt"}));
    // One case of the five succeeds, so the index has one line; a refused download must not add
    // its own.
    EXPECT_EQ(IndexLines().size(), 1u);
    // The data folder is app/files, so a name that climbed one step would land in app, and one
    // that climbed two would land here.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "outside.bundle"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "app" / "outside.bundle"));
}

}  // namespace
}  // namespace furnish::testing
