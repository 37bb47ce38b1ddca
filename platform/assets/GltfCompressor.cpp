/*
 * Rewrites a GLB so that its geometry is stored compressed, either with Draco or with meshopt.
 * Compress splits the container, parses the JSON and hands both to a Document, which edits them
 * together because the JSON's offsets and indices describe the binary. The Draco path replaces
 * whole primitives and leaves their old data unreferenced, so a compaction follows it; the meshopt
 * path rebuilds the binary view by view and keeps the view numbering. Both end by serializing the
 * JSON and joining the container again.
 */
#include "platform/assets/GltfCompressor.h"

#include <meshoptimizer.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "platform/assets/DracoCodec.h"
#include "platform/assets/GlbContainer.h"

namespace platform {
namespace {

using Json = nlohmann::json;

constexpr int kFloat = 5126, kUnsignedShort = 5123, kUnsignedInt = 5125, kUnsignedByte = 5121;
constexpr int kByte = 5120, kShort = 5122;

// An unknown component type gives 0, which makes the element size 0 and so has ElementsOf refuse
// the accessor. Components does the same for an unknown shape.
int ComponentSize(int type) {
    switch (type) {
        case kByte:
        case kUnsignedByte:
            return 1;
        case kShort:
        case kUnsignedShort:
            return 2;
        case kFloat:
        case kUnsignedInt:
            return 4;
        default:
            return 0;
    }
}

int Components(const std::string& type) {
    static const std::map<std::string, int> counts = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4},
                                                      {"MAT2", 4},   {"MAT3", 9}, {"MAT4", 16}};
    const auto it = counts.find(type);
    return it == counts.end() ? 0 : it->second;
}

