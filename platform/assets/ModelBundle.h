#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/assets/BundleFormat.h"
#include "platform/assets/BundleStorage.h"
#include "platform/assets/FileBytes.h"
#include "platform/assets/GltfModelReader.h"
#include "platform/assets/LoadedAsset.h"
#include "platform/base/Result.h"

namespace platform {

struct BundleEntry {
    std::string name;
    BundleObjectKind kind = BundleObjectKind::Raw;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

struct BundleReadOptions {
    // Larger files are refused before they are read.
    std::uint64_t maxBundleBytes = 2ull << 30;
    GltfReadOptions gltf;
    // AssetLoader decodes every object of a bundle it opens on its worker thread, so that models
    // (compressed ones too) are parsed off the main thread.
    bool decodeOnWorker = true;
};

// An opened bundle: its table is checked and every object's checksum verified when it is
// opened; objects are decoded on demand and cached, so loading one twice gives the same object.
// Main thread only, like everything an engine object does.
class ModelBundle {
public:
    static Result<ModelBundle> FromBytes(std::vector<std::uint8_t> bytes,
                                         const BundleReadOptions& options = {});
    // Opens the file on the calling thread (AssetLoader does it on a worker); `progress` follows
    // the checksum pass, which is what brings the file in from the disk.
    static Result<ModelBundle> FromFile(const std::string& path, const BundleReadOptions& options = {},
                                        const ReadProgress& progress = {});

    ModelBundle(ModelBundle&&) noexcept = default;
    ModelBundle& operator=(ModelBundle&&) noexcept = default;
    ModelBundle(const ModelBundle&) = delete;
    ModelBundle& operator=(const ModelBundle&) = delete;
    ~ModelBundle();

    const std::vector<BundleEntry>& Entries() const { return entries_; }
    std::vector<std::string> GetAllAssetNames() const;
    // Bundles this one needs loaded first, as its packer named them.
    const std::vector<std::string>& Dependencies() const { return dependencies_; }
    bool Contains(std::string_view name) const;
    std::uint64_t SizeInBytes() const { return storage_ ? storage_->Bytes().size() : 0; }

    Result<LoadedAsset> LoadAsset(std::string_view name);
    // Every object in stored order; the first failure ends the load and is returned.
    Result<std::vector<LoadedAsset>> LoadAllAssets();
    // The manifest object of a root bundle.
    Result<std::shared_ptr<const BundleManifest>> LoadManifest();
    // The stored bytes of one object, undecoded; empty after Unload.
    std::span<const std::uint8_t> ObjectBytes(const BundleEntry& entry) const;

    // Releases the bundle's data. With `unloadAllLoadedObjects` the objects loaded from it are
    // released too (LoadedAsset::Released reads true); without, they live on with their holders.
    void Unload(bool unloadAllLoadedObjects);
    bool IsUnloaded() const { return unloaded_; }

private:
    ModelBundle() = default;
    static Result<ModelBundle> Open(std::unique_ptr<BundleStorage> storage, const BundleReadOptions& options,
                                    const ReadProgress& progress);

    std::unique_ptr<BundleStorage> storage_;
    std::vector<BundleEntry> entries_;
    std::vector<std::string> dependencies_;
    std::unordered_map<std::string, std::size_t> index_;
    std::map<std::size_t, LoadedAsset> loaded_;
    std::shared_ptr<bool> released_ = std::make_shared<bool>(false);
    GltfReadOptions gltf_;
    bool unloaded_ = false;
};

}  // namespace platform
