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
    // LocalPath, and returns its object `objName` as a scene-object template (inactive, outside
    // the scenes; copy it with Object::Instantiate). Materials that the model's bundle binds to
    // its parts come from the loaded dependencies. None, with an error logged, on any failure.
    platform::Ref<platform::GameObject> GetLoadAssetFromLocalFile(const std::string& RootAssetsName,
                                                                  const std::string& AssetName,
                                                                  const std::string& objName,
                                                                  const std::string& LocalPath);
    // Loads AssetName after its direct dependencies, depth first; level 0 reads and remembers the
    // local manifest for the deeper levels. False, with an error logged, on any failure.
    bool RecursionLoadAssetFromLocalFile(const std::string& RootAssetsName, const std::string& AssetName,
                                         const std::string& LocalPath, int RecursionCounter);

    // Writes the first `length` bytes as path + "/" + name, replacing an earlier copy only once
    // the new one is complete. False, with an error logged, when it cannot.
    static bool SaveAsset2LocalFile(const std::string& path, const std::string& name,
                                    std::span<const std::uint8_t> info, std::size_t length);
    static void DeleteFile(const std::string& path);

    // Every object loaded from the folder so far, by name (dependencies' materials and textures
    // among them).
    const std::map<std::string, platform::LoadedAsset>& LoadedObjects() const { return loaded_; }

private:
    bool LoadBundleObjects(const std::string& path);

    std::shared_ptr<const platform::BundleManifest> recursionManifest_;
    std::map<std::string, platform::LoadedAsset> loaded_;
};

}  // namespace furnish
