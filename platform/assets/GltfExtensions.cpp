/*
 * Rewrites a GLB's JSON and binary chunk so that the loader meets plain data. Prepare splits the
 * container, refuses required extensions outside the supported set, and hands the bytes back
 * unchanged when extensionsUsed lists neither compression extension. Otherwise DecodeMeshopt
 * appends the decoded views to the binary chunk and repoints them, and PrepareDraco then checks
 * the counts in the Draco streams and drops those primitives' indices. The meshopt pass goes first
 * because it may renumber the buffers through which the Draco check finds its streams. Both passes
 * work on one JSON document and one container, joined again at the end.
 */
#include "platform/assets/GltfExtensions.h"

#include <meshoptimizer.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "platform/assets/DracoCodec.h"
#include "platform/assets/GlbContainer.h"
#include "platform/assets/GltfModelReader.h"

namespace platform {
namespace {

using Json = nlohmann::json;

constexpr const char* kMeshopt = "EXT_meshopt_compression";
constexpr const char* kDraco = "KHR_draco_mesh_compression";
// What all decoded meshopt views of one model may add up to.
constexpr std::uint64_t kMaxDecodedBytes = 512ull << 20;

// A missing key gives the fallback, but a value of the wrong kind (negative, fractional, a string)
// gives the largest 64-bit number, so that the bounds checks in DecodeMeshopt fail on it. A
// byteOffset of -4, for example, can't pass as an offset inside the buffer.
std::uint64_t Unsigned(const Json& object, const char* key, std::uint64_t fallback = 0) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<std::int64_t>() >= 0))
        return std::numeric_limits<std::uint64_t>::max();
    return it->get<std::uint64_t>();
}

