// The manifest-driven bundle loader against the reference service's demo bundle set (textures,
// materials that need them, models that need the materials), and against a host that cuts a
// transfer short.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/assets/BundleWriter.h"
#include "platform/assets/Hash128.h"
#include "platform/assets/PictureCodec.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MemoryLogSink.h"
#include "service/LoadModelAsset.h"
#include "service/ModelTemplate.h"
#include "tests/service/DownloadFixture.h"
#include "tests/support/ReferenceServiceFixture.h"
#include "tests/support/TempDir.h"
#include "tools/BundleTool.h"

namespace furnish::testing {
namespace {

namespace fs = std::filesystem;

const std::string Root = "AssetBundles";
const std::string Chair = "chair-dining-wood.bundle";
const fs::path DemoSet = fs::path(FURNISH_DEMO_ASSETS_DIR) / "AssetBundles";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the texture of tex_oak.bundle with a plain picture `size` pixels wide and rebuilds
// the root manifest over `folder`, as a seller publishing a new version would.
void PublishNewTexture(const fs::path& folder, int size) {
    platform::Picture picture;
    picture.width = picture.height = size;
    picture.pixels.assign(std::size_t(size) * size * 4, 200);
    auto png = platform::PictureCodec::EncodePng(picture);
    ASSERT_TRUE(png);
    // The picture keeps the name the shared material refers to.
    const fs::path source = fs::temp_directory_path() / ("furnish-texture-" + std::to_string(size));
    fs::create_directories(source);
    const fs::path file = source / "tex_oak.png";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    ASSERT_TRUE(furnish::tools::BundleTool::Pack((folder / "tex_oak.bundle").string(), {file.string()}, {}));
    ASSERT_TRUE(furnish::tools::BundleTool::Manifest(folder.string(), (folder / Root).string()));
}

// Runs one download task of `loader` to its end, driving `engine`: true when it called back.
bool RunTask(platform::Engine& engine, LoadModelAsset& loader, platform::MemoryLogSink& log,
             const std::string& host, const std::string& asset, const fs::path& local) {
    bool over = false;
    loader.DownLoadAssets2LocalWithDependencies(host, Root, asset, local.string(), [&] { over = true; });
    for (int frame = 0;
         frame < 100000 && !over && !log.Contains("the run stops") && !log.Contains("总依赖文件下载失败");
         ++frame) {
        engine.RunFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return over;
}

// What a load from the folder reported, in order, and the template it handed over.
struct FolderLoad {
    std::vector<DownLoadResponds> reports;
    platform::Ref<platform::GameObject> model;
};

// Loads `object` of `asset` from `local` through `loader`, driving `engine` until it reports an end.
FolderLoad LoadFromFolder(platform::Engine& engine, LoadModelAsset& loader, const std::string& asset,
                          const std::string& object, const fs::path& local) {
    FolderLoad load;
    loader.GetLoadAssetFromLocalFile(
        Root, asset, object, local.string(),
        [&load](DownLoadResponds responds, float, platform::Ref<platform::GameObject> model,
                const std::string&, const std::string&) {
            load.reports.push_back(responds);
            if (model) load.model = model;
        });
    EXPECT_TRUE(load.reports.empty() || load.reports.back() == DownLoadResponds::Loading)
        << "the bundles load on the worker: nothing ends before a frame has run";
    for (int frame = 0; frame < 100000; ++frame) {
        if (!load.reports.empty() && load.reports.back() != DownLoadResponds::Loading) break;
        engine.RunFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return load;
}

class BundleSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(DemoSet / Root)) << "the build packs the demo bundle set";
        platform::Debug::AddSink(log);
        platform::Application::SetDataRoot((dir.Path() / "app").string());
        loader = platform::GameObject::Create("LoadModelAsset")->AddComponent<LoadModelAsset>();
    }
    void TearDown() override { platform::Debug::RemoveSink(log); }

