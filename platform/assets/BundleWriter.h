#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets/BundleFormat.h"
#include "platform/assets/BundleManifest.h"
#include "platform/base/Result.h"

namespace platform {

// Collects named objects and writes them as one bundle. Objects keep the order they were added
// in; the first model added is the one a model download hands out.
class BundleWriter {
public:
    // Refuses an empty, malformed (not UTF-8) or repeated name, and bytes that do not look like
    // the kind claimed (a model must be a glTF binary, a picture a PNG or JPEG).
    Status AddObject(std::string name, BundleObjectKind kind, std::vector<std::uint8_t> bytes);
    // Names another bundle that must be loaded before this one.
    Status AddDependency(std::string bundleName);
    // Adds the manifest as the object BundleManifest::ObjectName.
    Status AddManifest(const BundleManifest& manifest);

    std::size_t ObjectCount() const { return objects_.size(); }

    std::vector<std::uint8_t> Build() const;
    // Writes beside the target and renames, so that a failed write never leaves half a bundle
    // under the target's name.
    Status WriteFile(const std::string& path) const;

private:
    struct Object {
        std::string name;
        BundleObjectKind kind;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Object> objects_;
    std::vector<std::string> dependencies_;
};

}  // namespace platform