// Decoded bytes gather in `appended` while glb.bin stays as it was, because the offsets of the
// compressed views are checked against it and read from it until the loop ends. The document is
// edited in place, view by view, so after a failure it is half rewritten and must be dropped, as
// Prepare does.
Status DecodeMeshopt(Json& doc, GlbContainer& glb, const GltfReadOptions& options) {
    if (!doc.contains("bufferViews") || !doc["bufferViews"].is_array()) return Done{};
    // On a non-const document operator[] adds a null entry when "buffers" is missing; the array
    // test below then refuses it.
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
        // Required numbers fall back to the maximum, so leaving one out fails the checks below. A
        // missing byteOffset means 0, as glTF defines it.
        const std::uint64_t source = Unsigned(ext, "buffer", std::numeric_limits<std::uint64_t>::max());
        const std::uint64_t offset = Unsigned(ext, "byteOffset");
        const std::uint64_t length = Unsigned(ext, "byteLength", std::numeric_limits<std::uint64_t>::max());
        const std::uint64_t stride = Unsigned(ext, "byteStride", std::numeric_limits<std::uint64_t>::max());
        const std::uint64_t count = Unsigned(ext, "count", std::numeric_limits<std::uint64_t>::max());
        const std::string mode = ext.value("mode", "");
        const std::string filter = ext.value("filter", "NONE");
        // The size test must come first, since it guards the indexing after it. What passes is
        // buffer 0 without a uri, which is the GLB's binary chunk.
        if (source >= buffers.size() || buffers[source].contains("uri") || source != 0)
            return Failure{"EXT_meshopt_compression: a view's data is not in the GLB's own buffer"};
        // Subtracting a length already known to fit can't wrap, whereas offset + length could. In
        // a 100-byte chunk a view of 40 bytes may start at 60 at the latest.
        if (length > glb.bin.size() || offset > glb.bin.size() - length)
            return Failure{"EXT_meshopt_compression: compressed data runs past the end of its buffer"};
        // These limits also keep the product below in range: 2^28 elements of 256 bytes are 2^36
        // bytes, far from overflowing 64 bits.
        if (stride == 0 || stride > 256 || count == 0 || count > (1u << 28))
            return Failure{"EXT_meshopt_compression: impossible count or stride"};
        const std::uint64_t size = count * stride;
        // What the view declares is checked before anything is allocated for it: the decoded
        // bytes are the view's own length, and a view holds no more elements than the model may.
        if (view.contains("byteStride") && Unsigned(view, "byteStride") != stride)
            return Failure{"EXT_meshopt_compression: the view's byteStride differs from the compressed one"};
        if (Unsigned(view, "byteLength", std::numeric_limits<std::uint64_t>::max()) != size)
            return Failure{"EXT_meshopt_compression: " + std::to_string(count) + " elements of " +
                           std::to_string(stride) + " bytes do not make the view's byteLength"};
        // An attribute element is a vertex; index views get six elements per vertex, which is two
        // triangles. With maxVertices at 1000 that allows 1000 attribute elements or 6000 indices.
        // An unknown mode also gets the larger budget here but is refused further down.
        const std::uint64_t budget = std::uint64_t(options.maxVertices) * (mode == "ATTRIBUTES" ? 1 : 6);
        if (count > budget)
            return Failure{"EXT_meshopt_compression: " + std::to_string(count) +
                           " elements, more than the model may have"};
        // Compares with the room left instead of adding first. After 500 MiB of decoded views, one
        // of more than 12 MiB is refused. The min keeps the subtraction from going below zero.
        if (size > kMaxDecodedBytes - std::min(kMaxDecodedBytes, decodedTotal))
            return Failure{"EXT_meshopt_compression: the decoded data would be too large"};
        decodedTotal += size;
        std::vector<std::uint8_t> decoded(size);
        const unsigned char* compressed = glb.bin.data() + offset;
        int result = -1;
        if (mode == "ATTRIBUTES") {
            // The vertex codec works on strides that are multiples of 4, so this has to be settled
            // before the call.
            if (stride % 4 != 0)
                return Failure{"EXT_meshopt_compression: attribute stride not a multiple of 4"};
            result = meshopt_decodeVertexBuffer(decoded.data(), count, stride, compressed, length);
        } else if (mode == "TRIANGLES") {
            // This codec stores whole triangles, hence the multiple of 3. The sequence codec in
            // the next branch takes index lists of any length, so it checks the stride alone.
            if ((stride != 2 && stride != 4) || count % 3 != 0)
                return Failure{"EXT_meshopt_compression: malformed triangle view"};
            result = meshopt_decodeIndexBuffer(decoded.data(), count, stride, compressed, length);
        } else if (mode == "INDICES") {
            if (stride != 2 && stride != 4) return Failure{"EXT_meshopt_compression: malformed index view"};
            result = meshopt_decodeIndexSequence(decoded.data(), count, stride, compressed, length);
        } else {
            return Failure{"EXT_meshopt_compression: unknown mode '" + mode + "'"};
        }
        // The decoders return 0 on success. The starting value of -1 keeps a result that no
        // decoder has set from passing as one.
        if (result != 0) return Failure{"EXT_meshopt_compression: the compressed data is malformed"};
        // Filters run in place on the decompressed elements, so they must follow the decoder and
        // keep the stride. The octahedral one handles four components of 8 or 16 bits (4 or 8
        // bytes), the quaternion one four of 16 bits (8 bytes), and the exponential one turns
        // 32-bit words into floats.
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
        // The offset is where the bytes will lie once `appended` joins the chunk after the loop.
        // With a chunk of 100 bytes, 12 bytes of padding put the first view at 112; if it is 40
        // bytes long, the next one starts at 160.
        view["byteOffset"] = glb.bin.size() + appended.size();
        view["byteLength"] = size;
        // Index views get no byteStride: the reader takes a view without one as tightly packed,
        // which decoded indices are.
        if (mode == "ATTRIBUTES") view["byteStride"] = stride;
        appended.insert(appended.end(), decoded.begin(), decoded.end());
        // `ext` refers into the entry erased here, so it must not be used after this line.
        view["extensions"].erase(kMeshopt);
        if (view["extensions"].empty()) view.erase("extensions");
    }
    glb.bin.insert(glb.bin.end(), appended.begin(), appended.end());
    // Fallback buffers hold no data: they become empty references to nothing, dropped below.
    std::vector<int> remap(buffers.size(), -1);
    // `remap` takes old buffer numbers to new ones, with -1 for a dropped buffer. Buffers {own,
    // fallback, other} give {0, -1, 1}.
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
    // The chunk has grown, so its declared length must grow too, or the views pointing at the
    // appended bytes would lie past the buffer's end.
    if (!kept.empty() && kept[0].is_object() && !kept[0].contains("uri"))
        kept[0]["byteLength"] = glb.bin.size();
    // Views that were not compressed need renumbering as well. One that still names a dropped
    // buffer has no data to read, and a missing or malformed buffer number ends here too.
    for (Json& view : doc["bufferViews"]) {
        const std::uint64_t b = Unsigned(view, "buffer", std::numeric_limits<std::uint64_t>::max());
        if (b >= remap.size() || remap[b] < 0)
            return Failure{"EXT_meshopt_compression: a buffer view reads from a fallback buffer"};
        view["buffer"] = remap[b];
    }
    buffers = std::move(kept);
    return Done{};
}