    bool RunTask(const std::string& host, const std::string& asset) {
        return testing::RunTask(engine, *loader, *log, host, asset, local);
    }

    testsupport::TempDir dir;
    fs::path local = dir.Path() / "bundles";
    std::shared_ptr<platform::MemoryLogSink> log = std::make_shared<platform::MemoryLogSink>();
    // Stopped after the engine, which takes the app's HTTP client and its connections with it.
    testsupport::ReferenceServiceFixture reference;
    platform::Engine engine;
    LoadModelAsset* loader = nullptr;
};

class BundleSetReferenceTest : public BundleSetTest {
protected:
    void SetUp() override {
        BundleSetTest::SetUp();
        server::Options options = testsupport::ReferenceServiceFixture::TestOptions(dir.Path() / "service");
        options.demoAssetsDir = FURNISH_DEMO_ASSETS_DIR;
        options.logRequests = true;
        options.log = [this](std::string_view line) {
            if (line.find("/AssetBundles/") == std::string_view::npos) return;
            std::lock_guard lock(mutex);
            const std::string text(line);
            const auto start = text.find("/AssetBundles/") + 14;
            fetched.push_back(text.substr(start, text.find(' ', start) - start));
        };
        ASSERT_EQ(reference.Start(std::move(options)), "");
        host = reference.endpoints().ArIP + "AssetBundles";
    }

    std::vector<std::string> TakeFetched() {
        std::lock_guard lock(mutex);
        return std::exchange(fetched, {});
    }

