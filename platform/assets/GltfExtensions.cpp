#include "platform/assets/GltfExtensions.h"

#include <meshoptimizer.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <map>
#include <set>

#include "platform/assets/GlbContainer.h"
#include "platform/assets/GltfModelReader.h"

namespace platform {
namespace {

using Json = nlohmann::json;

constexpr const char* kMeshopt = "EXT_meshopt_compression";
constexpr const char* kDraco = "KHR_draco_mesh_compression";
// What all decoded meshopt views of one model may add up to.
constexpr std::uint64_t kMaxDecodedBytes = 512ull << 20;

std::uint64_t Unsigned(const Json& object, const char* key, std::uint64_t fallback = 0) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<std::int64_t>() >= 0))
        return std::numeric_limits<std::uint64_t>::max();
    return it->get<std::uint64_t>();
}

Status DecodeMeshopt(Json& doc, GlbContainer& glb) {
    if (!doc.contains("bufferViews") || !doc["bufferViews"].is_array()) return Done{};
    Json& buffers = doc["buffers"];
    if (!buffers.is_array()) return Failure{"EXT_meshopt_compression: the file has no buffers"};
    if (!glb.hasBin)
        return Failure{"EXT_meshopt_compression: the compressed data must be in the GLB's own buffer"};
    std::uint64_t decodedTotal = 0;
    std::vector<std::uint8_t> appended;
    for (Json& view : doc["bufferViews"]) {
        if (!view.is_object() || !view.contains("extensions") || !view["extensions"].is_object() ||
            !view["extensions"].contains(kMeshopt))
            continue;
        const Json& ext = view["extensions"][kMeshopt];
        if (!ext.is_object()) return Failure{"EXT_meshopt_compression: malformed buffer view"};
        const std::uint64_t source = Unsigned(ext, "buffer", std::numeric_limits<std::uint64_t>::max());
        const std::uint64_t offset = Unsigned(ext, "byteOffset");
        const std::uint64_t length = Unsigned(ext, "byteLength", std::numeric_limits<std::uint64_t>::max());
        const std::uint64_t stride = Unsigned(ext, "byteStride", std::numeric_limits<std::uint64_t>::max());
        const std::uint64_t count = Unsigned(ext, "count", std::numeric_limits<std::uint64_t>::max());
        const std::string mode = ext.value("mode", "");
        const std::string filter = ext.value("filter", "NONE");
        if (source >= buffers.size() || buffers[source].contains("uri") || source != 0)
            return Failure{"EXT_meshopt_compression: a view's data is not in the GLB's own buffer"};
        if (length > glb.bin.size() || offset > glb.bin.size() - length)
            return Failure{"EXT_meshopt_compression: compressed data runs past the end of its buffer"};
        if (stride == 0 || stride > 256 || count == 0 || count > (1u << 28))
            return Failure{"EXT_meshopt_compression: impossible count or stride"};
        const std::uint64_t size = count * stride;
        if (size > kMaxDecodedBytes - std::min(kMaxDecodedBytes, decodedTotal))
            return Failure{"EXT_meshopt_compression: the decoded data would be too large"};
        decodedTotal += size;
        std::vector<std::uint8_t> decoded(size);
        const unsigned char* compressed = glb.bin.data() + offset;
        int result = -1;
        if (mode == "ATTRIBUTES") {
            if (stride % 4 != 0)
                return Failure{"EXT_meshopt_compression: attribute stride not a multiple of 4"};
            result = meshopt_decodeVertexBuffer(decoded.data(), count, stride, compressed, length);
        } else if (mode == "TRIANGLES") {
            if ((stride != 2 && stride != 4) || count % 3 != 0)
                return Failure{"EXT_meshopt_compression: malformed triangle view"};
            result = meshopt_decodeIndexBuffer(decoded.data(), count, stride, compressed, length);
        } else if (mode == "INDICES") {
            if (stride != 2 && stride != 4) return Failure{"EXT_meshopt_compression: malformed index view"};
            result = meshopt_decodeIndexSequence(decoded.data(), count, stride, compressed, length);
        } else {
            return Failure{"EXT_meshopt_compression: unknown mode '" + mode + "'"};
        }
        if (result != 0) return Failure{"EXT_meshopt_compression: the compressed data is malformed"};
        if (filter == "OCTAHEDRAL") {
            if (mode != "ATTRIBUTES" || (stride != 4 && stride != 8))
                return Failure{"EXT_meshopt_compression: octahedral filter on the wrong view"};
            meshopt_decodeFilterOct(decoded.data(), count, stride);
        } else if (filter == "QUATERNION") {
            if (mode != "ATTRIBUTES" || stride != 8)
                return Failure{"EXT_meshopt_compression: quaternion filter on the wrong view"};
            meshopt_decodeFilterQuat(decoded.data(), count, stride);
        } else if (filter == "EXPONENTIAL") {
            if (mode != "ATTRIBUTES" || stride % 4 != 0)
                return Failure{"EXT_meshopt_compression: exponential filter on the wrong view"};
            meshopt_decodeFilterExp(decoded.data(), count, stride);
        } else if (filter != "NONE") {
            return Failure{"EXT_meshopt_compression: unknown filter '" + filter + "'"};
        }
        // The view now reads plain bytes from the end of the GLB's own buffer.
        while ((glb.bin.size() + appended.size()) % 16 != 0)
            appended.push_back(0);
        view["buffer"] = 0;
        view["byteOffset"] = glb.bin.size() + appended.size();
        view["byteLength"] = size;
        if (mode == "ATTRIBUTES") view["byteStride"] = stride;
        appended.insert(appended.end(), decoded.begin(), decoded.end());
        view["extensions"].erase(kMeshopt);
        if (view["extensions"].empty()) view.erase("extensions");
    }
    glb.bin.insert(glb.bin.end(), appended.begin(), appended.end());
    // Fallback buffers hold no data: they become empty references to nothing, dropped below.
    std::vector<int> remap(buffers.size(), -1);
    Json kept = Json::array();
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        const Json& b = buffers[i];
        const bool fallback = b.is_object() && b.contains("extensions") && b["extensions"].is_object() &&
                              b["extensions"].contains(kMeshopt) && b["extensions"][kMeshopt].is_object() &&
                              b["extensions"][kMeshopt].value("fallback", false);
        if (fallback) continue;
        remap[i] = int(kept.size());
        kept.push_back(b);
    }
    if (!kept.empty() && kept[0].is_object() && !kept[0].contains("uri"))
        kept[0]["byteLength"] = glb.bin.size();
    for (Json& view : doc["bufferViews"]) {
        const std::uint64_t b = Unsigned(view, "buffer", std::numeric_limits<std::uint64_t>::max());
        if (b >= remap.size() || remap[b] < 0)
            return Failure{"EXT_meshopt_compression: a buffer view reads from a fallback buffer"};
        view["buffer"] = remap[b];
    }
    buffers = std::move(kept);
    return Done{};
}

