#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/assets/GltfModelReader.h"
#include "platform/assets/ModelBundle.h"

// Outside bytes through every reader a downloaded bundle meets. The first byte picks the
// entry: the bundle container (and every object it holds), or a glTF binary on its own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    platform::GltfReadOptions gltf;
    gltf.maxPixels = 1u << 20;
    gltf.maxVertices = 1u << 18;
    if (data[0] & 1) {
        platform::BundleReadOptions options;
        options.gltf = gltf;
        auto bundle =
            platform::ModelBundle::FromBytes(std::vector<std::uint8_t>(rest.begin(), rest.end()), options);
        if (bundle) {
            (void)bundle->LoadAllAssets();
            bundle->Unload(true);
        }
    } else {
        gltf.bakeTransforms = (data[0] & 2) != 0;
        (void)platform::GltfModelReader::ReadBinary(rest, "fuzz", gltf);
    }
    return 0;
}