    std::string host;
    std::mutex mutex;
    std::vector<std::string> fetched;
};

TEST_F(BundleSetReferenceTest, FetchesOnlyWhatChangedInDependencyOrder) {
    // First run: the manifest, then the chair's dependencies from the deepest, the chair, and the
    // manifest again, last.
    ASSERT_TRUE(RunTask(host, Chair));
    EXPECT_EQ(TakeFetched(),
              (std::vector<std::string>{Root, "tex_oak.bundle", "mat_oak.bundle", Chair, Root}));
    for (const char* name : {"tex_oak.bundle", "mat_oak.bundle", "chair-dining-wood.bundle", "AssetBundles"})
        EXPECT_EQ(ReadAll(local / name), ReadAll(DemoSet / name)) << name;
    EXPECT_TRUE(log->Contains("chair-dining-wood.bundle成功保存到本地~"));

    // Nothing changed: only the manifest, which always counts as changed.
    ASSERT_TRUE(RunTask(host, Chair));
    EXPECT_EQ(TakeFetched(), (std::vector<std::string>{Root, Root}));
    EXPECT_TRUE(log->Contains("无需下载:tex_oak.bundle"));

    // One shared texture changes on the service: it and the manifest.
    PublishNewTexture(dir.Path() / "service" / "assetbundles", 8);
    ASSERT_TRUE(RunTask(host, Chair));
    EXPECT_EQ(TakeFetched(), (std::vector<std::string>{Root, "tex_oak.bundle", Root}));

    // Loading from the folder brings the dependencies first: the chair's parts wear the new texture
    // through the shared material. The bar moves, then one Success hands the template over.
    FolderLoad chair = LoadFromFolder(engine, *loader, Chair, "chair-dining-wood", local);
    ASSERT_FALSE(chair.reports.empty());
    EXPECT_EQ(chair.reports.back(), DownLoadResponds::Success);
    EXPECT_EQ(std::count(chair.reports.begin(), chair.reports.end(), DownLoadResponds::Loading),
              std::ptrdiff_t(chair.reports.size()) - 1);
    ASSERT_TRUE(chair.model);
    auto model = ModelTemplate::ModelOf(chair.model.Get());
    ASSERT_TRUE(model);
    ASSERT_FALSE(model->data.parts.empty());
    for (const platform::ModelPart& part : model->data.parts) {
        ASSERT_TRUE(part.mesh.baseColorTexture);
        EXPECT_EQ(part.mesh.baseColorTexture->width, 8);
    }
    // The bound copy is the template's; the bundle's own model keeps the file's look.
    ASSERT_TRUE(loader->LoadedObjects().contains("chair-dining-wood"));
    EXPECT_NE(loader->LoadedObjects().at("chair-dining-wood").model, model);
    EXPECT_TRUE(loader->LoadedObjects().contains("oak.material"));

    // The depth-first form loads the same set.
    auto recursion = [&](const std::string& asset) {
        std::optional<bool> done;
        loader->RecursionLoadAssetFromLocalFile(Root, asset, local.string(), [&done](bool ok) { done = ok; });
        for (int frame = 0; frame < 100000 && !done; ++frame) {
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done;
    };
    EXPECT_EQ(recursion("sofa-fabric-3.bundle"), std::optional<bool>(false))
        << "the sofa's bundles were never fetched into this folder";
    ASSERT_TRUE(RunTask(host, "sofa-fabric-3.bundle"));
    EXPECT_EQ(recursion("sofa-fabric-3.bundle"), std::optional<bool>(true));
    EXPECT_TRUE(loader->LoadedObjects().contains("tex_linen.png"));
    EXPECT_TRUE(loader->LoadedObjects().contains("sofa-fabric-3"));
}

// A folder damaged after a run (a bundle cut short on the disk, one missing, no manifest, an
// object the bundle does not hold): the load fails once, at the end, saying why, and hands nothing.
TEST_F(BundleSetTest, ADamagedFolderFailsTheLoadOnceWithTheReason) {
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* object;
        const char* logged;
    };
    const Case cases[] = {
        {"a material cut short",
         [&] { fs::resize_file(local / "mat_oak.bundle", fs::file_size(local / "mat_oak.bundle") / 2); },
         "chair-dining-wood", "bundle truncated"},
        {"a texture missing", [&] { fs::remove(local / "tex_oak.bundle"); }, "chair-dining-wood",
         "tex_oak.bundle"},
        {"no manifest", [&] { fs::remove(local / Root); }, "chair-dining-wood", "no local manifest"},
        {"no such object", [] {}, "no-such-chair", "holds no model named 'no-such-chair'"},
    };
    for (const Case& c : cases) {
        fs::remove_all(local);
        fs::copy(DemoSet, local, fs::copy_options::recursive);
        c.damage();
        log->Clear();
        FolderLoad load = LoadFromFolder(engine, *loader, Chair, c.object, local);
        ASSERT_FALSE(load.reports.empty()) << c.name;
        EXPECT_EQ(load.reports.back(), DownLoadResponds::Fail) << c.name;
        EXPECT_EQ(std::count(load.reports.begin(), load.reports.end(), DownLoadResponds::Fail), 1) << c.name;
        EXPECT_FALSE(load.model) << c.name;
        EXPECT_TRUE(log->Contains(c.logged)) << c.name;
    }
    // Mended, it loads.
    fs::remove_all(local);
    fs::copy(DemoSet, local, fs::copy_options::recursive);
    FolderLoad mended = LoadFromFolder(engine, *loader, Chair, "chair-dining-wood", local);
    ASSERT_FALSE(mended.reports.empty());
    EXPECT_EQ(mended.reports.back(), DownLoadResponds::Success);
    EXPECT_TRUE(mended.model);
}

TEST_F(BundleSetReferenceTest, AMissingManifestOrUnlistedBundleEndsTheRunWithoutCallingBack) {
    EXPECT_FALSE(RunTask(reference.endpoints().ArIP + "NoSuchFolder", Chair));
    EXPECT_TRUE(log->Contains("总依赖文件下载失败~~~"));
    log->Clear();
    EXPECT_FALSE(RunTask(host, "no-such.bundle"));  // unlisted: all-zero hash, then a 404
    EXPECT_FALSE(fs::exists(local / Root));
}

// A host that serves a copy of the demo set and can cut one file's transfer halfway.
class BundleSetCutTest : public ServiceTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(DemoSet / Root)) << "the build packs the demo bundle set";
        fs::copy(DemoSet, published, fs::copy_options::recursive);
        StartServer();
        for (const auto& entry : fs::directory_iterator(published)) {
            const std::string name = entry.path().filename().string();
            SetHandler("/set/" + name,
                       [this, name](const httplib::Request& request, httplib::Response& response) {
                           const std::string body = ReadAll(published / name);
                           if (name == Cut())
                               Streamed(body, nullptr, true)(request, response);
                           else
                               response.set_content(body, "application/octet-stream");
                       });
        }
        host = server->Url("/set");
        loader = platform::GameObject::Create("LoadModelAsset")->AddComponent<LoadModelAsset>();
    }

    bool RunTask(const std::string& asset) {
        return testing::RunTask(*engine, *loader, *log, host, asset, local);
    }
    void SetCut(std::string name) {
        std::lock_guard lock(cutMutex);
        cut = std::move(name);
    }
    std::string Cut() {
        std::lock_guard lock(cutMutex);
        return cut;
    }

    fs::path published = dir.Path() / "published";
    fs::path local = dir.Path() / "bundles";
    std::string host;
    LoadModelAsset* loader = nullptr;
    std::mutex cutMutex;
    std::string cut;
};

