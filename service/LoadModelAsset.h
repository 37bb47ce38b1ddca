#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/assets/BundleManifest.h"
#include "platform/assets/Hash128.h"
#include "platform/assets/LoadedAsset.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "service/CallBacks.h"
#include "ui/MonoSingleton.h"

namespace furnish {

using dlg_OnModelAssetDownLoadOver = std::function<void()>;

// Keeps a local folder in step with a bundle host that publishes a root manifest bundle beside
// its bundles: a run brings one bundle and everything it needs, downloading only the bundles
// whose content hash differs from the local copy's, and the folder's bundles load from there
// later, dependencies first. A scene singleton; nothing of the app's own screens uses it.
//
// A run never leaves a copy behind that the local manifest would vouch for but that is broken or
// missing: every downloaded bundle is opened (its table and checksums checked) and compared with
// the content hash the host lists before it replaces the local file, through a temporary file and
// a rename; the first bundle that fails ends the run before the root manifest, always last, is
// replaced. The old manifest then still describes the old copies, and the next run fetches what
// is missing.
class LoadModelAsset : public MonoSingleton<LoadModelAsset> {
public:
    // Starts DownLoadAssetsWithDependencies2Local on this component.
    void DownLoadAssets2LocalWithDependencies(std::string AssetsHost, std::string RootAssetsName,
                                              std::string AssetName, std::string savePath,
                                              dlg_OnModelAssetDownLoadOver OnDownloadOver);
    // The download task. OnDownloadOver is called once every bundle is in place, never after an
    // error. Every address and path is base + "/" + name; names must be plain file names.
    platform::Routine DownLoadAssetsWithDependencies2Local(std::string AssetsHost, std::string RootAssetsName,
                                                           std::string AssetName, std::string savePath,
                                                           dlg_OnModelAssetDownLoadOver OnDownloadOver);

    // True when AssetName must be downloaded: its local file or the local root manifest is
    // missing, the host hash is all zero, or the local manifest lists another hash for it.
    static bool CheckLocalFileNeedUpdate(const std::string& AssetName, const platform::Hash128& hash,
                                         const std::string& RootAssetsName, const std::string& localPath,
                                         const platform::BundleManifest* localManifest);

    // Loads AssetName's dependencies (all levels, the last listed first), then AssetName, from
    // LocalPath, and hands over its object `objName` as a scene-object template (inactive, outside
    // the scenes; copy it with Object::Instantiate) the way a model download does: Loading while
    // the bundles load, then Success with the template once its meshes and pictures are on the
    // GPU (so the frame that first shows it shows it whole), or Fail with the reason logged, each
    // on the main thread. Materials that the model's bundle binds to its parts come from the
    // loaded dependencies. The bundles are read, checked and decoded on the app's bundle loader's
    // worker (WebClient::Loader()), and the parts wearing the bound materials are made there too.
    void GetLoadAssetFromLocalFile(std::string RootAssetsName, std::string AssetName, std::string objName,
                                   std::string LocalPath, DownLoadModelAssetCallBack callBack);
    platform::Routine LoadAssetFromLocalFile(std::string RootAssetsName, std::string AssetName,
                                             std::string objName, std::string LocalPath,
                                             DownLoadModelAssetCallBack callBack);
    // Loads AssetName after its direct dependencies, depth first, on the loader's worker; `done`
    // gets true once all of them are loaded, false (with an error logged) on the first failure.
    void RecursionLoadAssetFromLocalFile(std::string RootAssetsName, std::string AssetName,
                                         std::string LocalPath, std::function<void(bool)> done);

    // Writes the first `length` bytes as path + "/" + name, replacing an earlier copy only once
    // the new one is complete. False, with an error logged, when it cannot.
    static bool SaveAsset2LocalFile(const std::string& path, const std::string& name,
                                    std::span<const std::uint8_t> info, std::size_t length);
    static void DeleteFile(const std::string& path);

    // Every object loaded from the folder so far, by name (dependencies' materials and textures
    // among them).
    const std::map<std::string, platform::LoadedAsset>& LoadedObjects() const { return loaded_; }

private:
    // Loads the bundle at `path` on the worker into LoadedObjects(); `ok` false (logged) on failure.
    platform::Routine LoadBundleObjects(std::string path, bool& ok);
    // The local manifest, read on the worker; none (logged) when there is none that reads.
    platform::Routine LoadManifest(std::string path,
                                   std::shared_ptr<const platform::BundleManifest>& manifest);
    platform::Routine LoadDepthFirst(std::shared_ptr<const platform::BundleManifest> manifest,
                                     std::string AssetName, std::string LocalPath, bool& ok);
    platform::Routine RecursionLoad(std::string RootAssetsName, std::string AssetName, std::string LocalPath,
                                    std::function<void(bool)> done);

    std::map<std::string, platform::LoadedAsset> loaded_;
};

}  // namespace furnish
