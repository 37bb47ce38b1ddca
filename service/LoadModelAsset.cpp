/*
 * Keeps a local folder of model bundles in step with a host and loads models from that folder. The
 * download routine compares the host's manifest with the local one, fetches what changed and
 * replaces the local manifest last. The load routines read that manifest, load dependencies before
 * the bundle that needs them and gather the objects in loaded_, where the model and its materials
 * are then looked up. The work runs in coroutines, so a load that needs freshly fetched bundles
 * has to wait for the download's callback.
 */
#include "service/LoadModelAsset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/assets/ModelBundle.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
#include "platform/model/ModelObject.h"
#include "service/Json.h"
#include "service/LocalFile.h"
#include "service/ModelTemplate.h"
#include "service/PendingRequest.h"
#include "service/WebClient.h"

namespace furnish {
namespace {

using platform::Debug;
using platform::Hash128;

constexpr float ProgressLogInterval = 0.2f;
constexpr const char* MaterialBindingSuffix = ".materials";
constexpr const char* MaterialSuffix = ".material";

// Names end up in file paths and may come from a downloaded manifest, so one passes only if
// PlainFileName leaves it unchanged.
bool IsPlainName(const std::string& name) {
    return !name.empty() && LocalFile::PlainFileName(name) == name;
}

std::string Join(const std::string& base, const std::string& name) {
    return base + "/" + name;
}

std::string Percent(float fraction) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", double(fraction) * 100.0);
    return text;
}

// Reads without a co_await, unlike LoadManifest below, which waits for the loader. The manifest is
// shared, so it can be returned after the bundle is unloaded.
platform::Result<std::shared_ptr<const platform::BundleManifest>> ReadManifest(const std::string& path) {
    platform::Result<platform::ModelBundle> bundle = platform::ModelBundle::FromFile(path);
    if (!bundle) return platform::Failure{bundle.Error()};
    auto manifest = bundle->LoadManifest();
    bundle->Unload(false);
    return manifest;
}

// The bytes of a downloaded bundle are taken only when they open as a bundle (table and every
// checksum) and, where the host lists a hash, hash to it; the root must hold a manifest.
std::string Refusal(std::span<const std::uint8_t> bytes, const Hash128& hash, bool root) {
    // Zero counts as no hash listed, as for the root, and skips this comparison; the bundle must
    // still open.
    if (!hash.IsZero() && Hash128::OfBytes(bytes) != hash)
        return "its content hash is not the one the manifest lists";
    platform::Result<platform::ModelBundle> bundle =
        platform::ModelBundle::FromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    if (!bundle) return bundle.Error();
    if (root) {
        if (auto manifest = bundle->LoadManifest(); !manifest) return manifest.Error();
    }
    return {};
}

}  // namespace

void LoadModelAsset::DownLoadAssets2LocalWithDependencies(std::string AssetsHost, std::string RootAssetsName,
                                                          std::string AssetName, std::string savePath,
                                                          dlg_OnModelAssetDownLoadOver OnDownloadOver) {
    StartRoutine(DownLoadAssetsWithDependencies2Local(std::move(AssetsHost), std::move(RootAssetsName),
                                                      std::move(AssetName), std::move(savePath),
                                                      std::move(OnDownloadOver)));
}