// Draco primitives carry accessors without buffer views (their data is in the compressed
// stream); the loader insists on a buffer view behind every index accessor, so the primitive's
// "indices" goes: the reader takes the triangles from the stream.
Status PrepareDraco(Json& doc) {
    if (!doc.contains("meshes") || !doc["meshes"].is_array()) return Done{};
    for (Json& mesh : doc["meshes"]) {
        if (!mesh.is_object() || !mesh.contains("primitives") || !mesh["primitives"].is_array()) continue;
        for (Json& primitive : mesh["primitives"]) {
            if (!primitive.is_object() || !primitive.contains("extensions") ||
                !primitive["extensions"].is_object() || !primitive["extensions"].contains(kDraco))
                continue;
            primitive.erase("indices");
        }
    }
    return Done{};
}

bool Mentions(const Json& doc, const char* list, const char* name) {
    if (!doc.contains(list) || !doc[list].is_array()) return false;
    for (const Json& n : doc[list])
        if (n.is_string() && n.get<std::string>() == name) return true;
    return false;
}

}  // namespace

bool GltfExtensions::IsSupported(const std::string& name) {
    static const std::set<std::string> supported = {kDraco, kMeshopt, "KHR_mesh_quantization",
                                                    "KHR_materials_unlit"};
    return supported.contains(name);
}

Result<std::vector<std::uint8_t>> GltfExtensions::Prepare(std::span<const std::uint8_t> glb,
                                                          const GltfReadOptions&) {
    auto split = GlbContainer::Split(glb);
    if (!split) return Failure{split.Error()};
    GlbContainer parts = std::move(split.Value());
    Json doc = Json::parse(parts.json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Failure{"glTF unreadable: its JSON is malformed"};
    if (doc.contains("extensionsRequired") && doc["extensionsRequired"].is_array())
        for (const Json& name : doc["extensionsRequired"])
            if (!name.is_string() || !IsSupported(name.get<std::string>()))
                return Failure{"glTF needs " + (name.is_string() ? name.get<std::string>() : name.dump()) +
                               ", which this app does not read"};
    const bool meshopt = Mentions(doc, "extensionsUsed", kMeshopt);
    const bool draco = Mentions(doc, "extensionsUsed", kDraco);
    if (!meshopt && !draco) return std::vector<std::uint8_t>(glb.begin(), glb.end());
    if (meshopt)
        if (auto done = DecodeMeshopt(doc, parts); !done) return Failure{done.Error()};
    if (draco)
        if (auto done = PrepareDraco(doc); !done) return Failure{done.Error()};
    parts.json = doc.dump();
    return parts.Join();
}

}  // namespace platform
