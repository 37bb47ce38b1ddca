#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Hash128.h"
#include "platform/base/Result.h"

namespace platform {

// The list a bundle host publishes beside its bundles: every bundle by name with its content
// hash, all the bundles it needs (at every depth) and the ones it names itself. Stored in a root
// bundle as the object named ObjectName.
class BundleManifest {
public:
    static constexpr std::string_view ObjectName = "BundleManifest";

    struct Entry {
        std::string name;
        Hash128 hash;
        // Ordered so that every bundle comes before the bundles it needs: loading the list from
        // last to first loads each bundle after its dependencies.
        std::vector<std::string> allDependencies;
        std::vector<std::string> directDependencies;
    };

    // One bundle as the manifest builder sees it: its own direct dependencies only.
    struct Source {
        std::string name;
        Hash128 hash;
        std::vector<std::string> directDependencies;
    };

    // Works out every bundle's full dependency list; refuses duplicate names, dependencies on
    // bundles that are not listed, and cycles.
    static Result<BundleManifest> Build(std::vector<Source> sources);

    std::vector<std::string> GetAllAssetBundles() const;
    // All zero for a bundle the manifest does not list.
    Hash128 GetAssetBundleHash(std::string_view bundle) const;
    std::vector<std::string> GetAllDependencies(std::string_view bundle) const;
    std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
    const Entry* Find(std::string_view bundle) const;
    const std::vector<Entry>& Entries() const { return entries_; }

    std::vector<std::uint8_t> Encode() const;
    static Result<BundleManifest> Decode(std::span<const std::uint8_t> bytes);

private:
    std::vector<Entry> entries_;  // sorted by name
};

}  // namespace platform