// The extension goes into both lists because the compressed data has no plain copy to fall back
// on. Indexing a missing list creates a null member, which is why it is turned into an array
// before the search; a name already listed is not added twice.
void AddExtension(Json& doc, const char* name) {
    for (const char* list : {"extensionsUsed", "extensionsRequired"}) {
        Json& names = doc[list];
        if (!names.is_array()) names = Json::array();
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
}

// Owns the JSON and the binary for one compression. Call Draco and then Compact, or Meshopt alone,
// and Finish last. JSON of an unexpected type throws from these methods and is caught in Compress;
// after a failure the document may be half edited and has to be dropped.
class Document {
public:
    Document(Json doc, GlbContainer glb) : doc_(std::move(doc)), glb_(std::move(glb)) {}

    // The element bytes of a dense accessor: a pointer, stride and element size; none when the
    // accessor is sparse, has no buffer view or does not fit its view.
    struct Elements {
        const std::uint8_t* data = nullptr;
        std::size_t count = 0, stride = 0, size = 0;
        int componentType = 0, components = 0;
        bool normalized = false;
    };
    // Resolves an accessor through its buffer view into the GLB's own buffer. The const lookups
    // need `accessors` and `bufferViews` to exist, which Compress checks before it builds the
    // document. On false, `out` may be partly filled.
    bool ElementsOf(int accessor, Elements& out) const {
        const Json& accessors = doc_["accessors"];
        if (accessor < 0 || accessor >= int(accessors.size())) return false;
        const Json& a = accessors[std::size_t(accessor)];
        if (a.contains("sparse") || !a.contains("bufferView")) return false;
        const int view = a["bufferView"].get<int>();
        const Json& views = doc_["bufferViews"];
        if (view < 0 || view >= int(views.size())) return false;
        const Json& v = views[std::size_t(view)];
        if (v.value("buffer", -1) != 0 || !glb_.hasBin) return false;
        out.componentType = a.value("componentType", 0);
        out.components = Components(a.value("type", ""));
        out.normalized = a.value("normalized", false);
        out.count = a.value("count", std::size_t(0));
        out.size = std::size_t(ComponentSize(out.componentType)) * std::size_t(out.components);
        // A view without a stride is tightly packed, so the element size stands in for it.
        out.stride = v.value("byteStride", out.size);
        const std::size_t offset =
            v.value("byteOffset", std::size_t(0)) + a.value("byteOffset", std::size_t(0));
        const std::size_t length = v.value("byteLength", std::size_t(0));
        if (out.size == 0 || out.count == 0 || out.stride < out.size) return false;
        if (v.value("byteOffset", std::size_t(0)) + length > glb_.bin.size()) return false;
        // The last element needs only its own size, not a full stride: 10 elements of 12 bytes at
        // stride 16 take 9 * 16 + 12 = 156 bytes.
        if ((out.count - 1) * out.stride + out.size + a.value("byteOffset", std::size_t(0)) > length)
            return false;
        // This points into `glb_.bin`, so it is no longer valid once AddView has grown that
        // vector. Draco copies what it needs before it adds a view.
        out.data = glb_.bin.data() + offset;
        return true;
    }

    // Reads one component as a double, which holds every 32-bit integer and float exactly. Bytes
    // are copied out with memcpy because nothing here guarantees their alignment. The caller keeps
    // `i` and `c` within the element's bounds.
    static double Component(const Elements& e, std::size_t i, int c) {
        const std::uint8_t* p =
            e.data + i * e.stride + std::size_t(c) * std::size_t(ComponentSize(e.componentType));
        switch (e.componentType) {
            case kFloat: {
                float v;
                std::memcpy(&v, p, 4);
                return v;
            }
            case kUnsignedInt: {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
            case kUnsignedShort: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return e.normalized ? v / 65535.0 : v;
            }
            case kShort: {
                std::int16_t v;
                std::memcpy(&v, p, 2);
                // The signed range has one value more below zero than above: -32768 / 32767 falls
                // just under -1 and is clamped to it. Signed bytes get the same treatment for
                // -128.
                return e.normalized ? std::max(v / 32767.0, -1.0) : v;
            }
            case kUnsignedByte:
                return e.normalized ? p[0] / 255.0 : p[0];
            case kByte:
                return e.normalized ? std::max(std::int8_t(p[0]) / 127.0, -1.0) : std::int8_t(p[0]);
        }
        return 0;
    }

    // Converts an accessor of exactly N components to floats, whatever its stored type, with
    // normalized integers scaled to their unit range. `out` is untouched when this returns false.
    template <int N>
    bool ReadFloats(int accessor, std::vector<std::array<float, N>>& out) const {
        Elements e;
        if (!ElementsOf(accessor, e) || e.components != N) return false;
        out.resize(e.count);
        for (std::size_t i = 0; i < e.count; ++i)
            for (int c = 0; c < N; ++c)
                out[i][std::size_t(c)] = float(Component(e, i, c));
        return true;
    }

    // Encodes the triangle primitives one at a time and points them at their new stream. A
    // primitive that does not qualify is skipped and stays as it was, so a model can end up partly
    // compressed; only a model where none qualified is an error. An encoder failure abandons the
    // whole model.
    Status Draco() {
        if (!doc_.contains("meshes")) return Failure{"the model has no meshes"};
        int compressed = 0;
        for (Json& mesh : doc_["meshes"])
            for (Json& primitive : mesh["primitives"]) {
                // A primitive without a mode is a triangle list, the glTF default.
                if (primitive.value("mode", 4) != 4 || !primitive.contains("attributes")) continue;
                const Json& attributes = primitive["attributes"];
                bool plain = attributes.contains("POSITION");
                // DracoGeometry has room for these three attributes only, so a primitive with
                // another one, such as tangents or a second UV set, would lose it and is left
                // alone.
                for (const auto& [name, index] : attributes.items())
                    plain = plain && (name == "POSITION" || name == "NORMAL" || name == "TEXCOORD_0");
                // Morph targets hold one displacement per original vertex, and the decoded
                // vertices need not match the originals in number or order.
                if (!plain || primitive.contains("targets")) continue;
                DracoGeometry geometry;
                if (!ReadFloats<3>(attributes["POSITION"].get<int>(), geometry.positions)) continue;
                const std::size_t n = geometry.positions.size();
                if (attributes.contains("NORMAL") &&
                    (!ReadFloats<3>(attributes["NORMAL"].get<int>(), geometry.normals) ||
                     geometry.normals.size() != n))
                    continue;
                if (attributes.contains("TEXCOORD_0") &&
                    (!ReadFloats<2>(attributes["TEXCOORD_0"].get<int>(), geometry.uvs) ||
                     geometry.uvs.size() != n))
                    continue;
                if (primitive.contains("indices")) {
                    Elements e;
                    if (!ElementsOf(primitive["indices"].get<int>(), e) || e.components != 1) continue;
                    // Going through a double loses nothing here, as it represents every 32-bit
                    // index.
                    for (std::size_t i = 0; i < e.count; ++i)
                        geometry.indices.push_back(std::uint32_t(Component(e, i, 0)));
                } else {
                    // Without indices the vertices form triangles in their stored order, so 6
                    // vertices give the indices 0 to 5.
                    for (std::uint32_t i = 0; i < n; ++i)
                        geometry.indices.push_back(i);
                }
                // Only whole triangles whose indices all fall inside the vertex list reach the
                // encoder.
                if (geometry.indices.size() % 3 != 0 ||
                    std::any_of(geometry.indices.begin(), geometry.indices.end(),
                                [&](auto i) { return i >= n; }))
                    continue;
                auto encoded = DracoCodec::Encode(geometry, {});
                if (!encoded) return Failure{encoded.Error()};
                // The accessors describe what a decoder gets back, which is what the reader checks.
                auto decoded = DracoCodec::Decode(encoded->stream, encoded->positionId, encoded->normalId,
                                                  encoded->uvId, std::numeric_limits<std::size_t>::max());
                if (!decoded) return Failure{"Draco could not read back its own stream: " + decoded.Error()};
                const int view = AddView(encoded->stream, 0);
                Json ids = {{"POSITION", encoded->positionId}};
                // Counts come from the decoded geometry, not from the source, because encoding may
                // change the number of vertices.
                Json newAttributes = {{"POSITION", AddAccessor(decoded->positions.size(), "VEC3", kFloat)}};
                // The starting values lie beyond the float range, so the first finite vertex
                // replaces them.
                std::array<double, 3> lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
                for (const auto& p : decoded->positions)
                    for (int k = 0; k < 3; ++k) {
                        lo[std::size_t(k)] = std::min<double>(lo[std::size_t(k)], p[std::size_t(k)]);
                        hi[std::size_t(k)] = std::max<double>(hi[std::size_t(k)], p[std::size_t(k)]);
                    }
                // This reference points into the accessor array. Finish with it before the next
                // AddAccessor, whose push_back may move the elements.
                Json& position = doc_["accessors"][newAttributes["POSITION"].get<std::size_t>()];
                position["min"] = {float(lo[0]), float(lo[1]), float(lo[2])};
                position["max"] = {float(hi[0]), float(hi[1]), float(hi[2])};
                if (encoded->normalId >= 0) {
                    ids["NORMAL"] = encoded->normalId;
                    newAttributes["NORMAL"] = AddAccessor(decoded->normals.size(), "VEC3", kFloat);
                }
                if (encoded->uvId >= 0) {
                    ids["TEXCOORD_0"] = encoded->uvId;
                    newAttributes["TEXCOORD_0"] = AddAccessor(decoded->uvs.size(), "VEC2", kFloat);
                }
                primitive["attributes"] = newAttributes;
                // 65535 vertices have 65534 as their highest index and still fit 16 bits. One
                // vertex more would need 65535, which glTF reserves as the primitive restart
                // value.
                primitive["indices"] =
                    AddAccessor(decoded->indices.size(), "SCALAR",
                                decoded->positions.size() <= 65535 ? kUnsignedShort : kUnsignedInt);
                // The new accessors have no buffer view of their own, so this entry is their only
                // link to the data, and Compact must follow it to keep the stream.
                primitive["extensions"]["KHR_draco_mesh_compression"] = {{"bufferView", view},
                                                                         {"attributes", ids}};
                ++compressed;
            }
        if (compressed == 0) return Failure{"the model has no triangle primitive Draco can compress"};
        AddExtension(doc_, "KHR_draco_mesh_compression");
        return Done{};
    }

    // Works in two passes: the first learns from the accessors how each buffer view is used, the
    // second rebuilds the binary with the suitable views compressed and the others copied. View
    // and accessor indices stay the same, so references elsewhere in the JSON need no change.
    Status Meshopt() {
        // What each buffer view holds, from the accessors that read it.
        struct Use {
            bool vertex = false, index = false, other = false, floatsOnly = true;
            int filterBits = 24;
            int indexSize = 0;
            std::size_t count = 0, stride = 0;
            std::set<int> positionAccessors;
        };
        std::map<int, Use> uses;
        const Json& accessors = doc_["accessors"];
        std::set<int> indexAccessors;
        std::map<int, std::string> attributeOf;
        for (const Json& mesh : doc_["meshes"])
            for (const Json& primitive : mesh["primitives"]) {
                if (primitive.contains("indices")) {
                    // The empty name marks indices of lines, points or strips. It matches neither
                    // the index case nor the attribute case below, so the view ends up as `other`
                    // and is copied, since the codec mode used here takes triangle lists.
                    if (primitive.value("mode", 4) == 4)
                        indexAccessors.insert(primitive["indices"].get<int>());
                    else
                        attributeOf[primitive["indices"].get<int>()] = "";  // kept as it is
                }
                for (const auto& [name, index] : primitive["attributes"].items())
                    attributeOf[index.get<int>()] = name;
            }
        for (int i = 0; i < int(accessors.size()); ++i) {
            const Json& a = accessors[std::size_t(i)];
            if (!a.contains("bufferView")) continue;
            Use& use = uses[a["bufferView"].get<int>()];
            Elements e;
            // An accessor that starts inside its view, as in interleaved vertex data, counts as
            // not dense, and its whole view is copied uncompressed.
            const bool dense = ElementsOf(i, e) && a.value("byteOffset", 0) == 0;
            if (!dense) {
                use.other = true;
                continue;
            }
            if (indexAccessors.contains(i) && !attributeOf.contains(i)) {
                use.index = true;
                use.indexSize = int(e.size);
                // Accessors sharing a view all start at its beginning, so the largest count covers
                // them: 100 and 60 elements make 100.
                use.count = std::max(use.count, e.count);
            } else if (attributeOf.contains(i) && !attributeOf[i].empty()) {
                use.vertex = true;
                use.stride = e.stride;
                use.count = std::max(use.count, e.count);
                // The float filter rewrites every 4 bytes as a float, so one integer attribute or
                // any gap between elements turns it off for the view.
                use.floatsOnly = use.floatsOnly && e.componentType == kFloat && e.stride == e.size;
                const std::string& name = attributeOf[i];
                // The lowest precision among the attributes wins: a view read as both positions
                // and normals is filtered at 10 bits.
                use.filterBits = std::min(use.filterBits, name == "POSITION" ? 16
                                                          : name == "NORMAL" ? 10
                                                                             : 12);
                if (name == "POSITION") use.positionAccessors.insert(i);
            } else {
                use.other = true;
            }
        }
        Json& views = doc_["bufferViews"];
        // The output is built apart from `glb_.bin`, which remains the source for the remaining
        // views until the loop is over.
        std::vector<std::uint8_t> bin;
        std::size_t fallbackLength = 0;
        for (int index = 0; index < int(views.size()); ++index) {
            Json& view = views[std::size_t(index)];
            const std::size_t offset = view.value("byteOffset", std::size_t(0));
            const std::size_t length = view.value("byteLength", std::size_t(0));
            if (view.value("buffer", -1) != 0 || offset + length > glb_.bin.size())
                return Failure{"a buffer view lies outside the GLB's own buffer"};
            const std::uint8_t* bytes = glb_.bin.data() + offset;
            auto found = uses.find(index);
            // A view no accessor reads, such as an embedded image, has no entry and is copied as
            // it is.
            const Use* use = found == uses.end() ? nullptr : &found->second;
            // The vertex codec takes strides that are multiples of 4 up to 256, and reads full
            // strides. The 156-byte view of 10 elements at stride 16 passes ElementsOf but falls
            // short of the 160 bytes needed, so it is copied.
            const bool vertex = use && use->vertex && !use->index && !use->other && use->stride % 4 == 0 &&
                                use->stride <= 256 && use->count * use->stride <= length;
            const bool triangles = use && use->index && !use->vertex && !use->other && use->count % 3 == 0 &&
                                   (use->indexSize == 2 || use->indexSize == 4) &&
                                   use->count * std::size_t(use->indexSize) <= length;
            while (bin.size() % 4 != 0)
                bin.push_back(0);
            if (!vertex && !triangles) {
                view["byteOffset"] = bin.size();
                bin.insert(bin.end(), bytes, bytes + length);
                continue;
            }
            std::vector<std::uint8_t> compressed;
            std::string mode, filter = "NONE";
            std::size_t stride = 0;
            if (vertex) {
                stride = use->stride;
                // A copy of just the used elements, because the filter below overwrites it; bytes
                // of the view past them are dropped.
                std::vector<std::uint8_t> source(bytes, bytes + use->count * stride);
                if (use->floatsOnly) {
                    filter = "EXPONENTIAL";
                    std::vector<float> values(source.size() / 4);
                    std::memcpy(values.data(), source.data(), source.size());
                    // Filtered values take the same 4 bytes as the floats they replace, so count
                    // and stride hold. This step is lossy; views that skip it are encoded exactly.
                    meshopt_encodeFilterExp(source.data(), use->count, stride, use->filterBits,
                                            values.data());
                    // The positions' bounds are those of what a decoder reads back.
                    std::vector<std::uint8_t> back = source;
                    meshopt_decodeFilterExp(back.data(), use->count, stride);
                    for (int accessor : use->positionAccessors) {
                        std::array<float, 3> lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
                        for (std::size_t i = 0; i < use->count; ++i)
                            for (std::size_t k = 0; k < 3; ++k) {
                                float v;
                                std::memcpy(&v, back.data() + i * stride + k * 4, 4);
                                lo[k] = std::min(lo[k], v);
                                hi[k] = std::max(hi[k], v);
                            }
                        doc_["accessors"][std::size_t(accessor)]["min"] = lo;
                        doc_["accessors"][std::size_t(accessor)]["max"] = hi;
                    }
                }
                // The buffer is sized for the worst case and then cut to what was written. The
                // encoder returns 0 on failure, which leaves it empty for the check below.
                compressed.resize(meshopt_encodeVertexBufferBound(use->count, stride));
                compressed.resize(meshopt_encodeVertexBuffer(compressed.data(), compressed.size(),
                                                             source.data(), use->count, stride));
                mode = "ATTRIBUTES";
            } else {
                stride = std::size_t(use->indexSize);
                std::vector<unsigned int> indices(use->count);
                unsigned int top = 0;
                for (std::size_t i = 0; i < use->count; ++i) {
                    if (stride == 2) {
                        std::uint16_t v;
                        std::memcpy(&v, bytes + i * 2, 2);
                        indices[i] = v;
                    } else {
                        std::memcpy(&indices[i], bytes + i * 4, 4);
                    }
                    top = std::max(top, indices[i]);
                }
                // The bound depends on the vertex count, taken as the highest index plus one: a
                // top index of 99 means 100 vertices.
                compressed.resize(meshopt_encodeIndexBufferBound(use->count, std::size_t(top) + 1));
                compressed.resize(meshopt_encodeIndexBuffer(compressed.data(), compressed.size(),
                                                            indices.data(), use->count));
                mode = "TRIANGLES";
            }
            if (compressed.empty())
                return Failure{"meshopt could not encode buffer view " + std::to_string(index)};
            // The extension locates the compressed bytes in buffer 0, while the view itself is
            // rewritten below to describe the decoded layout in buffer 1.
            Json ext = {{"buffer", 0},          {"byteOffset", bin.size()}, {"byteLength", compressed.size()},
                        {"byteStride", stride}, {"count", use->count},      {"mode", mode}};
            if (filter != "NONE") ext["filter"] = filter;
            bin.insert(bin.end(), compressed.begin(), compressed.end());
            // Offsets in the fallback buffer are aligned although no bytes are stored for it:
            // after three 16-bit indices, 6 bytes, the next view starts at 8.
            while (fallbackLength % 4 != 0)
                ++fallbackLength;
            view["buffer"] = 1;
            view["byteOffset"] = fallbackLength;
            view["byteLength"] = use->count * stride;
            // glTF allows a stride on vertex views only, so index views carry theirs in the
            // extension alone.
            if (vertex) view["byteStride"] = stride;
            view["extensions"]["EXT_meshopt_compression"] = ext;
            fallbackLength += use->count * stride;
        }
        // A compressed view holds at least one element, so a length of 0 means that none was
        // compressed.
        if (fallbackLength == 0) return Failure{"the model has no buffer view meshopt can compress"};
        glb_.bin = std::move(bin);
        // The second buffer has a length but no data. The `fallback` flag tells loaders so, and
        // they fill its views by decoding.
        doc_["buffers"] =
            Json::array({{{"byteLength", glb_.bin.size()}},
                         {{"byteLength", fallbackLength},
                          {"extensions", {{"EXT_meshopt_compression", {{"fallback", true}}}}}}});
        AddExtension(doc_, "EXT_meshopt_compression");
        return Done{};
    }

    // Drops the accessors and buffer views nothing refers to any more, and the bytes behind them.
    void Compact() {
        // First everything still in use is marked, then the survivors are copied and numbered
        // anew, and last the references are rewritten. A new kind of reference has to be added to
        // both the marking and the rewriting, or it will point at the wrong entry.
        std::set<int> accessors, views;
        for (const Json& mesh : doc_["meshes"])
            for (const Json& primitive : mesh["primitives"]) {
                if (primitive.contains("indices")) accessors.insert(primitive["indices"].get<int>());
                for (const auto& [name, index] : primitive["attributes"].items())
                    accessors.insert(index.get<int>());
                if (primitive.contains("targets"))
                    for (const Json& target : primitive["targets"])
                        for (const auto& [name, index] : target.items())
                            accessors.insert(index.get<int>());
                if (primitive.contains("extensions") &&
                    primitive["extensions"].contains("KHR_draco_mesh_compression"))
                    views.insert(
                        primitive["extensions"]["KHR_draco_mesh_compression"]["bufferView"].get<int>());
            }
        for (const char* list : {"skins", "animations"})
            if (doc_.contains(list)) return;  // left whole: not what furniture carries
        Json& all = doc_["accessors"];
        // Old index to new. If a model's accessors 0 to 3 were replaced by 4 to 7, the old four
        // are dropped and 4 becomes 0, 5 becomes 1 and so on.
        std::map<int, int> accessorMap;
        Json keptAccessors = Json::array();
        for (int i = 0; i < int(all.size()); ++i) {
            if (!accessors.contains(i)) continue;
            accessorMap[i] = int(keptAccessors.size());
            const Json& a = all[std::size_t(i)];
            // Accessors made for Draco have no view here; their stream was marked through the
            // extension above.
            if (a.contains("bufferView")) views.insert(a["bufferView"].get<int>());
            if (a.contains("sparse")) {
                views.insert(a["sparse"]["indices"]["bufferView"].get<int>());
                views.insert(a["sparse"]["values"]["bufferView"].get<int>());
            }
            keptAccessors.push_back(a);
        }
        if (doc_.contains("images"))
            for (const Json& image : doc_["images"])
                if (image.contains("bufferView")) views.insert(image["bufferView"].get<int>());
        Json& allViews = doc_["bufferViews"];
        std::map<int, int> viewMap;
        Json keptViews = Json::array();
        std::vector<std::uint8_t> bin;
        for (int i = 0; i < int(allViews.size()); ++i) {
            if (!views.contains(i)) continue;
            Json view = allViews[std::size_t(i)];
            const std::size_t offset = view.value("byteOffset", std::size_t(0));
            const std::size_t length = view.value("byteLength", std::size_t(0));
            // Starting views at multiples of 4 keeps their components aligned after the move.
            while (bin.size() % 4 != 0)
                bin.push_back(0);
            view["byteOffset"] = bin.size();
            bin.insert(bin.end(), glb_.bin.begin() + std::ptrdiff_t(offset),
                       glb_.bin.begin() + std::ptrdiff_t(offset + length));
            viewMap[i] = int(keptViews.size());
            keptViews.push_back(std::move(view));
        }
        // Rewriting waits until `viewMap` is complete. The views looked up were all marked above,
        // so the lookup finds an entry and does not insert a 0.
        for (Json& a : keptAccessors) {
            if (a.contains("bufferView")) a["bufferView"] = viewMap[a["bufferView"].get<int>()];
            if (a.contains("sparse")) {
                a["sparse"]["indices"]["bufferView"] =
                    viewMap[a["sparse"]["indices"]["bufferView"].get<int>()];
                a["sparse"]["values"]["bufferView"] = viewMap[a["sparse"]["values"]["bufferView"].get<int>()];
            }
        }
        for (Json& mesh : doc_["meshes"])
            for (Json& primitive : mesh["primitives"]) {
                if (primitive.contains("indices"))
                    primitive["indices"] = accessorMap[primitive["indices"].get<int>()];
                for (auto& [name, index] : primitive["attributes"].items())
                    index = accessorMap[index.get<int>()];
                if (primitive.contains("targets"))
                    for (Json& target : primitive["targets"])
                        for (auto& [name, index] : target.items())
                            index = accessorMap[index.get<int>()];
                if (primitive.contains("extensions") &&
                    primitive["extensions"].contains("KHR_draco_mesh_compression")) {
                    Json& ext = primitive["extensions"]["KHR_draco_mesh_compression"];
                    ext["bufferView"] = viewMap[ext["bufferView"].get<int>()];
                }
            }
        if (doc_.contains("images"))
            for (Json& image : doc_["images"])
                if (image.contains("bufferView"))
                    image["bufferView"] = viewMap[image["bufferView"].get<int>()];
        // The old arrays and bytes were read up to this point, so they are replaced only now,
        // together with the buffer's length.
        doc_["accessors"] = std::move(keptAccessors);
        doc_["bufferViews"] = std::move(keptViews);
        glb_.bin = std::move(bin);
        doc_["buffers"] = Json::array({{{"byteLength", glb_.bin.size()}}});
    }

    // Serializes the JSON last, once its offsets and lengths are final, and consumes nothing but
    // the document's own state.
    std::vector<std::uint8_t> Finish() {
        glb_.json = doc_.dump();
        glb_.hasBin = true;
        return glb_.Join();
    }

private:
    // Appends the bytes at the next multiple of 4 and returns the index of the view describing
    // them. A target of 0 leaves the property out, as for a Draco stream, which is not bound as a
    // vertex or index buffer.
    int AddView(const std::vector<std::uint8_t>& bytes, int target) {
        while (glb_.bin.size() % 4 != 0)
            glb_.bin.push_back(0);
        Json view = {{"buffer", 0}, {"byteOffset", glb_.bin.size()}, {"byteLength", bytes.size()}};
        if (target) view["target"] = target;
        glb_.bin.insert(glb_.bin.end(), bytes.begin(), bytes.end());
        doc_["bufferViews"].push_back(view);
        return int(doc_["bufferViews"].size()) - 1;
    }
    // The accessor gets no buffer view: it only states type and count, and the primitive's
    // extension supplies the values.
    int AddAccessor(std::size_t count, const char* type, int componentType) {
        doc_["accessors"].push_back({{"componentType", componentType}, {"count", count}, {"type", type}});
        return int(doc_["accessors"].size()) - 1;
    }

    Json doc_;
    GlbContainer glb_;
};

}  // namespace

