/*
 * Opens a bundle, checks it in full, and then decodes its objects on demand. FromBytes and
 * FromFile both lead to Open, which validates the header, the table and each object's range and
 * checksum before a bundle is returned. LoadAsset finds an entry by name, decodes its bytes
 * according to its kind and caches the result by entry position; LoadAllAssets and LoadManifest go
 * through it. Unload drops the cache and the storage, after which loading fails, and can mark the
 * assets already handed out as released.
 */
#include "platform/assets/ModelBundle.h"

#include <xxhash.h>

#include <cstring>

#include "platform/assets/ByteReader.h"
#include "platform/assets/FileBytes.h"
#include "platform/assets/PictureCodec.h"
#include "platform/assets/Utf8.h"

namespace platform {
namespace {

std::string Quoted(std::string_view name) {
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted.push_back('\'');
    quoted.append(name);
    quoted.push_back('\'');
    return quoted;
}

Failure Corrupt(const std::string& detail) {
    return Failure{"bundle corrupt: " + detail};
}

// XXH3-64 of one object, in steps that report progress over the whole file; sets `cancelled`
// when the progress callback asks to stop.
std::uint64_t ObjectChecksum(std::span<const std::uint8_t> data, std::uint64_t& verified, std::uint64_t total,
                             const ReadProgress& progress, bool& cancelled) {
    // Without a callback the object is hashed in one call. XXH3 gives the same value streamed or
    // in one go, so both paths compare against the same stored checksum.
    if (!progress) {
        verified += data.size();
        return XXH3_64bits(data.data(), data.size());
    }
    constexpr std::size_t kStep = 4u << 20;
    std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), &XXH3_freeState);
    XXH3_64bits_reset(state.get());
    // A 10 MiB object reports progress three times, after 4, 8 and 10 MiB. An empty object reports
    // nothing and yields the hash of no bytes.
    for (std::size_t at = 0; at < data.size(); at += kStep) {
        const std::size_t n = std::min(kStep, data.size() - at);
        XXH3_64bits_update(state.get(), data.data() + at, n);
        verified += n;
        if (!progress(verified, total)) {
            cancelled = true;
            // Open looks at `cancelled` only after a mismatch. If the stop comes on an intact
            // object's last step, the plain digest would match and the cancellation would go
            // unnoticed; the complement forces the mismatch.
            return ~XXH3_64bits_digest(state.get());
        }
    }
    return XXH3_64bits_digest(state.get());
}

}  // namespace

Result<ModelBundle> ModelBundle::FromBytes(std::vector<std::uint8_t> bytes,
                                           const BundleReadOptions& options) {
    if (bytes.size() > options.maxBundleBytes) {
        return Failure{"bundle too large: " + std::to_string(bytes.size()) + " bytes exceeds the limit of " +
                       std::to_string(options.maxBundleBytes)};
    }
    // The empty progress callback means this route cannot be cancelled.
    return Open(BundleStorage::FromVector(std::move(bytes)), options, {});
}

Result<ModelBundle> ModelBundle::FromFile(const std::string& path, const BundleReadOptions& options,
                                          const ReadProgress& progress) {
    auto storage = BundleStorage::MapFile(path, options.maxBundleBytes);
    if (!storage) return Failure{"bundle " + storage.Error()};
    return Open(std::move(storage.Value()), options, progress);
}