TEST_F(BundleSetCutTest, ACutTransferLeavesNothingTheManifestVouchesFor) {
    // First run, the material's transfer cut: the texture before it is in place, nothing after it,
    // and no manifest.
    SetCut("mat_oak.bundle");
    EXPECT_FALSE(RunTask(Chair));
    EXPECT_TRUE(fs::exists(local / "tex_oak.bundle"));
    EXPECT_FALSE(fs::exists(local / "mat_oak.bundle"));
    EXPECT_FALSE(fs::exists(local / Chair));
    EXPECT_FALSE(fs::exists(local / Root));
    for (const auto& entry : fs::directory_iterator(local))
        EXPECT_EQ(entry.path().extension(), ".bundle") << "no temporary file is left: " << entry.path();

    // The next run completes.
    SetCut("");
    log->Clear();
    ASSERT_TRUE(RunTask(Chair));
    EXPECT_EQ(ReadAll(local / Root), ReadAll(published / Root));

    // A new texture is published and its transfer cut: the old copy stays, still the one the old
    // manifest lists, and the next run fetches it.
    const std::string oldTexture = ReadAll(local / "tex_oak.bundle");
    const std::string oldManifest = ReadAll(local / Root);
    PublishNewTexture(published, 16);
    SetCut("tex_oak.bundle");
    log->Clear();
    EXPECT_FALSE(RunTask(Chair));
    EXPECT_EQ(ReadAll(local / "tex_oak.bundle"), oldTexture);
    EXPECT_EQ(ReadAll(local / Root), oldManifest);
    SetCut("");
    log->Clear();
    ASSERT_TRUE(RunTask(Chair));
    EXPECT_EQ(ReadAll(local / "tex_oak.bundle"), ReadAll(published / "tex_oak.bundle"));
    EXPECT_EQ(ReadAll(local / Root), ReadAll(published / Root));
}

TEST_F(BundleSetCutTest, ABundleThatIsNotWhatTheManifestListsIsRefused) {
    // The host's texture changed without a new manifest: the download is refused, nothing after it
    // is fetched and nothing is kept.
    const std::string listed = ReadAll(published / Root);
    PublishNewTexture(published, 4);
    std::ofstream(published / Root, std::ios::binary | std::ios::trunc) << listed;
    EXPECT_FALSE(RunTask(Chair));
    EXPECT_TRUE(
        log->Contains("tex_oak.bundle is refused: its content hash is not the one the manifest lists"));
    EXPECT_FALSE(fs::exists(local / "tex_oak.bundle"));
    EXPECT_FALSE(fs::exists(local / Root));
}

}  // namespace
}  // namespace furnish::testing
