/*
 * Turns engine model data into an in-memory GLB whose textures share one binary buffer with the
 * geometry. WriteBinary walks the parts in order: it checks a part's mesh, mirrors it along X,
 * stores the bytes through BufferBuilder, then adds a material, a mesh and a node that refer to
 * one another by index. BufferBuilder gathers the bytes of the whole model and hands them over in
 * Finish, which has to run after the last View and before the model is serialised. A part that
 * fails its checks fails the whole model.
 */
#include "platform/assets/GltfModelWriter.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <sstream>

#include "platform/assets/PictureCodec.h"

namespace platform {
namespace {

// Appends raw data to one growing byte array and records in the model where each piece lies. Views
// and accessors are returned as indices into the model's vectors, because a pointer or reference
// into those vectors could dangle at the next push_back.
class BufferBuilder {
public:
    explicit BufferBuilder(tinygltf::Model& model) : model_(model) {}

    int View(const void* data, std::size_t size, int target) {
        // Pads so that the view starts on a 4-byte boundary, as float and 32-bit index data
        // require. One triangle of 16-bit indices takes 6 bytes, so the view after it starts at
        // offset 8, not 6. The padding is not counted in any view's byteLength.
        while (bytes_.size() % 4 != 0)
            bytes_.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = bytes_.size();
        view.byteLength = size;
        view.target = target;
        const auto* p = static_cast<const unsigned char*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
        model_.bufferViews.push_back(view);
        return int(model_.bufferViews.size()) - 1;
    }

    // The accessor keeps its default byte offset of zero, so its elements start at the first byte
    // of the view. The caller must see that count times the element size fits the view; nothing is
    // checked here.
    int Accessor(int view, int componentType, int type, std::size_t count) {
        tinygltf::Accessor acc;
        acc.bufferView = view;
        acc.componentType = componentType;
        acc.type = type;
        acc.count = count;
        model_.accessors.push_back(acc);
        return int(model_.accessors.size()) - 1;
    }

    // Views name buffer 0 from the start, but that buffer exists only once this has run. The bytes
    // are moved out, so call it once, after the last View.
    void Finish() {
        tinygltf::Buffer buffer;
        buffer.data = std::move(bytes_);
        model_.buffers.push_back(std::move(buffer));
    }

private:
    // Held by reference, so the model must outlive the builder.
    tinygltf::Model& model_;
    std::vector<unsigned char> bytes_;
};

// Engine Euler angles (Z, then X, then Y: R = Ry * Rx * Rz) to the glTF quaternion of C * R * C.
std::vector<double> GltfRotation(const std::array<float, 3>& euler) {
    constexpr double kRad = std::numbers::pi / 180.0;
    const double x = euler[0] * kRad, y = euler[1] * kRad, z = euler[2] * kRad;
    const double cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y), cz = std::cos(z),
                 sz = std::sin(z);
    double r[3][3] = {{cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx},
                      {cx * sz, cx * cz, -sx},
                      {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx}};
    // C negates X, and C * R * C flips the sign of just those entries with exactly one index on
    // the X axis. The diagonal and the Y-Z entries keep their signs, so a turn about X is
    // unchanged while turns about Y and Z reverse.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if ((i == 0) != (j == 0)) r[i][j] = -r[i][j];
    double q[4];  // x, y, z, w
    const double trace = r[0][0] + r[1][1] + r[2][2];
    // Each branch divides by four times one quaternion component, so the choice keeps that divisor
    // away from zero. For 90 degrees about Y the trace is 1, s is about 2.83, w is 0.707 and y is
    // (-1 - 1) / 2.83 = -0.707: the same turn, reversed by the mirroring.
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2;
        q[3] = s / 4;
        q[0] = (r[2][1] - r[1][2]) / s;
        q[1] = (r[0][2] - r[2][0]) / s;
        q[2] = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        // A trace of zero or less means w is small, so the largest diagonal entry picks the
        // component to divide by. For 180 degrees about Y the diagonal is -1, 1, -1 and the trace
        // -1, which would make the first branch divide by zero; the Y branch gets s = 4 and y = 1.
        const double s = std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]) * 2;
        q[3] = (r[2][1] - r[1][2]) / s;
        q[0] = s / 4;
        q[1] = (r[0][1] + r[1][0]) / s;
        q[2] = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] > r[2][2]) {
        const double s = std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]) * 2;
        q[3] = (r[0][2] - r[2][0]) / s;
        q[0] = (r[0][1] + r[1][0]) / s;
        q[1] = s / 4;
        q[2] = (r[1][2] + r[2][1]) / s;
    } else {
        const double s = std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]) * 2;
        q[3] = (r[1][0] - r[0][1]) / s;
        q[0] = (r[0][2] + r[2][0]) / s;
        q[1] = (r[1][2] + r[2][1]) / s;
        q[2] = s / 4;
    }
    return {q[0], q[1], q[2], q[3]};
}

}  // namespace