Result<ModelBundle> ModelBundle::Open(std::unique_ptr<BundleStorage> storage,
                                      const BundleReadOptions& options, const ReadProgress& progress) {
    // This view stays valid to the end of the function, because `storage` keeps ownership until it
    // is moved into the bundle.
    const std::span<const std::uint8_t> all = storage->Bytes();
    if (all.size() < BundleFormat::HeaderSize) {
        // A short file is called truncated unless it has 8 bytes to compare and they are wrong.
        // The size test also guards the subtractions of HeaderSize further down.
        if (all.size() >= 8 && std::memcmp(all.data(), BundleFormat::Magic, 8) != 0) {
            return Failure{"not a bundle: the file does not start with the bundle signature"};
        }
        return Failure{"bundle truncated: " + std::to_string(all.size()) + " bytes is shorter than its " +
                       std::to_string(BundleFormat::HeaderSize) + "-byte header"};
    }
    if (std::memcmp(all.data(), BundleFormat::Magic, 8) != 0) {
        return Failure{"not a bundle: the file does not start with the bundle signature"};
    }
    ByteReader header(all.subspan(8, BundleFormat::HeaderSize - 8));
    std::uint32_t version = 0, flags = 0, dependencyCount = 0, objectCount = 0;
    std::uint64_t tableSize = 0, tableChecksum = 0;
    header.ReadU32(version);
    header.ReadU32(flags);
    header.ReadU32(dependencyCount);
    header.ReadU32(objectCount);
    header.ReadU64(tableSize);
    header.ReadU64(tableChecksum);
    // Tested before the other fields are judged, so a file of another version gets this message
    // and not one about corruption.
    if (version != BundleFormat::Version) {
        return Failure{"unsupported bundle version " + std::to_string(version) +
                       " (this reader reads version " + std::to_string(BundleFormat::Version) + ")"};
    }
    if (flags != 0) return Corrupt("unknown header flags " + std::to_string(flags));
    if (objectCount > BundleFormat::MaxObjects)
        return Corrupt(std::to_string(objectCount) + " objects is over the limit");
    if (dependencyCount > BundleFormat::MaxDependencies) {
        return Corrupt(std::to_string(dependencyCount) + " dependencies is over the limit");
    }
    // Compared by subtraction, since adding the header size to a huge tableSize could wrap round
    // and pass.
    if (tableSize > all.size() - BundleFormat::HeaderSize) {
        return Failure{"bundle truncated: its table of " + std::to_string(tableSize) +
                       " bytes runs past the end of the " + std::to_string(all.size()) + "-byte file"};
    }
    const auto tableBytes = all.subspan(BundleFormat::HeaderSize, static_cast<std::size_t>(tableSize));
    // The table is verified before any entry is parsed, so damage to it is reported here and not
    // as some odd name or offset.
    if (XXH3_64bits(tableBytes.data(), tableBytes.size()) != tableChecksum)
        return Corrupt("table checksum mismatch");

    ModelBundle bundle;
    bundle.gltf_ = options.gltf;
    ByteReader table(tableBytes);
    for (std::uint32_t i = 0; i < dependencyCount; ++i) {
        std::uint16_t length = 0;
        std::string_view name;
        if (!table.ReadU16(length) || !table.ReadText(length, name))
            return Corrupt("table ends inside dependency " + std::to_string(i));
        if (!IsValidName(name)) return Corrupt("dependency " + std::to_string(i) + " has an invalid name");
        bundle.dependencies_.emplace_back(name);
    }
    const std::uint64_t dataStart = BundleFormat::HeaderSize + tableSize;
    // Progress counts bytes of the whole file, so the header and table are already included when
    // the first object is hashed.
    std::uint64_t verified = dataStart;
    bool cancelled = false;
    const std::uint64_t fileSize = all.size();
    // An entry takes 28 bytes besides its name: 1 + 1 + 2 + 8 + 8 + 8. With 100 bytes left in the
    // table at most 4 places are reserved, whatever objectCount claims.
    bundle.entries_.reserve(std::min<std::size_t>(objectCount, table.Remaining() / 28 + 1));
    for (std::uint32_t i = 0; i < objectCount; ++i) {
        std::uint8_t kind = 0, reserved = 0;
        std::uint16_t length = 0;
        std::string_view name;
        std::uint64_t offset = 0, size = 0, checksum = 0;
        // The order of these reads is the entry's layout. The name's length has to be read before
        // the name, and the first read that fails stops the chain.
        if (!table.ReadU8(kind) || !table.ReadU8(reserved) || !table.ReadU16(length) ||
            !table.ReadText(length, name) || !table.ReadU64(offset) || !table.ReadU64(size) ||
            !table.ReadU64(checksum)) {
            return Corrupt("table ends inside object " + std::to_string(i));
        }
        if (!IsValidName(name)) return Corrupt("object " + std::to_string(i) + " has an invalid name");
        if (!IsKnownKind(kind)) {
            return Failure{"bundle object " + Quoted(name) + " has unknown kind " + std::to_string(kind) +
                           " (written by a newer packer?)"};
        }
        if (reserved != 0) return Corrupt("object " + Quoted(name) + " has a non-zero reserved byte");
        if (offset < dataStart)
            return Corrupt("object " + Quoted(name) + " starts inside the header or table");
        // Testing offset first keeps the subtraction from wrapping. In a 1000-byte file, an object
        // of 200 bytes at offset 900 fails because only 100 bytes remain.
        if (offset > fileSize || size > fileSize - offset) {
            return Failure{"bundle truncated: object " + Quoted(name) + " (" + std::to_string(size) +
                           " bytes at " + std::to_string(offset) + ") runs past the end of the " +
                           std::to_string(fileSize) + "-byte file"};
        }
        // Objects are checksummed once, here; LoadAsset does not repeat it. The range checks above
        // must come first, as subspan does not check its bounds.
        if (ObjectChecksum(all.subspan(offset, size), verified, fileSize, progress, cancelled) != checksum) {
            if (cancelled) return Failure{"bundle load cancelled"};
            return Corrupt("object " + Quoted(name) + " fails its checksum");
        }
        // The index stores the entry's position, which is the size of entries_ before the
        // push_back below. The two steps must stay in this order.
        if (!bundle.index_.emplace(std::string(name), bundle.entries_.size()).second) {
            return Corrupt("object name " + Quoted(name) + " appears twice");
        }
        bundle.entries_.push_back({std::string(name), static_cast<BundleObjectKind>(kind), offset, size});
    }
    // Leftover bytes mean the counts in the header and the table's content disagree.
    if (!table.AtEnd())
        return Corrupt(std::to_string(table.Remaining()) + " unexplained bytes at the end of the table");
    bundle.storage_ = std::move(storage);
    return bundle;
}