// The strings are taken by value so that they live in the coroutine's frame and outlast the
// caller's own. Each failure path logs and ends the run without calling OnDownloadOver, so that
// callback means the whole set is in place.
platform::Routine LoadModelAsset::DownLoadAssetsWithDependencies2Local(
    std::string AssetsHost, std::string RootAssetsName, std::string AssetName, std::string savePath,
    dlg_OnModelAssetDownLoadOver OnDownloadOver) {
    if (!IsPlainName(RootAssetsName) || !IsPlainName(AssetName)) {
        Debug::LogError("bundle set: '" + RootAssetsName + "' and '" + AssetName +
                        "' must be plain file names");
        co_return;
    }
    // 1. The host's root manifest.
    std::shared_ptr<const platform::BundleManifest> hostManifest;
    {
        Debug::Log("___当前请求总依赖文件~\n");
        platform::HttpRequestSpec spec;
        spec.url = Join(AssetsHost, RootAssetsName);
        PendingRequest request(std::move(spec));
        co_await request.Operation();
        Debug::Log("___当前请求总依赖文件~\n");
        if (request->StatusCode() != 200) {
            Debug::LogError("总依赖文件下载失败~~~\n");
            co_return;
        }
        platform::Result<platform::ModelBundle> root = platform::ModelBundle::FromBytes(
            std::vector<std::uint8_t>(request->Bytes().begin(), request->Bytes().end()));
        auto manifest = root ? root->LoadManifest()
                             : platform::Result<std::shared_ptr<const platform::BundleManifest>>(
                                   platform::Failure{root.Error()});
        if (!manifest) {
            Debug::LogError("总依赖文件下载失败~~~\n" + manifest.Error());
            co_return;
        }
        // Only the shared manifest is kept after this block; the request and the bundle go at its
        // end.
        hostManifest = manifest.Value();
        // 2. The work list: the dependencies from the last listed to the first, the bundle, then
        // the root manifest itself, which always counts as changed and so comes last.
        Debug::Log("Hash:" + Hash128::OfBytes(request->Bytes()).ToString());
        root->Unload(true);
    }
    // With B and C listed as dependencies of A, the order is C, B, A, root. The root goes last so
    // that a run that stops early keeps the old manifest: the next run still sees the hashes
    // differ and fetches those bundles again.
    std::vector<std::pair<std::string, Hash128>> work;
    const std::vector<std::string> dependencies = hostManifest->GetAllDependencies(AssetName);
    for (auto it = dependencies.rbegin(); it != dependencies.rend(); ++it)
        work.emplace_back(*it, hostManifest->GetAssetBundleHash(*it));
    work.emplace_back(AssetName, hostManifest->GetAssetBundleHash(AssetName));
    // The zero hash makes CheckLocalFileNeedUpdate answer true and Refusal skip the hash
    // comparison.
    work.emplace_back(RootAssetsName, Hash128{});
    // All names are checked before the folder is made or a file is written, so one bad name leaves
    // the folder as it was.
    for (const auto& [name, hash] : work)
        if (!IsPlainName(name)) {
            Debug::LogError("bundle set: the manifest lists '" + name + "', which is not a plain file name");
            co_return;
        }

    // 3. The local manifest, if the folder has one that reads.
    std::shared_ptr<const platform::BundleManifest> localManifest;
    std::error_code error;
    std::filesystem::create_directories(savePath, error);
    // A folder without a manifest, as on a first run, is not logged; an unreadable manifest is.
    // Either way localManifest stays null, and CheckLocalFileNeedUpdate then asks for every
    // bundle.
    if (std::filesystem::exists(Join(savePath, RootAssetsName), error)) {
        auto manifest = ReadManifest(Join(savePath, RootAssetsName));
        if (manifest)
            localManifest = manifest.Value();
        else
            Debug::LogWarning("bundle set: the local manifest is unreadable, every bundle is fetched: " +
                              manifest.Error());
    }

    // 4. Each bundle that changed, in the work list's order.
    for (const auto& [name, hash] : work) {
        if (!CheckLocalFileNeedUpdate(name, hash, RootAssetsName, savePath, localManifest.get())) {
            Debug::Log("无需下载:" + name);
            continue;
        }
        platform::HttpRequestSpec spec;
        spec.url = Join(AssetsHost, name);
        PendingRequest request(std::move(spec));
        // nextLog starts at the current time, so the first call can log at once and later lines
        // are at least 0.2 apart: after one at 10.0, the next comes at 10.2 or later. The lambda
        // is mutable so that it can move nextLog on.
        auto logProgress = [name = name, nextLog = platform::Time::time()](float progress) mutable {
            if (platform::Time::time() < nextLog) return;
            Debug::Log("下载 " + name + " : " + Percent(progress));
            nextLog = platform::Time::time() + ProgressLogInterval;
        };
        co_await platform::WaitReporting{request.Operation(), logProgress};
        if (request->StatusCode() != 200) {
            Debug::LogError("bundle set: " + name + " could not be downloaded (status " +
                            std::to_string(request->StatusCode()) + (request->Error().empty() ? "" : ", ") +
                            request->Error() + "); the run stops before the manifest is replaced");
            co_return;
        }
        const bool root = name == RootAssetsName;
        // The bytes are judged before saving, so a refused download leaves the local file as it
        // was.
        if (std::string refused = Refusal(request->Bytes(), hash, root); !refused.empty()) {
            Debug::LogError("bundle set: " + name + " is refused: " + refused +
                            "; the run stops before the manifest is replaced");
            co_return;
        }
        if (!SaveAsset2LocalFile(savePath, name, request->Bytes(), request->Bytes().size())) co_return;
    }

    // 5. Done.
    localManifest.reset();
    if (OnDownloadOver) OnDownloadOver();
}