// The element count of an accessor the file names, or none.
std::optional<std::uint64_t> AccessorCount(const Json& doc, const Json& index) {
    // The index is tested for type and range before it is used. The parser stores whole numbers
    // from zero up as unsigned, so a negative or fractional index yields no count.
    if (!index.is_number_unsigned() || !doc.contains("accessors") || !doc["accessors"].is_array() ||
        index.get<std::uint64_t>() >= doc["accessors"].size())
        return std::nullopt;
    const Json& accessor = doc["accessors"][index.get<std::size_t>()];
    if (!accessor.is_object()) return std::nullopt;
    return Unsigned(accessor, "count", std::numeric_limits<std::uint64_t>::max());
}

// What a Draco primitive's stream declares, read before anything decodes it: no more vertices
// than its POSITION accessor holds, no more triangles than its index accessor, and neither over
// the model's vertex budget. The library would otherwise size its work by the stream's claims.
Status CheckDracoCounts(const Json& doc, const Json& primitive, const Json& ext, const GlbContainer& glb,
                        const GltfReadOptions& options) {
    const Json* views =
        doc.contains("bufferViews") && doc["bufferViews"].is_array() ? &doc["bufferViews"] : nullptr;
    const std::uint64_t viewIndex = Unsigned(ext, "bufferView", std::numeric_limits<std::uint64_t>::max());
    if (!views || viewIndex >= views->size() || !(*views)[viewIndex].is_object())
        return Failure{"KHR_draco_mesh_compression: missing buffer view"};
    const Json& view = (*views)[viewIndex];
    const std::uint64_t offset = Unsigned(view, "byteOffset");
    const std::uint64_t length = Unsigned(view, "byteLength", std::numeric_limits<std::uint64_t>::max());
    // The fallback of 1 makes a view without a "buffer" fail, where 0 would have passed it off as
    // the GLB's own.
    if (Unsigned(view, "buffer", 1) != 0 || !glb.hasBin || !doc.contains("buffers") ||
        !doc["buffers"].is_array() || doc["buffers"].empty() || doc["buffers"][0].contains("uri"))
        return Failure{"KHR_draco_mesh_compression: the compressed data must be in the GLB's own buffer"};
    if (length > glb.bin.size() || offset > glb.bin.size() - length)
        return Failure{"KHR_draco_mesh_compression: compressed data runs past the end of its buffer"};
    // Takes the counts from the stream without decoding its geometry; that happens later, in the
    // reader's converter.
    auto counts = DracoCodec::ReadCounts({glb.bin.data() + offset, std::size_t(length)});
    if (!counts) return Failure{"KHR_draco_mesh_compression: " + counts.Error()};
    const Json attributes = primitive.value("attributes", Json::object());
    const auto positions = attributes.is_object() && attributes.contains("POSITION")
                               ? AccessorCount(doc, attributes["POSITION"])
                               : std::nullopt;
    if (!positions) return Failure{"KHR_draco_mesh_compression: primitive without a POSITION accessor"};
    // The budget is applied to this one primitive here. The converter later holds the sum over the
    // model to the same number.
    if (counts->vertices > *positions || counts->vertices > options.maxVertices)
        return Failure{"KHR_draco_mesh_compression: the stream declares " + std::to_string(counts->vertices) +
                       " vertices, its accessor " + std::to_string(*positions)};
    // Widened before multiplying, so that a huge face count can't wrap into a small number of
    // indices. A primitive without an index accessor is held to the budget alone, six indices per
    // vertex.
    const std::uint64_t indices = std::uint64_t(counts->faces) * 3;
    const auto indexCount =
        primitive.contains("indices") ? AccessorCount(doc, primitive["indices"]) : std::nullopt;
    if ((indexCount && indices > *indexCount) || indices > std::uint64_t(options.maxVertices) * 6)
        return Failure{"KHR_draco_mesh_compression: the stream declares " + std::to_string(indices) +
                       " indices, its accessor " + (indexCount ? std::to_string(*indexCount) : "none")};
    return Done{};
}