ModelBundle::~ModelBundle() = default;

std::vector<std::string> ModelBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& e : entries_)
        names.push_back(e.name);
    return names;
}

bool ModelBundle::Contains(std::string_view name) const {
    return index_.count(std::string(name)) != 0;
}

// Gives an empty span after unloading or for a range outside the storage. An empty object gives
// the same result, so emptiness alone does not signal an error.
std::span<const std::uint8_t> ModelBundle::ObjectBytes(const BundleEntry& entry) const {
    if (unloaded_ || !storage_) return {};
    const auto all = storage_->Bytes();
    if (entry.offset > all.size() || entry.size > all.size() - entry.offset) return {};
    return all.subspan(static_cast<std::size_t>(entry.offset), static_cast<std::size_t>(entry.size));
}

Result<LoadedAsset> ModelBundle::LoadAsset(std::string_view name) {
    if (unloaded_) return Failure{"bundle was unloaded; cannot load " + Quoted(name)};
    const auto it = index_.find(std::string(name));
    if (it == index_.end()) return Failure{"bundle has no object named " + Quoted(name)};
    // A repeated load returns a copy of the cached LoadedAsset, whose pointers share the objects
    // decoded the first time.
    if (auto cached = loaded_.find(it->second); cached != loaded_.end()) return cached->second;

    const BundleEntry& entry = entries_[it->second];
    const auto data = ObjectBytes(entry);
    LoadedAsset asset;
    asset.name = entry.name;
    asset.kind = entry.kind;
    // Assets from this bundle share one flag, so a single write in Unload reaches the copies that
    // callers hold.
    asset.released = released_;
    switch (entry.kind) {
        case BundleObjectKind::Model: {
            auto model = GltfModelReader::ReadBinary(data, entry.name, gltf_);
            if (!model) return Failure{"model " + Quoted(name) + ": " + model.Error()};
            asset.model = std::make_shared<const ModelAsset>(std::move(model.Value()));
            break;
        }
        case BundleObjectKind::Picture: {
            // The pixel limit from the glTF options applies to standalone pictures too.
            auto picture = PictureCodec::Decode(data, 4, gltf_.maxPixels);
            if (!picture) return Failure{"picture " + Quoted(name) + ": " + picture.Error()};
            asset.picture = std::make_shared<const Picture>(std::move(picture.Value()));
            break;
        }
        case BundleObjectKind::Raw:
            // Copied out of the storage, so the bytes remain readable after Unload frees it.
            asset.bytes = std::make_shared<const std::vector<std::uint8_t>>(data.begin(), data.end());
            break;
        case BundleObjectKind::Manifest: {
            auto manifest = BundleManifest::Decode(data);
            if (!manifest) return Failure{"object " + Quoted(name) + ": " + manifest.Error()};
            asset.manifest = std::make_shared<const BundleManifest>(std::move(manifest.Value()));
            break;
        }
    }
    // Reached only on success; a failed decode is not cached and is tried again at the next call.
    loaded_.emplace(it->second, asset);
    return asset;
}

// Results follow table order. The first failure ends the call, but objects decoded before it stay
// cached for later loads.
Result<std::vector<LoadedAsset>> ModelBundle::LoadAllAssets() {
    if (unloaded_) return Failure{"bundle was unloaded"};
    std::vector<LoadedAsset> assets;
    assets.reserve(entries_.size());
    for (const auto& entry : entries_) {
        auto asset = LoadAsset(entry.name);
        if (!asset) return Failure{asset.Error()};
        assets.push_back(std::move(asset.Value()));
    }
    return assets;
}

Result<std::shared_ptr<const BundleManifest>> ModelBundle::LoadManifest() {
    auto asset = LoadAsset(BundleManifest::ObjectName);
    if (!asset) return Failure{asset.Error()};
    // An object of another kind could carry the manifest's name; its manifest pointer would be
    // null.
    if (asset->kind != BundleObjectKind::Manifest) {
        return Failure{"object " + Quoted(BundleManifest::ObjectName) + " is not a manifest"};
    }
    return asset->manifest;
}

// Dropping the cache does not destroy objects that callers still hold, since those are shared.
// With false, they are not marked released, and a later call with true can still mark them. Names
// stay listed, because entries_ and index_ are kept.
void ModelBundle::Unload(bool unloadAllLoadedObjects) {
    if (unloadAllLoadedObjects) *released_ = true;
    loaded_.clear();
    // Spans obtained from ObjectBytes must not be used beyond this point.
    storage_.reset();
    unloaded_ = true;
}

}  // namespace platform