// Decides from which files exist and from the two manifests; the local bundle's bytes are not
// read. A bundle that is present, with the same hash in both manifests, is skipped. Once the host
// lists another hash for it, it is fetched. Without a local root file nothing tells which state
// the local bundles are in, so they count as changed.
bool LoadModelAsset::CheckLocalFileNeedUpdate(const std::string& AssetName, const platform::Hash128& hash,
                                              const std::string& RootAssetsName, const std::string& localPath,
                                              const platform::BundleManifest* localManifest) {
    std::error_code error;
    if (!std::filesystem::exists(Join(localPath, AssetName), error)) return true;
    if (!std::filesystem::exists(Join(localPath, RootAssetsName), error)) return true;
    // Zero cannot show that the local copy is current; the root relies on this to be fetched on
    // every run.
    if (hash.IsZero()) return true;
    if (!localManifest) return true;
    return localManifest->GetAssetBundleHash(AssetName) != hash;
}

bool LoadModelAsset::SaveAsset2LocalFile(const std::string& path, const std::string& name,
                                         std::span<const std::uint8_t> info, std::size_t length) {
    if (!IsPlainName(name)) {
        Debug::LogError("bundle set: '" + name + "' is not a plain file name; not saved");
        return false;
    }
    // A count beyond the span is undefined behaviour in first, so length is clamped: 10 asked of 8
    // bytes writes 8. Replace returns the reason for a failure, or empty text on success.
    if (std::string failed = LocalFile::Replace(Join(path, name), info.first(std::min(length, info.size())));
        !failed.empty()) {
        Debug::LogError("bundle set: " + name + " could not be saved: " + failed);
        return false;
    }
    Debug::Log(name + "成功保存到本地~");
    return true;
}

void LoadModelAsset::DeleteFile(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
}

// Loads one bundle and adds its objects to loaded_ under their names, replacing an object already
// held under the same name. ok refers to a variable of the awaiting coroutine, which must stay
// alive until this one ends. It is false from the start, so each early return reads as a failure.
platform::Routine LoadModelAsset::LoadBundleObjects(std::string path, bool& ok) {
    ok = false;
    std::shared_ptr<platform::BundleLoadOperation> load =
        WebClient::Get().Loader().LoadBundleFromFileAsync(path);
    co_await load;
    platform::Result<platform::ModelBundle> bundle = load->TakeBundle();
    if (!bundle) {
        Debug::LogError("bundle set: " + bundle.Error());
        co_return;
    }
    // Decoded on the worker: this only takes the cached objects.
    auto objects = bundle->LoadAllAssets();
    bundle->Unload(false);
    if (!objects) {
        Debug::LogError("bundle set: " + path + ": " + objects.Error());
        co_return;
    }
    // std::move is only a cast here: the name is still intact when the key is looked up, and the
    // object is emptied by the assignment after that.
    for (platform::LoadedAsset& object : objects.Value())
        loaded_[object.name] = std::move(object);
    ok = true;
}

// manifest is the result: null on failure, which the callers test. The reason is logged here, so
// they need not log it again.
platform::Routine LoadModelAsset::LoadManifest(std::string path,
                                               std::shared_ptr<const platform::BundleManifest>& manifest) {
    manifest.reset();
    std::shared_ptr<platform::BundleLoadOperation> load =
        WebClient::Get().Loader().LoadBundleFromFileAsync(path);
    co_await load;
    platform::Result<platform::ModelBundle> bundle = load->TakeBundle();
    auto read = bundle ? bundle->LoadManifest()
                       : platform::Result<std::shared_ptr<const platform::BundleManifest>>(
                             platform::Failure{bundle.Error()});
    if (bundle) bundle->Unload(false);
    if (!read) {
        Debug::LogError("bundle set: no local manifest: " + read.Error());
        co_return;
    }
    manifest = read.Value();
}

// Each bundle is loaded after the ones it needs: if A needs B and C, and B needs D, the order is
// D, B, C, A. The name check runs at every level because dependency names come from the manifest.
// manifest is held by value so that it stays alive across the awaits.
platform::Routine LoadModelAsset::LoadDepthFirst(std::shared_ptr<const platform::BundleManifest> manifest,
                                                 std::string AssetName, std::string LocalPath, bool& ok) {
    ok = false;
    if (!IsPlainName(AssetName)) {
        Debug::LogError("bundle set: '" + AssetName + "' is not a plain file name");
        co_return;
    }
    for (const std::string& dependency : manifest->GetDirectDependencies(AssetName)) {
        // ok is shared down the recursion: a failure below ends the levels above, and the bundle
        // that needed the failed one is not loaded.
        co_await LoadDepthFirst(manifest, dependency, LocalPath, ok);
        if (!ok) co_return;
    }
    co_await LoadBundleObjects(Join(LocalPath, AssetName), ok);
}