// Parts are validated before their data is used, and nothing is returned until serialisation has
// succeeded, so a caller gets either a complete file or a Failure.
Result<std::vector<std::uint8_t>> GltfModelWriter::WriteBinary(const ModelData& data) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "Furnish";
    BufferBuilder buffer(model);
    tinygltf::Scene scene;
    scene.name = data.name;

    for (const auto& part : data.parts) {
        const MeshData& mesh = part.mesh;
        const std::size_t n = mesh.positions.size();
        if (n == 0 || mesh.indices.size() % 3 != 0)
            return Failure{"part '" + mesh.name + "' has no triangles"};
        if ((!mesh.normals.empty() && mesh.normals.size() != n) ||
            (!mesh.uvs.empty() && mesh.uvs.size() != n)) {
            return Failure{"part '" + mesh.name + "' has normals or uvs that do not match its positions"};
        }
        // An index equal to n is already out of range. Checking here also lets the 16-bit
        // narrowing below depend on n alone.
        for (auto i : mesh.indices)
            if (i >= n) return Failure{"part '" + mesh.name + "' has an index past its vertices"};

        std::vector<float> positions;
        positions.reserve(n * 3);
        // Starts inverted and beyond the range of float, so the first vertex sets both ends on
        // each axis.
        std::vector<double> lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
        for (const auto& p : mesh.positions) {
            const float v[3] = {-p[0], p[1], p[2]};
            for (int k = 0; k < 3; ++k) {
                positions.push_back(v[k]);
                lo[k] = std::min<double>(lo[k], v[k]);
                hi[k] = std::max<double>(hi[k], v[k]);
            }
        }
        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        int acc =
            buffer.Accessor(buffer.View(positions.data(), positions.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                            TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
        // glTF requires min and max on the POSITION accessor. They are taken from the mirrored
        // values actually stored, so the X bounds have swapped ends and sign compared with the
        // engine's.
        model.accessors[acc].minValues = lo;
        model.accessors[acc].maxValues = hi;
        prim.attributes["POSITION"] = acc;
        if (!mesh.normals.empty()) {
            // Normals get the same X negation as positions; otherwise lighting would not match the
            // mirrored surface.
            std::vector<float> normals;
            normals.reserve(n * 3);
            for (const auto& v : mesh.normals)
                normals.insert(normals.end(), {-v[0], v[1], v[2]});
            prim.attributes["NORMAL"] =
                buffer.Accessor(buffer.View(normals.data(), normals.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                                TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
        }
        if (!mesh.uvs.empty()) {
            // Copied straight from memory, which relies on a uv being two packed floats, 8 bytes.
            // Mirroring X does not affect texture coordinates.
            prim.attributes["TEXCOORD_0"] =
                buffer.Accessor(buffer.View(mesh.uvs.data(), n * 8, TINYGLTF_TARGET_ARRAY_BUFFER),
                                TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, n);
        }
        std::vector<std::uint32_t> order;
        order.reserve(mesh.indices.size());
        for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
            // Negating X turns front faces into back faces, so the last two corners are swapped to
            // undo that: 0, 1, 2 is written as 0, 2, 1.
            order.insert(order.end(), {mesh.indices[i], mesh.indices[i + 2], mesh.indices[i + 1]});
        }
        // With 65535 vertices the highest index is 65534. One more vertex would need index 65535,
        // which glTF reserves as the primitive restart value for 16-bit indices.
        if (n <= 65535) {
            std::vector<std::uint16_t> small(order.begin(), order.end());
            prim.indices = buffer.Accessor(
                buffer.View(small.data(), small.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, small.size());
        } else {
            prim.indices = buffer.Accessor(
                buffer.View(order.data(), order.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, order.size());
        }

        tinygltf::Material material;
        material.name = mesh.name;
        material.pbrMetallicRoughness.baseColorFactor.assign(mesh.baseColor.begin(), mesh.baseColor.end());
        // Set explicitly because glTF takes a missing metallic factor as 1, fully metallic.
        material.pbrMetallicRoughness.metallicFactor = 0;
        material.pbrMetallicRoughness.roughnessFactor = 0.8;
        if (mesh.baseColorTexture && !mesh.baseColorTexture->Empty()) {
            auto png = PictureCodec::EncodePng(*mesh.baseColorTexture);
            if (!png) return Failure{"part '" + mesh.name + "': " + png.Error()};
            tinygltf::Image image;
            image.name = mesh.name;
            image.mimeType = "image/png";
            image.bufferView = buffer.View(png->data(), png->size(), 0);
            model.bufferViews.back().target = 0;
            model.images.push_back(std::move(image));
            tinygltf::Texture texture;
            texture.source = int(model.images.size()) - 1;
            model.textures.push_back(texture);
            material.pbrMetallicRoughness.baseColorTexture.index = int(model.textures.size()) - 1;
        }
        model.materials.push_back(std::move(material));
        prim.material = int(model.materials.size()) - 1;

        tinygltf::Mesh gltfMesh;
        gltfMesh.name = mesh.name;
        gltfMesh.primitives.push_back(std::move(prim));
        model.meshes.push_back(std::move(gltfMesh));

        tinygltf::Node node;
        node.name = mesh.name;
        node.mesh = int(model.meshes.size()) - 1;
        // A transform component at its identity value is left out, and glTF fills in the same
        // default. Translation takes the X negation that the vertices have.
        if (part.position != std::array<float, 3>{0, 0, 0})
            node.translation = {-part.position[0], part.position[1], part.position[2]};
        if (part.eulerDegrees != std::array<float, 3>{0, 0, 0})
            node.rotation = GltfRotation(part.eulerDegrees);
        // Scale needs no sign change: mirroring a diagonal matrix on both sides gives the same
        // matrix.
        if (part.scale != std::array<float, 3>{1, 1, 1})
            node.scale = {part.scale[0], part.scale[1], part.scale[2]};
        model.nodes.push_back(std::move(node));
        scene.nodes.push_back(int(model.nodes.size()) - 1);
    }
    if (data.parts.empty()) return Failure{"model '" + data.name + "' has no parts"};
    buffer.Finish();
    model.scenes.push_back(std::move(scene));
    model.defaultScene = 0;

    std::ostringstream out;
    // The JSON layer under tinygltf can throw while serialising, so an exception is turned into a
    // Failure like the other errors.
    try {
        tinygltf::TinyGLTF writer;
        if (!writer.WriteGltfSceneToStream(&model, out, false, true)) return Failure{"glTF writer failed"};
    } catch (const std::exception& e) {
        return Failure{std::string("glTF writer failed: ") + e.what()};
    }
    const std::string text = out.str();
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace platform
