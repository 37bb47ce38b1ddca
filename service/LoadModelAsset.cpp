#include "service/LoadModelAsset.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/assets/ModelBundle.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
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
        hostManifest = manifest.Value();
        // 2. The work list: the dependencies from the last listed to the first, the bundle, then
        // the root manifest itself, which always counts as changed and so comes last.
        Debug::Log("Hash:" + Hash128::OfBytes(request->Bytes()).ToString());
        root->Unload(true);
    }
    std::vector<std::pair<std::string, Hash128>> work;
    const std::vector<std::string> dependencies = hostManifest->GetAllDependencies(AssetName);
    for (auto it = dependencies.rbegin(); it != dependencies.rend(); ++it)
        work.emplace_back(*it, hostManifest->GetAssetBundleHash(*it));
    work.emplace_back(AssetName, hostManifest->GetAssetBundleHash(AssetName));
    work.emplace_back(RootAssetsName, Hash128{});
    for (const auto& [name, hash] : work)
        if (!IsPlainName(name)) {
            Debug::LogError("bundle set: the manifest lists '" + name + "', which is not a plain file name");
            co_return;
        }

    // 3. The local manifest, if the folder has one that reads.
    std::shared_ptr<const platform::BundleManifest> localManifest;
    std::error_code error;
    std::filesystem::create_directories(savePath, error);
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

bool LoadModelAsset::CheckLocalFileNeedUpdate(const std::string& AssetName, const platform::Hash128& hash,
                                              const std::string& RootAssetsName, const std::string& localPath,
                                              const platform::BundleManifest* localManifest) {
    std::error_code error;
    if (!std::filesystem::exists(Join(localPath, AssetName), error)) return true;
    if (!std::filesystem::exists(Join(localPath, RootAssetsName), error)) return true;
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

bool LoadModelAsset::LoadBundleObjects(const std::string& path) {
    platform::Result<platform::ModelBundle> bundle = platform::ModelBundle::FromFile(path);
    if (!bundle) {
        Debug::LogError("bundle set: " + path + ": " + bundle.Error());
        return false;
    }
    auto objects = bundle->LoadAllAssets();
    bundle->Unload(false);
    if (!objects) {
        Debug::LogError("bundle set: " + path + ": " + objects.Error());
        return false;
    }
    for (platform::LoadedAsset& object : objects.Value())
        loaded_[object.name] = std::move(object);
    return true;
}

bool LoadModelAsset::RecursionLoadAssetFromLocalFile(const std::string& RootAssetsName,
                                                     const std::string& AssetName,
                                                     const std::string& LocalPath, int RecursionCounter) {
    if (!IsPlainName(AssetName)) return false;
    if (RecursionCounter == 0) {
        auto manifest = ReadManifest(Join(LocalPath, RootAssetsName));
        if (!manifest) {
            Debug::LogError("bundle set: no local manifest: " + manifest.Error());
            return false;
        }
        recursionManifest_ = manifest.Value();
    }
    if (!recursionManifest_) return false;
    for (const std::string& dependency : recursionManifest_->GetDirectDependencies(AssetName))
        if (!RecursionLoadAssetFromLocalFile(RootAssetsName, dependency, LocalPath, RecursionCounter + 1))
            return false;
    return LoadBundleObjects(Join(LocalPath, AssetName));
}

platform::Ref<platform::GameObject> LoadModelAsset::GetLoadAssetFromLocalFile(
    const std::string& RootAssetsName, const std::string& AssetName, const std::string& objName,
    const std::string& LocalPath) {
    if (!IsPlainName(RootAssetsName) || !IsPlainName(AssetName)) return {};
    auto manifest = ReadManifest(Join(LocalPath, RootAssetsName));
    if (!manifest) {
        Debug::LogError("bundle set: no local manifest: " + manifest.Error());
        return {};
    }
    const std::vector<std::string> dependencies = manifest.Value()->GetAllDependencies(AssetName);
    for (auto it = dependencies.rbegin(); it != dependencies.rend(); ++it)
        if (!IsPlainName(*it) || !LoadBundleObjects(Join(LocalPath, *it))) return {};
    if (!LoadBundleObjects(Join(LocalPath, AssetName))) return {};

    auto found = loaded_.find(objName);
    if (found == loaded_.end() || !found->second.IsModel()) {
        Debug::LogError("bundle set: " + AssetName + " holds no model named '" + objName + "'");
        return {};
    }
    std::shared_ptr<const platform::ModelAsset> model = found->second.model;
    // The parts take the shared materials their bundle binds them to: {"PART" or "*": MATERIAL}.
    if (auto binding = loaded_.find(objName + MaterialBindingSuffix);
        binding != loaded_.end() && binding->second.bytes) {
        const std::string text(binding->second.bytes->begin(), binding->second.bytes->end());
        std::optional<Json> parts = ParseJson(text);
        if (parts && parts->is_object()) {
            auto bound = std::make_shared<platform::ModelAsset>(*model);
            for (platform::ModelPart& part : bound->data.parts) {
                const Json* name = parts->contains(part.mesh.name) ? &(*parts)[part.mesh.name]
                                   : parts->contains("*")          ? &(*parts)["*"]
                                                                   : nullptr;
                if (!name || !name->is_string()) continue;
                auto material = loaded_.find(name->get<std::string>() + MaterialSuffix);
                if (material == loaded_.end() || !material->second.bytes) {
                    Debug::LogWarning("bundle set: material " + name->get<std::string>() + " is not loaded");
                    continue;
                }
                std::optional<Json> values =
                    ParseJson(std::string(material->second.bytes->begin(), material->second.bytes->end()));
                if (!values || !values->is_object()) continue;
                if (const Json& colour = (*values)["BaseColor"]; colour.is_array() && colour.size() == 4)
                    for (std::size_t i = 0; i < 4; ++i)
                        if (colour[i].is_number()) part.mesh.baseColor[i] = colour[i].get<float>();
                if (const Json& texture = (*values)["Texture"]; texture.is_string())
                    if (auto picture = loaded_.find(texture.get<std::string>());
                        picture != loaded_.end() && picture->second.picture)
                        part.mesh.baseColorTexture = picture->second.picture;
            }
            model = std::move(bound);
        }
    }
    platform::GameObject* made = ModelTemplate::Create(std::move(model));
    return platform::Ref<platform::GameObject>(made);
}

}  // namespace furnish