void LoadModelAsset::RecursionLoadAssetFromLocalFile(std::string RootAssetsName, std::string AssetName,
                                                     std::string LocalPath, std::function<void(bool)> done) {
    StartRoutine(RecursionLoad(std::move(RootAssetsName), std::move(AssetName), std::move(LocalPath),
                               std::move(done)));
}

// If given, done is called whatever the outcome: a bad name or an unreadable manifest skips the
// load and leaves ok false.
platform::Routine LoadModelAsset::RecursionLoad(std::string RootAssetsName, std::string AssetName,
                                                std::string LocalPath, std::function<void(bool)> done) {
    bool ok = false;
    std::shared_ptr<const platform::BundleManifest> manifest;
    if (IsPlainName(RootAssetsName) && IsPlainName(AssetName))
        co_await LoadManifest(Join(LocalPath, RootAssetsName), manifest);
    if (manifest) co_await LoadDepthFirst(manifest, AssetName, LocalPath, ok);
    if (done) done(ok);
}

namespace {

// What a bound material gives one part: its colour and, where the material names a loaded
// picture, its texture.
struct PartLook {
    std::optional<std::array<float, 4>> colour;
    std::shared_ptr<const platform::Picture> texture;
};

// The looks the binding {"PART" or "*": MATERIAL} gives the model's parts, one per part (none
// where nothing applies); empty when nothing does at all.
std::vector<PartLook> BoundLooks(const platform::ModelAsset& model, const std::string& objName,
                                 const std::map<std::string, platform::LoadedAsset>& loaded) {
    // For a model "chair", the asset "chair.materials" might hold {"leg": "oak", "*": "linen"}:
    // the part leg takes "oak.material", the others "linen.material". Without such an asset the
    // model keeps its own looks.
    auto binding = loaded.find(objName + MaterialBindingSuffix);
    if (binding == loaded.end() || !binding->second.bytes) return {};
    std::optional<Json> parts =
        ParseJson(std::string(binding->second.bytes->begin(), binding->second.bytes->end()));
    if (!parts || !parts->is_object()) return {};
    std::vector<PartLook> looks(model.data.parts.size());
    bool any = false;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const std::string& part = model.data.parts[i].mesh.name;
        // The part's own entry wins over "*", even where it is not a string and the part is then
        // skipped. contains is asked first because [] on this non-const value would add a missing
        // key.
        const Json* name = parts->contains(part)  ? &(*parts)[part]
                           : parts->contains("*") ? &(*parts)["*"]
                                                  : nullptr;
        if (!name || !name->is_string()) continue;
        auto material = loaded.find(name->get<std::string>() + MaterialSuffix);
        // A missing material is a warning, not a failure: the other parts still get theirs.
        if (material == loaded.end() || !material->second.bytes) {
            Debug::LogWarning("bundle set: material " + name->get<std::string>() + " is not loaded");
            continue;
        }
        std::optional<Json> values =
            ParseJson(std::string(material->second.bytes->begin(), material->second.bytes->end()));
        if (!values || !values->is_object()) continue;
        // [] adds a null for a missing key, which fails the is_array test. A component that is not
        // a number keeps the mesh's own value: [1, null, 0.5, 1] over (0.2, 0.3, 0.4, 1) gives (1,
        // 0.3, 0.5, 1).
        if (const Json& colour = (*values)["BaseColor"]; colour.is_array() && colour.size() == 4) {
            std::array<float, 4> rgba = model.data.parts[i].mesh.baseColor;
            for (std::size_t c = 0; c < 4; ++c)
                if (colour[c].is_number()) rgba[c] = colour[c].get<float>();
            looks[i].colour = rgba;
            any = true;
        }
        // The picture is looked up by its bare name, without a suffix, among the objects already
        // loaded.
        if (const Json& texture = (*values)["Texture"]; texture.is_string())
            if (auto picture = loaded.find(texture.get<std::string>());
                picture != loaded.end() && picture->second.picture) {
                looks[i].texture = picture->second.picture;
                any = true;
            }
    }
    // An empty result lets the caller use the loaded model without copying it.
    return any ? looks : std::vector<PartLook>{};
}

}  // namespace

void LoadModelAsset::GetLoadAssetFromLocalFile(std::string RootAssetsName, std::string AssetName,
                                               std::string objName, std::string LocalPath,
                                               DownLoadModelAssetCallBack callBack) {
    StartRoutine(LoadAssetFromLocalFile(std::move(RootAssetsName), std::move(AssetName), std::move(objName),
                                        std::move(LocalPath), std::move(callBack)));
}