// An unknown name returns false and leaves `method` as the caller set it.
bool GltfCompressor::Parse(std::string_view name, Method& method) {
    if (name == "draco")
        method = Method::Draco;
    else if (name == "meshopt")
        method = Method::Meshopt;
    else
        return false;
    return true;
}

Result<std::vector<std::uint8_t>> GltfCompressor::Compress(std::span<const std::uint8_t> glb, Method method) {
    auto split = GlbContainer::Split(glb);
    if (!split) return Failure{split.Error()};
    // Parsing without exceptions yields a discarded value for malformed text, tested on the next
    // line.
    Json doc = Json::parse(split->json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Failure{"glTF unreadable: its JSON is malformed"};
    // Compressed input is turned away because its accessors do not lead to plain bytes that could
    // be read here.
    if (doc.contains("extensionsUsed"))
        for (const Json& name : doc["extensionsUsed"])
            if (name == "KHR_draco_mesh_compression" || name == "EXT_meshopt_compression")
                return Failure{"the model is compressed already"};
    if (!doc.contains("accessors") || !doc.contains("bufferViews") || !split->hasBin)
        return Failure{"the model has no geometry in its own buffer to compress"};
    Document document(std::move(doc), std::move(split.Value()));
    // The checks above cover only the top level. A member of the wrong type deeper down makes the
    // JSON library throw, and that becomes an ordinary failure here.
    try {
        if (method == Method::Draco) {
            if (auto done = document.Draco(); !done) return Failure{done.Error()};
            // Only Draco needs this, as it appends its streams behind the original geometry;
            // without it the file would carry both.
            document.Compact();
        } else {
            if (auto done = document.Meshopt(); !done) return Failure{done.Error()};
        }
    } catch (const nlohmann::json::exception& e) {
        return Failure{std::string("glTF unreadable: ") + e.what()};
    }
    return document.Finish();
}

}  // namespace platform
