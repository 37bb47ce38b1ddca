// Models loaded from a downloaded file or straight from memory, and the model cache.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/assets/BundleWriter.h"
#include "platform/assets/GlbContainer.h"
#include "platform/assets/GltfCompressor.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/engine/Object.h"
#include "platform/model/ModelObject.h"
#include "platform/physics/BoxCollider.h"
#include "service/ModelInfo.h"
#include "service/ModelTemplate.h"
#include "service/WebParameter.h"
#include "tests/service/DownloadFixture.h"

namespace furnish::testing {
namespace {

// A bundle whose one model is a Draco-compressed triangle whose stream declares more vertices
// than the glTF's POSITION accessor holds.
std::vector<std::uint8_t> ModelClaimingMoreVerticesThanItHolds() {
    // The triangle is written as a plain GLB, compressed, and only then taken apart and edited.
    // The order matters: an accessor changed before the compression would be changed along with
    // the mesh the compressor reads, and the two would agree again.
    platform::ModelData model;
    platform::ModelPart part;
    part.mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    part.mesh.indices = {0, 1, 2};
    model.parts.push_back(part);
    auto glb = platform::GltfCompressor::Compress(platform::GltfModelWriter::WriteBinary(model).Value(),
                                                  platform::GltfCompressor::Method::Draco);
    auto parts = platform::GlbContainer::Split(glb.Value()).Value();
    nlohmann::json doc = nlohmann::json::parse(parts.json);
    // The Draco stream still describes three vertices, while the accessor now says 2. The
    // accessor's index is looked up through the first primitive's POSITION attribute, so the
    // helper does not depend on the order in which the compressor writes accessors.
    doc["accessors"][doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"].get<int>()]["count"] = 2;
    // The edit was made on a parsed copy. It must go back into parts.json before Join puts the
    // container together, or the bundle would hold the consistent model.
    parts.json = doc.dump();
    platform::BundleWriter writer;
    // EXPECT and not ASSERT, because a fatal assertion leaves with a plain return and does not
    // compile in a function that returns a value.
    EXPECT_TRUE(writer.AddObject("m", platform::BundleObjectKind::Model, parts.Join()));
    return writer.Build();
}

// Adds a way to put chosen bytes into the data folder, so that LoadABLocal can be run on a file
// that no download has made.
class ServiceModelLoadTest : public ServiceDownloadTest {
protected:
    // Creating the folder again is harmless, so a test may call this for several files. CreatFile
    // answers with an empty text when it could not write. That marks the test as failed but does
    // not stop it, and the path is returned either way.
    std::string WriteDataFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::filesystem::create_directories(DataFolder());
        std::string path = (DataFolder() / name).string();
        EXPECT_NE(WebParameter::CreatFile(DataFolder().string(), name, bytes, bytes.size()), "");
        return path;
    }
};

// Follows one bundle from the file through the template to the cache, then loads it a second time
// to show that the cached template answers without the file.
TEST_F(ServiceModelLoadTest, FileLoadGivesATemplateThatTheRecordCachesAndLaterLoadsReuse) {
    const std::string path = WriteDataFile("sofa.bundle", ModelBundleBytes("sofa"));
    Screen* screen = MakeScreen();
    ModelInfo info("sofa-1", "沙发", "Models/Android/sofa.bundle", "sofa.png", "", path, "sofa.bundle");
    ModelReports reports;
    auto record = reports.Record();
    // The record's own callback runs before the recorder. RunUntil waits for the recorder's count,
    // so once it returns the record has already taken the final report.
    screen->StartRoutine(
        WebParameter::LoadABLocal(path, info.ID, [&](auto r, float p, auto go, auto& f, auto& n) {
            info.ABDownloadCallBack(r, p, go, f, n);
            record(r, p, go, f, n);
        }));
    ASSERT_TRUE(RunUntil([&] { return reports.finals > 0; }));
    ASSERT_EQ(reports.last, DownLoadResponds::Success);
    EXPECT_FALSE(reports.loading.empty());
    // A progress of 1 belongs to the final report, so even the largest loading value has to stay
    // below it.
    EXPECT_LT(*std::max_element(reports.loading.begin(), reports.loading.end()), 1.0f);
    EXPECT_EQ(reports.filePath, path);
    ASSERT_TRUE(reports.model);

    // The template: inactive, outside the scenes, named after the model, its first child the
    // visible model, a collider, and the model it was made from on its root.
    platform::GameObject* model = reports.model;
    EXPECT_FALSE(model->activeSelf() && model->ActiveInHierarchy());
    EXPECT_EQ(model->name, "sofa");
    ASSERT_EQ(model->transform()->childCount(), 1);
    EXPECT_EQ(platform::ModelObject::VisibleModel(model), model->transform()->GetChild(0)->gameObject());
    EXPECT_NE(model->GetComponent<platform::BoxCollider>(), nullptr);
    ASSERT_NE(ModelTemplate::ModelOf(model), nullptr);
    EXPECT_EQ(ModelTemplate::ModelOf(model)->data.parts.size(), 1u);
    // Copies carry the same model.
    platform::GameObject* copy = platform::Object::Instantiate(model);
    // What is compared is which model the two point to, not its content: the copy shares the model
    // of its template.
    EXPECT_EQ(ModelTemplate::ModelOf(copy), ModelTemplate::ModelOf(model));

    EXPECT_EQ(info.ARObject.Get(), model);
    EXPECT_EQ(info.DownLoadValue, 1.0f);
    EXPECT_EQ(info.LocalModelPath, path);
    // The key is the id handed to LoadABLocal, "sofa-1", and not the object's name, "sofa". The
    // second load below finds the template by this id.
    ASSERT_EQ(WebParameter::ModelAssetDict.count("sofa-1"), 1u);
    EXPECT_EQ(WebParameter::ModelAssetDict["sofa-1"].Get(), model);

    // Cached: at once, without touching the file (which is gone), with the path given.
    std::filesystem::remove(path);
    ModelReports again;
    screen->StartRoutine(WebParameter::LoadABLocal(path, "sofa-1", again.Record()));
    // No frame is run between StartRoutine and this line. A cached model therefore has to be
    // reported while the routine is being started, with no loading report before it.
    EXPECT_EQ(again.finals, 1);
    EXPECT_TRUE(again.loading.empty());
    EXPECT_EQ(again.last, DownLoadResponds::Success);
    EXPECT_EQ(again.model.Get(), model);
    EXPECT_EQ(again.filePath, path);
    EXPECT_TRUE(TakeDialogs().empty());
}

// Four kinds of bad file must all end in the same way: one Fail report with the path and no model,
// one notice, and nothing in the cache.
TEST_F(ServiceModelLoadTest, UnreadableFilesFailWithTheNotice) {
    struct Case {
        const char* what;
        std::string path;
    };
    const std::string bytes = "FURNISH-PLACEHOLDER-BUNDLE sofa";
    const Case cases[] = {
        {"not a bundle", WriteDataFile("text.bundle", {bytes.begin(), bytes.end()})},
        {"missing", (DataFolder() / "missing.bundle").string()},
        {"empty bundle", WriteDataFile("empty.bundle", platform::BundleWriter().Build())},
        {"a compressed model claiming more than it holds",
         WriteDataFile("claims.bundle", ModelClaimingMoreVerticesThanItHolds())},
    };
    Screen* screen = MakeScreen();
    for (const Case& c : cases) {
        ModelInfo info("m", "m", "", "", "", c.path, "");
        ModelReports reports;
        auto record = reports.Record();
        screen->StartRoutine(
            WebParameter::LoadABLocal(c.path, "m", [&](auto r, float p, auto go, auto& f, auto& n) {
                info.ABDownloadCallBack(r, p, go, f, n);
                record(r, p, go, f, n);
            }));
        ASSERT_TRUE(RunUntil([&] { return reports.finals > 0; })) << c.what;
        EXPECT_EQ(reports.last, DownLoadResponds::Fail) << c.what;
        // A failed load also ends with 1.0, so progress alone does not tell success from failure.
        // The record does not take this value over, which is why its DownLoadValue stays below 1.
        EXPECT_EQ(reports.progress, 1.0f);
        EXPECT_EQ(reports.filePath, c.path);
        EXPECT_FALSE(reports.model);
        // Comparing with a list of one text means one notice for each load. It also relies on
        // TakeDialogs handing over just what has been shown since it was last called, as the
        // screen is shared by all cases.
        EXPECT_EQ(TakeDialogs(), std::vector<std::string>{"模型加载出错|确定"}) << c.what;
        EXPECT_LT(info.DownLoadValue, 1.0f);  // nobody waiting for the model goes on
        EXPECT_TRUE(WebParameter::ModelAssetDict.empty());
    }
}

// Success here means that the bundle could be opened, not that there is a model. Whoever receives
// the report has to test the object as well as the result.
TEST_F(ServiceModelLoadTest, ABundleWhoseFirstObjectIsNoModelLoadsWithoutOne) {
    const std::string path = WriteDataFile("thumb.bundle", PictureBundleBytes());
    Screen* screen = MakeScreen();
    ModelInfo info("t", "t", "", "", "", path, "");
    ModelReports reports;
    auto record = reports.Record();
    screen->StartRoutine(
        WebParameter::LoadABLocal(path, "t", [&](auto r, float p, auto go, auto& f, auto& n) {
            info.ABDownloadCallBack(r, p, go, f, n);
            record(r, p, go, f, n);
        }));
    ASSERT_TRUE(RunUntil([&] { return reports.finals > 0; }));
    EXPECT_EQ(reports.last, DownLoadResponds::Success);
    EXPECT_FALSE(reports.model);
    // A missing model leaves no entry under "t", while the record still counts its load as
    // finished, with a DownLoadValue of 1.
    EXPECT_TRUE(WebParameter::ModelAssetDict.empty());
    EXPECT_EQ(info.DownLoadValue, 1.0f);
}

TEST_F(ServiceModelLoadTest, MemoryDownloadOpensTheBundleWithoutAFile) {
    const std::vector<std::uint8_t> bundle = ModelBundleBytes("chair");
    struct Case {
        const char* what;
        Reply reply;
        DownLoadResponds result;
        bool model;
    };
    // A status of 200 is not enough for success: the third body arrives whole but does not open as
    // a bundle, and fails just as the 404 does.
    const Case cases[] = {
        {"bundle", {200, std::string(bundle.begin(), bundle.end())}, DownLoadResponds::Success, true},
        {"404", {404, "missing"}, DownLoadResponds::Fail, false},
        {"not a bundle", {200, "<html>maintenance</html>"}, DownLoadResponds::Fail, false},
    };
    Screen* screen = MakeScreen();
    for (const Case& c : cases) {
        // The reply is scripted for a path on the server, while the request is built from ArIP.
        // The two meet only because ArIP ends in "/ar/" in this fixture.
        SetReply("/ar/Models/Android/chair.bundle", c.reply);
        ModelReports reports;
        screen->StartRoutine(WebParameter::DownLoadFromMemory(
            WebParameter::ArIP + "Models/Android/chair.bundle", reports.Record()));
        ASSERT_TRUE(RunUntil([&] { return reports.finals > 0; })) << c.what;
        EXPECT_EQ(reports.last, c.result) << c.what;
        EXPECT_EQ(reports.progress, 1.0f);
        EXPECT_EQ(static_cast<bool>(reports.model), c.model) << c.what;
        // With nothing written to disk there is no path to report, so it is empty on success too.
        EXPECT_EQ(reports.filePath, "");
        EXPECT_FALSE(reports.loading.empty());
        EXPECT_TRUE(DataFiles().empty()) << c.what;
    }
    // Two of the three cases failed, yet no notice was shown. This differs from LoadABLocal, which
    // tells the user about a failure itself.
    EXPECT_TRUE(TakeDialogs().empty());
}

// Runs without the service fixture, so it sets the two addresses itself and has to put the shared
// state back at its end.
TEST(ServiceModelInfoTest, RecordFollowsItsLoadAndForgetsItsLocalCopy) {
    platform::Engine engine;
    WebParameter::ArIP = "https://ar/";
    WebParameter::PicIP = "https://pic/";
    ModelInfo info("id", "name", "Models/Android/a.bundle", "a.png", "2024", "/data/a.bundle", "a.bundle");
    EXPECT_EQ(info.ModelPath, "https://ar/Models/Android/a.bundle");
    EXPECT_EQ(info.PicPath, "https://pic/a.png");

    platform::GameObject* first = platform::GameObject::Create("first");
    platform::GameObject* second = platform::GameObject::Create("second");
    info.ABDownloadCallBack(DownLoadResponds::Loading, 0.5f, nullptr, "", "");
    EXPECT_EQ(info.DownLoadValue, 0.5f);
    // A failure changes nothing in the record: the progress stays at 0.5 although 1.0 was
    // reported, and "/elsewhere" does not replace the local path.
    info.ABDownloadCallBack(DownLoadResponds::Fail, 1.0f, nullptr, "/elsewhere", "");
    EXPECT_EQ(info.DownLoadValue, 0.5f);
    EXPECT_EQ(info.LocalModelPath, "/data/a.bundle");
    info.ABDownloadCallBack(DownLoadResponds::Success, 1.0f, first, "/data/a.bundle", "");
    // The second success shows that record and cache follow different rules. The record takes the
    // newest object, while the cache keeps its entry as long as that object is alive.
    info.ABDownloadCallBack(DownLoadResponds::Success, 1.0f, second, "/data/a.bundle", "");
    EXPECT_EQ(info.ARObject.Get(), second);
    EXPECT_EQ(WebParameter::ModelAssetDict["id"].Get(), first);  // the first one stays cached

    // A cached template destroyed since gives way.
    platform::Object::DestroyImmediate(first);
    info.ABDownloadCallBack(DownLoadResponds::Success, 1.0f, second, "/data/a.bundle", "");
    EXPECT_EQ(WebParameter::ModelAssetDict["id"].Get(), second);

    info.isLocal = true;
    info.Image = std::make_shared<platform::Picture>();
    // Clearing forgets what belongs to the local copy: the flag, the object, the path and the
    // progress. The file name and the picture stay.
    info.ClearLocalData();
    EXPECT_FALSE(info.isLocal);
    EXPECT_FALSE(info.ARObject);
    EXPECT_EQ(info.LocalModelPath, "");
    EXPECT_EQ(info.DownLoadValue, 0.0f);
    EXPECT_EQ(info.FileName, "a.bundle");
    EXPECT_NE(info.Image, nullptr);
    // The cache and the addresses are static and outlive this test. Left alone, the cache would
    // still have an entry for "id" from an engine that no longer exists when the next test in the
    // process runs.
    WebParameter::ModelAssetDict.clear();
    WebParameter::Configure(ServiceSettings{});
}

}  // namespace
}  // namespace furnish::testing