// callBack, if given, gets Loading while bundles load and the model is uploaded, then Fail or
// Success, after which the routine ends. The path and name arguments are always empty here.
platform::Routine LoadModelAsset::LoadAssetFromLocalFile(std::string RootAssetsName, std::string AssetName,
                                                         std::string objName, std::string LocalPath,
                                                         DownLoadModelAssetCallBack callBack) {
    auto report = [&callBack](DownLoadResponds responds, float progress,
                              platform::Ref<platform::GameObject> made) {
        if (callBack) callBack(responds, progress, std::move(made), "", "");
    };
    // Empty text means that LoadManifest or LoadBundleObjects has already logged the cause.
    auto fail = [&report](const std::string& why) {
        if (!why.empty()) Debug::LogError("bundle set: " + why);
        report(DownLoadResponds::Fail, 1.0f, {});
    };
    if (!IsPlainName(RootAssetsName) || !IsPlainName(AssetName)) {
        fail("'" + RootAssetsName + "' and '" + AssetName + "' must be plain file names");
        co_return;
    }
    std::shared_ptr<const platform::BundleManifest> manifest;
    co_await LoadManifest(Join(LocalPath, RootAssetsName), manifest);
    if (!manifest) {
        fail("");
        co_return;
    }
    // The dependencies from the last listed, then the bundle itself; the bar moves a bundle at a time.
    std::vector<std::string> order = manifest->GetAllDependencies(AssetName);
    std::reverse(order.begin(), order.end());
    order.push_back(AssetName);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (!IsPlainName(order[i])) {
            fail("the manifest lists '" + order[i] + "', which is not a plain file name");
            co_return;
        }
        // Three bundles report 0, 0.33 and 0.67. The cap matters from 101 bundles on, where the
        // last step, 100/101, would pass 0.99.
        report(DownLoadResponds::Loading, std::min(0.99f, float(i) / float(order.size())), {});
        bool ok = false;
        co_await LoadBundleObjects(Join(LocalPath, order[i]), ok);
        if (!ok) {
            fail("");
            co_return;
        }
    }
    auto found = loaded_.find(objName);
    // objName names an object, not a bundle, and may belong to a picture or a text, so IsModel is
    // checked before the model is used.
    if (found == loaded_.end() || !found->second.IsModel()) {
        fail(AssetName + " holds no model named '" + objName + "'");
        co_return;
    }
    std::shared_ptr<const platform::ModelAsset> model = found->second.model;
    // The parts take the shared materials their bundle binds them to. The model is copied for
    // that, on the worker: the loaded one stays as its bundle holds it.
    if (std::vector<PartLook> looks = BoundLooks(*model, objName, loaded_); !looks.empty()) {
        // The worker's lambda shares ownership of this slot and of the model, so both stay valid
        // for as long as the work holds them. The lambda returns nothing; its result comes back
        // through the slot.
        auto bound = std::make_shared<std::shared_ptr<const platform::ModelAsset>>();
        auto work = WebClient::Get().Loader().RunAsync([model, looks = std::move(looks), bound] {
            // Looks and parts match by index. An unset colour or texture leaves the part's own in
            // place.
            auto copy = std::make_shared<platform::ModelAsset>(*model);
            for (std::size_t i = 0; i < looks.size(); ++i) {
                platform::MeshData& mesh = copy->data.parts[i].mesh;
                if (looks[i].colour) mesh.baseColor = *looks[i].colour;
                if (looks[i].texture) mesh.baseColorTexture = looks[i].texture;
            }
            *bound = std::move(copy);
        });
        co_await work;
        // If the work did not run, the slot holds no model and must not be used.
        if (!work->Ran()) {
            fail(AssetName + ": its parts could not take their materials (out of memory?)");
            co_return;
        }
        model = std::move(*bound);
    }
    platform::Ref<platform::GameObject> made(ModelTemplate::Create(model));
    if (!made) {
        fail("the model could not be made into a scene object");
        co_return;
    }
    // On the GPU a slice a frame before it is handed over; the bar stays full but not finished.
    std::shared_ptr<platform::AsyncOperation> upload = platform::ModelObject::PrepareForDrawing(model);
    auto uploaded = [upload] { return upload->IsDone(); };
    // nextafter gives the largest float below 1, since 1 is kept for Success and Fail.
    auto full = [&report] { report(DownLoadResponds::Loading, std::nextafter(1.0f, 0.0f), {}); };
    // An upload that is already done goes straight to Success, without a wait.
    if (!uploaded()) co_await platform::WaitReporting{uploaded, full};
    report(DownLoadResponds::Success, 1.0f, made);
}

}  // namespace furnish