// Draco primitives carry accessors without buffer views (their data is in the compressed
// stream); the loader insists on a buffer view behind every index accessor, so the primitive's
// "indices" goes once its stream's counts are checked: the reader takes the triangles from the
// stream.
Status PrepareDraco(Json& doc, const GlbContainer& glb, const GltfReadOptions& options) {
    if (!doc.contains("meshes") || !doc["meshes"].is_array()) return Done{};
    for (Json& mesh : doc["meshes"]) {
        if (!mesh.is_object() || !mesh.contains("primitives") || !mesh["primitives"].is_array()) continue;
        for (Json& primitive : mesh["primitives"]) {
            if (!primitive.is_object() || !primitive.contains("extensions") ||
                !primitive["extensions"].is_object() || !primitive["extensions"].contains(kDraco))
                continue;
            const Json& ext = primitive["extensions"][kDraco];
            if (!ext.is_object()) return Failure{"KHR_draco_mesh_compression: malformed primitive extension"};
            // Must run before the erase, because it compares the stream with the accessor that
            // "indices" names.
            if (auto checked = CheckDracoCounts(doc, primitive, ext, glb, options); !checked)
                return Failure{checked.Error()};
            primitive.erase("indices");
        }
    }
    return Done{};
}

// Compares whole names, case included. A list that is missing or not an array mentions nothing.
bool Mentions(const Json& doc, const char* list, const char* name) {
    if (!doc.contains(list) || !doc[list].is_array()) return false;
    for (const Json& n : doc[list])
        if (n.is_string() && n.get<std::string>() == name) return true;
    return false;
}

}  // namespace

bool GltfExtensions::IsSupported(const std::string& name) {
    // KHR_mesh_quantization has no pass in Prepare: the reader converts 8- and 16-bit components
    // when it fetches them.
    static const std::set<std::string> supported = {kDraco, kMeshopt, "KHR_mesh_quantization",
                                                    "KHR_materials_unlit"};
    return supported.contains(name);
}

Result<std::vector<std::uint8_t>> GltfExtensions::Prepare(std::span<const std::uint8_t> glb,
                                                          const GltfReadOptions& options) {
    auto split = GlbContainer::Split(glb);
    if (!split) return Failure{split.Error()};
    GlbContainer parts = std::move(split.Value());
    // The false turns off exceptions, so malformed JSON comes back as a discarded value to test
    // for.
    Json doc = Json::parse(parts.json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Failure{"glTF unreadable: its JSON is malformed"};
    if (doc.contains("extensionsRequired") && doc["extensionsRequired"].is_array())
        for (const Json& name : doc["extensionsRequired"])
            if (!name.is_string() || !IsSupported(name.get<std::string>()))
                return Failure{"glTF needs " + (name.is_string() ? name.get<std::string>() : name.dump()) +
                               ", which this app does not read"};
    // It is extensionsUsed that starts a pass. A view carrying compression that the list doesn't
    // mention is left as it is.
    const bool meshopt = Mentions(doc, "extensionsUsed", kMeshopt);
    const bool draco = Mentions(doc, "extensionsUsed", kDraco);
    if (!meshopt && !draco) return std::vector<std::uint8_t>(glb.begin(), glb.end());
    if (meshopt)
        if (auto done = DecodeMeshopt(doc, parts, options); !done) return Failure{done.Error()};
    if (draco)
        if (auto done = PrepareDraco(doc, parts, options); !done) return Failure{done.Error()};
    // The edits live in `doc` alone until this line; Join would otherwise pack the old JSON with
    // the new binary chunk.
    parts.json = doc.dump();
    return parts.Join();
}

}  // namespace platform
