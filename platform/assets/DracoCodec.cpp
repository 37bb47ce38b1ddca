/*
 * Converts triangle meshes between plain arrays and Draco streams. Decode first has ReadCounts
 * read the declared sizes, refuses those outside its limits, and only then lets the library decode
 * under a memory budget derived from them. The finished mesh is checked again before its
 * attributes and faces are copied out. Encode goes the other way and returns, with the stream, the
 * attribute ids that Decode needs to find the data again.
 */
#include "platform/assets/DracoCodec.h"

#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/compression/point_cloud/point_cloud_decoder.h>
#include <draco/core/varint_decoding.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>
#include <draco/metadata/geometry_metadata.h>
#include <draco/metadata/metadata_decoder.h>

#include <cmath>
#include <new>
#include <string>

#include "platform/assets/AllocationBudget.h"

namespace platform {
namespace {

// Copies one attribute into an array with one value per point, so that positions, normals and
// texture coordinates can all be looked up with the same index. N is the exact number of
// components the attribute must have.
template <int N>
Status ReadAttribute(const draco::Mesh& mesh, int id, const char* what,
                     std::vector<std::array<float, N>>& out) {
    const draco::PointAttribute* attribute = mesh.GetAttributeByUniqueId(std::uint32_t(id));
    if (!attribute)
        return Failure{std::string("Draco stream has no ") + what + " attribute " + std::to_string(id)};
    if (attribute->num_components() != N)
        return Failure{std::string("Draco ") + what + " attribute has " +
                       std::to_string(int(attribute->num_components())) + " components, not " +
                       std::to_string(N)};
    out.resize(mesh.num_points());
    for (draco::PointIndex i(0); i < mesh.num_points(); ++i) {
        std::array<float, N>& value = out[i.value()];
        // Several points may share one stored value, so the point index has to go through the
        // attribute's mapping. ConvertValue also turns integer storage into floats.
        if (!attribute->ConvertValue<float, N>(attribute->mapped_index(i), value.data()))
            return Failure{std::string("Draco ") + what + " attribute cannot be read as numbers"};
        // One NaN or infinity fails the whole attribute, so callers receive finite numbers.
        for (float v : value)
            if (!std::isfinite(v)) return Failure{std::string("Draco ") + what + " value is not finite"};
    }
    return Done{};
}

// What the library may allocate in all for a mesh of the declared size. Its corner tables,
// attribute values and prediction data come to about 110 bytes per declared vertex and face with
// positions, normals and texture coordinates (a 1 M vertex grid: 326 MB in all, 2 M triangles);
// small meshes stay under the floor (the largest demo model: 1 MB).
constexpr std::size_t kBudgetFloor = 4u << 20;
// More than four times the measured 110 bytes, which leaves room for meshes that need more than
// the measured one.
constexpr std::size_t kBudgetPerElement = 512;

}  // namespace

// Reads just far enough into the stream to learn its declared counts, without decoding any
// geometry. The numbers are claims made by the stream, so Decode checks them before it uses them.
Result<DracoCodec::Counts> DracoCodec::ReadCounts(std::span<const std::uint8_t> stream) {
    draco::DecoderBuffer buffer;
    buffer.Init(reinterpret_cast<const char*>(stream.data()), stream.size());
    draco::DracoHeader header;
    if (!draco::PointCloudDecoder::DecodeHeader(&buffer, &header).ok())
        return Failure{"Draco stream has no readable header"};
    if (header.encoder_type != draco::TRIANGULAR_MESH) return Failure{"Draco stream is not a triangle mesh"};
    // The glTF extension carries version 2.2 streams; older ones are laid out differently.
    if (header.version_major != 2 || header.version_minor != 2)
        return Failure{"Draco stream of version " + std::to_string(header.version_major) + "." +
                       std::to_string(header.version_minor) + ", not 2.2"};
    buffer.set_bitstream_version(DRACO_BITSTREAM_VERSION(2, 2));
    // Metadata sits between the header and the counts, so it has to be read to reach them; its
    // content is then dropped.
    if (header.flags & METADATA_FLAG_MASK) {
        draco::MetadataDecoder metadata;
        draco::GeometryMetadata kept;
        if (!metadata.DecodeGeometryMetadata(&buffer, &kept)) return Failure{"Draco metadata unreadable"};
    }
    Counts counts;
    // The two encoding methods store the counts in opposite order: sequential streams put faces
    // first, edgebreaker streams put vertices first, after one traversal byte that is read only to
    // step over it.
    if (header.encoder_method == draco::MESH_SEQUENTIAL_ENCODING) {
        if (!draco::DecodeVarint(&counts.faces, &buffer) || !draco::DecodeVarint(&counts.vertices, &buffer))
            return Failure{"Draco stream cut in its counts"};
    } else if (header.encoder_method == draco::MESH_EDGEBREAKER_ENCODING) {
        std::uint8_t traversal = 0;
        if (!buffer.Decode(&traversal) || !draco::DecodeVarint(&counts.vertices, &buffer) ||
            !draco::DecodeVarint(&counts.faces, &buffer))
            return Failure{"Draco stream cut in its counts"};
    } else {
        return Failure{"Draco stream of an unknown encoding method"};
    }
    return counts;
}

// A negative normalId or uvId means the primitive has no such attribute and leaves that array
// empty; positions are required. The ids are Draco unique ids, not positions in the attribute
// list.
Result<DracoGeometry> DracoCodec::Decode(std::span<const std::uint8_t> stream, int positionId, int normalId,
                                         int uvId, std::size_t maxVertices) {
    if (positionId < 0) return Failure{"Draco primitive without a POSITION attribute"};
    auto counts = ReadCounts(stream);
    if (!counts) return Failure{counts.Error()};
    if (counts->vertices == 0 || counts->vertices > maxVertices)
        return Failure{"Draco stream declares " + std::to_string(counts->vertices) + " vertices"};
    // Triangle meshes tend towards two faces per vertex: a grid of 1000 by 1000 squares has about
    // one million vertices and two million triangles.
    if (counts->faces == 0 || counts->faces > maxVertices * 2)
        return Failure{"Draco stream declares " + std::to_string(counts->faces) + " triangles"};
    // Decoding starts again from the first byte, since ReadCounts moved only its own buffer
    // forward.
    draco::DecoderBuffer buffer;
    buffer.Init(reinterpret_cast<const char*>(stream.data()), stream.size());
    std::unique_ptr<draco::Mesh> mesh;
    try {
        // With 1000 vertices and 2000 faces the budget is 4 MiB plus 512 * 3000 bytes. The counts
        // were limited above, so the budget is limited too, and widening before the sum keeps it
        // from wrapping. A failed allocation in this block ends as a Failure and not as an
        // exception.
        AllocationBudget budget(kBudgetFloor +
                                kBudgetPerElement * (std::size_t(counts->vertices) + counts->faces));
        draco::Decoder decoder;
        auto decoded = decoder.DecodeMeshFromBuffer(&buffer);
        if (!decoded.ok()) return Failure{"Draco stream unreadable: " + decoded.status().error_msg_string()};
        mesh = std::move(decoded).value();
    } catch (const std::bad_alloc&) {
        return Failure{"Draco stream needs more memory than a mesh of its declared size"};
    }
    // The finished mesh can have more points than the declared vertices, for example where a
    // texture seam splits a vertex, so the limits are applied a second time.
    if (mesh->num_points() == 0 || mesh->num_points() > maxVertices)
        return Failure{"Draco mesh has " + std::to_string(mesh->num_points()) + " vertices"};
    if (mesh->num_faces() > maxVertices * 2) return Failure{"Draco mesh has too many triangles"};
    DracoGeometry out;
    if (auto ok = ReadAttribute<3>(*mesh, positionId, "POSITION", out.positions); !ok)
        return Failure{ok.Error()};
    if (normalId >= 0)
        if (auto ok = ReadAttribute<3>(*mesh, normalId, "NORMAL", out.normals); !ok)
            return Failure{ok.Error()};
    if (uvId >= 0)
        if (auto ok = ReadAttribute<2>(*mesh, uvId, "TEXCOORD_0", out.uvs); !ok) return Failure{ok.Error()};
    // Widened before the multiplication, so three indices per face cannot overflow 32 bits.
    out.indices.reserve(std::size_t(mesh->num_faces()) * 3);
    for (draco::FaceIndex f(0); f < mesh->num_faces(); ++f) {
        const draco::Mesh::Face& face = mesh->face(f);
        for (int k = 0; k < 3; ++k) {
            // Guarantees that each index returned is valid for positions, and for normals and uvs
            // when they are present, as all have one value per point.
            if (face[k].value() >= mesh->num_points()) return Failure{"Draco face refers past the vertices"};
            out.indices.push_back(face[k].value());
        }
    }
    return out;
}

// Normals and texture coordinates are optional, but a filled array must have as many values as
// positions, since that many are read from each. The indices must be smaller than that number as
// well.
Result<DracoCodec::Encoded> DracoCodec::Encode(const DracoGeometry& geometry,
                                               const Quantization& quantization) {
    const std::size_t n = geometry.positions.size();
    if (n == 0 || geometry.indices.size() % 3 != 0) return Failure{"nothing to encode"};
    // Points shared between triangles stay shared: the mesh is built per point, faces by index.
    draco::Mesh mesh;
    mesh.set_num_points(std::uint32_t(n));
    // Adds a float attribute in which point i uses value i, then copies the values in. The source
    // is treated as one flat run of floats, so with two components the value for point 5 starts at
    // float 10.
    auto addAttribute = [&](draco::GeometryAttribute::Type type, int components, const float* data) {
        draco::GeometryAttribute attribute;
        attribute.Init(type, nullptr, std::int8_t(components), draco::DT_FLOAT32, false,
                       std::int64_t(sizeof(float)) * components, 0);
        const int id = mesh.AddAttribute(attribute, true, std::uint32_t(n));
        draco::PointAttribute* added = mesh.attribute(id);
        for (std::uint32_t i = 0; i < n; ++i)
            added->SetAttributeValue(draco::AttributeValueIndex(i), data + std::size_t(i) * components);
        return id;
    };
    Encoded out;
    const int position = addAttribute(draco::GeometryAttribute::POSITION, 3, geometry.positions[0].data());
    // Stays -1 for an absent attribute and is passed on as the returned id, which Decode
    // understands as "not there".
    int normal = -1, uv = -1;
    if (!geometry.normals.empty())
        normal = addAttribute(draco::GeometryAttribute::NORMAL, 3, geometry.normals[0].data());
    if (!geometry.uvs.empty())
        uv = addAttribute(draco::GeometryAttribute::TEX_COORD, 2, geometry.uvs[0].data());
    // The size was checked to be a multiple of 3, so i + k stays inside the array.
    for (std::size_t i = 0; i < geometry.indices.size(); i += 3) {
        draco::Mesh::Face face;
        for (int k = 0; k < 3; ++k)
            face[k] = draco::PointIndex(geometry.indices[i + k]);
        mesh.AddFace(face);
    }
    // The encoder may renumber points and faces, so the arrays Decode returns can be in another
    // order than the ones given here.
    draco::Encoder encoder;
    // Quantization rounds the floats to the given number of bits, so decoded values are close to
    // the originals but not equal to them.
    encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, quantization.positionBits);
    encoder.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, quantization.normalBits);
    encoder.SetAttributeQuantization(draco::GeometryAttribute::TEX_COORD, quantization.uvBits);
    // Draco speeds run from 0, the smallest output, to 10, the fastest; 1 for both encoding and
    // decoding favours size.
    encoder.SetSpeedOptions(1, 1);
    draco::EncoderBuffer buffer;
    if (const draco::Status status = encoder.EncodeMeshToBuffer(mesh, &buffer); !status.ok())
        return Failure{"Draco encoding failed: " + status.error_msg_string()};
    out.stream.assign(buffer.data(), buffer.data() + buffer.size());
    // AddAttribute returned positions in the mesh's attribute list, while Decode looks attributes
    // up by unique id, so each is translated here.
    out.positionId = int(mesh.attribute(position)->unique_id());
    out.normalId = normal < 0 ? -1 : int(mesh.attribute(normal)->unique_id());
    out.uvId = uv < 0 ? -1 : int(mesh.attribute(uv)->unique_id());
    return out;
}

}  // namespace platform
