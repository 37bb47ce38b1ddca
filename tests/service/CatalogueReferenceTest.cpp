// The catalogue against the reference service running in this process, seeded with the build's
// demo furniture: the demo tree, paging with filters, and a model downloaded, loaded and cached.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>
#include <utility>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "server/Service.h"
#include "service/Category.h"
#include "service/ModelInfo.h"
#include "service/ModelTemplate.h"
#include "service/WWWManager.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/ReferenceServiceFixture.h"
#include "tests/support/TempDir.h"

namespace furnish::testing {
namespace {

// One run carries the whole chain, each stage feeding the next: the category tree supplies the ids
// for paging, a narrowed page supplies the record whose file is downloaded, and that file is then
// loaded into the record. An ASSERT guards each value the next stage depends on, so a broken stage
// ends the test instead of reading an empty list.
TEST(ServiceReferenceTest, DemoCatalogueLoadsPagesAndDownloads) {
    testsupport::TempDir dir;
    server::Options options = testsupport::ReferenceServiceFixture::TestOptions(dir.Path() / "service");
    options.demoAssetsDir = FURNISH_DEMO_ASSETS_DIR;
    testsupport::ReferenceServiceFixture reference;
    // Start reports trouble as text, so comparing with the empty string prints the reason when the
    // service does not come up.
    ASSERT_EQ(reference.Start(std::move(options)), "");

    {
        // The engine lives in this inner block, so it is gone before the caches are cleared and
        // the service is stopped below.
        platform::Engine engine;
        platform::Application::SetDataRoot((dir.Path() / "app").string());
        WWWManager* manager = platform::GameObject::Create("WWWManager")->AddComponent<WWWManager>();
        Screen* screen = platform::GameObject::Create("Screen")->AddComponent<Screen>();
        auto runUntil = [&](const std::function<bool()>& done) {
            // The limit keeps a lost answer from hanging the test: 200000 frames with at least 200
            // microseconds of sleep each come to 40 seconds or more. The sleep leaves the
            // service's threads time to answer.
            for (int frame = 0; frame < 200000 && !done(); ++frame) {
                engine.RunFrame();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            // Asking once more counts a condition that became true in the very last frame.
            return done();
        };

        // The demo tree: 7 first-level and 25 second-level categories, each asked for once.
        int calls = 0, level2 = 0, baseData = 0, failures = 0;
        // The counters alone would accept one category reported twice and another missed. 25
        // reports together with 25 distinct keys prove that each key came exactly once.
        std::set<std::string> level2Keys, baseDataKeys;
        manager->GetARData(
            [&](WebResponds r, const std::string&) { ++calls, failures += r != WebResponds::Success; },
            [&](WebResponds r, const std::string& key, const auto&) {
                ++level2, failures += r != WebResponds::Success;
                level2Keys.insert(key);
            },
            [&](WebResponds r, const std::string& key, const auto& brands, const auto&, const auto&,
                const auto&) {
                // The comparison and the || bind tighter than +=, so a report adds one failure at
                // most, whether its result was bad, its brand list was empty, or both.
                ++baseData, failures += r != WebResponds::Success || brands.empty();
                baseDataKeys.insert(key);
            });
        // The counts are compared for equality, so a surplus report seen in the same frame also
        // fails here, after the frame limit runs out.
        ASSERT_TRUE(runUntil([&] { return calls == 1 && level2 == 7 && baseData == 25; }));
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(level2Keys.size(), 7u);
        EXPECT_EQ(baseDataKeys.size(), 25u);
        ASSERT_EQ(manager->CategorieList.size(), 7u);
        const Category& first = *manager->CategorieList[0];
        EXPECT_EQ(first.ID, "1");
        EXPECT_EQ(first.Name, "沙发");
        ASSERT_EQ(first.Category2List.size(), 4u);

        // Paging through the first tab: full pages of 6, then a short one, then nothing.
        auto page = [&](const std::string& category2, const std::string& brand, int index) {
            // The request runs as a routine on the screen and this helper drives the engine until
            // its callback has fired, which turns an asynchronous page into a plain return value.
            // Empty strings leave a filter unset.
            std::vector<std::shared_ptr<ModelInfo>> models;
            bool done = false;
            screen->StartRoutine(manager->GetVRModelListByPage(first.ID, category2, brand, "", "", "",
                                                               std::to_string(index), "6",
                                                               [&](WebResponds r, const auto& list) {
                                                                   EXPECT_EQ(r, WebResponds::Success);
                                                                   models = list;
                                                                   done = true;
                                                               }));
            EXPECT_TRUE(runUntil([&] { return done; }));
            return models;
        };
        std::set<std::string> seen;
        // Starting at a full page's size lets the first page pass the check on its predecessor.
        size_t lastSize = 6;
        int index = 1;
        // Page numbers start at 1 and the loop ends at the first empty page. With 14 models the
        // pages would hold 6, 6 and 2, and index would stop at 4.
        for (;; ++index) {
            auto models = page("", "", index);
            if (models.empty()) break;
            EXPECT_LE(models.size(), 6u);
            // This looks at the page before the current one: if that was short, a further page
            // with models in it is an error.
            EXPECT_EQ(lastSize, 6u) << "only the last page may be short";
            lastSize = models.size();
            for (auto& m : models) {
                // The insert fails for an id already seen, so a model repeated on the same or a
                // later page is caught.
                EXPECT_TRUE(seen.insert(m->ID).second) << m->ID;
                EXPECT_EQ(m->ModelPath, reference.endpoints().ArIP + "Models/Android/" + m->ID + ".bundle");
                EXPECT_TRUE(m->PicPath.starts_with(reference.endpoints().PicIP));
            }
        }
        // index is the number of the empty page, so more than 2 means at least two pages held
        // models and paging really took place.
        EXPECT_GT(index, 2);

        // A second-level category and one of its brands narrow the list.
        const Category2& sofas3 = *first.Category2List[0];
        auto narrowed = page(sofas3.ID, sofas3.BrandList.at(0)->ID, 1);
        ASSERT_FALSE(narrowed.empty());
        // Strictly fewer models than the unfiltered total shows that the filter took effect; the
        // loop below shows that it added none.
        EXPECT_LT(narrowed.size(), seen.size());
        for (auto& m : narrowed)
            EXPECT_TRUE(seen.count(m->ID)) << m->ID;

        // The model file and the thumbnail of the first model.
        const ModelInfo& model = *narrowed[0];
        // Loading doubles as "no final report yet", here and for the picture, because the
        // callbacks skip reports with that value.
        DownLoadResponds fileResult = DownLoadResponds::Loading;
        std::string filePath;
        manager->DownLoadAB(model.ModelPath, [&](DownLoadResponds r, float, auto, const std::string& path,
                                                 const std::string&) {
            if (r != DownLoadResponds::Loading) fileResult = r, filePath = path;
        });
        DownLoadResponds pictureResult = DownLoadResponds::Loading;
        manager->DownloadTexture2(model.PicPath, [&](DownLoadResponds r, float, auto picture) {
            // A final report without a picture is turned into Fail, so the check on Success below
            // also proves that a picture arrived.
            if (r != DownLoadResponds::Loading) pictureResult = picture ? r : DownLoadResponds::Fail;
        });
        // Both transfers are under way together, and the wait ends only when each has its final
        // report.
        ASSERT_TRUE(runUntil([&] {
            return fileResult != DownLoadResponds::Loading && pictureResult != DownLoadResponds::Loading;
        }));
        EXPECT_EQ(fileResult, DownLoadResponds::Success);
        EXPECT_EQ(filePath, platform::Application::persistentDataPath() + "/" + model.ID + ".bundle");
        // file_size throws when the file does not exist, so a wrong path fails the test as well.
        EXPECT_GT(std::filesystem::file_size(filePath), 0u);
        EXPECT_EQ(pictureResult, DownLoadResponds::Success);

        // The downloaded file loads as the model's template, which the record caches.
        ModelInfo& record = *narrowed[0];
        screen->StartRoutine(WebParameter::LoadABLocal(
            filePath, record.ID, [&](DownLoadResponds r, float p, auto go, auto& f, auto& n) {
                // The reports are passed on unchanged, so the record fills itself through its own
                // callback; the test then watches the record, not a flag of its own.
                record.ABDownloadCallBack(r, p, go, f, n);
            }));
        ASSERT_TRUE(runUntil([&] { return record.DownLoadValue == 1.0f; }));
        ASSERT_TRUE(record.ARObject);
        // Comparing the raw pointers shows that the cache and the record share one object, not two
        // equal ones.
        EXPECT_EQ(WebParameter::ModelAssetDict[record.ID].Get(), record.ARObject.Get());
        EXPECT_GT(ModelTemplate::ModelOf(record.ARObject)->triangleCount, 0u);
    }
    // The caches are static and outlive the engine, so they are emptied here to keep this test's
    // objects out of later ones.
    WebParameter::ModelAssetDict.clear();
    WebParameter::TextureDict.clear();
    reference.Stop();
}

}  // namespace
}  // namespace furnish::testing
