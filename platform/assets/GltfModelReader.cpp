#include "platform/assets/GltfModelReader.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <numbers>

#include "platform/assets/ByteReader.h"
#include "platform/assets/DracoCodec.h"
#include "platform/assets/DrawingStandIn.h"
#include "platform/assets/GltfExtensions.h"
#include "platform/assets/SolidSurface.h"

namespace platform {
namespace {

using Mat4 = std::array<double, 16>;  // column-major, as glTF stores it
using Vec3 = std::array<float, 3>;

constexpr Mat4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Bounds the recursion of Converter::Visit. Roots have depth 0, so 129 levels pass and the next
// one is refused.
constexpr int kMaxDepth = 128;

// The product applies b first and then a, so a parent's matrix goes on the left of its child's.
// Storage is by column: the element at row and c is at c * 4 + row.
Mat4 Multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    return r;
}

// Takes row before column, the reverse of the storage order. At(m, 0, 3) is m[12], the X
// translation.
double At(const Mat4& m, int row, int col) {
    return m[col * 4 + row];
}

bool Finite(const Mat4& m) {
    for (double v : m)
        if (!std::isfinite(v)) return false;
    return true;
}

// A node's matrix wins over its separate translation, rotation and scale. Without one the result
// is T * R * S, with zero, identity and one standing in for parts that are left out.
Result<Mat4> LocalMatrix(const tinygltf::Node& node) {
    if (!node.matrix.empty()) {
        if (node.matrix.size() != 16)
            return Failure{"node '" + node.name + "' has a matrix without 16 numbers"};
        Mat4 m;
        // Copied in order, since both sides store columns.
        std::copy(node.matrix.begin(), node.matrix.end(), m.begin());
        return m;
    }
    if ((!node.translation.empty() && node.translation.size() != 3) ||
        (!node.rotation.empty() && node.rotation.size() != 4) ||
        (!node.scale.empty() && node.scale.size() != 3)) {
        return Failure{"node '" + node.name + "' has a malformed translation, rotation or scale"};
    }
    double t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
    std::copy(node.translation.begin(), node.translation.end(), t);
    std::copy(node.rotation.begin(), node.rotation.end(), q);
    std::copy(node.scale.begin(), node.scale.end(), s);
    // A quaternion that isn't of unit length would distort the rotation matrix, so it is
    // normalised first. All zeros become the identity: x, y and z are zero already and w is set to
    // 1. NaN also takes that branch but stays in the other components or the matrix, where Visit's
    // finite test finds it.
    const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (len > 0) {
        for (double& v : q)
            v /= len;
    } else {
        q[3] = 1;
    }
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    // Written out by column, three numbers each. For a quarter turn about Y, q = (0, 0.7071, 0,
    // 0.7071), the first column is (0, 0, -1): the X axis goes to -Z, as it should in a
    // right-handed space.
    const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                         2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                         2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
    Mat4 m{};
    // Scaling whole columns applies the scale before the rotation, along the node's own axes.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m[c * 4 + row] = r[c * 3 + row] * s[c];
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
    m[15] = 1;
    return m;
}

// Right-handed glTF to the left-handed engine: negate X, so that glTF's +Z front stays +Z.
Vec3 Flip(double x, double y, double z) {
    return {float(-x), float(y), float(z)};
}

// Sums in double and rounds to float at the end. The bottom row is not used, so the matrix is
// taken to be affine.
Vec3 TransformPoint(const Mat4& m, const Vec3& p) {
    double o[3];
    for (int row = 0; row < 3; ++row)
        o[row] = At(m, row, 0) * p[0] + At(m, row, 1) * p[1] + At(m, row, 2) * p[2] + At(m, row, 3);
    return {float(o[0]), float(o[1]), float(o[2])};
}

// Determinant of the upper-left 3x3 block, expanded along its first row. Its sign is what callers
// need: below zero the transform mirrors, which matters for normals, for winding and for whether a
// part can keep its transform.
double Determinant3(const Mat4& m) {
    return At(m, 0, 0) * (At(m, 1, 1) * At(m, 2, 2) - At(m, 1, 2) * At(m, 2, 1)) -
           At(m, 0, 1) * (At(m, 1, 0) * At(m, 2, 2) - At(m, 1, 2) * At(m, 2, 0)) +
           At(m, 0, 2) * (At(m, 1, 0) * At(m, 2, 1) - At(m, 1, 1) * At(m, 2, 0));
}

// The cofactor matrix is the inverse transpose scaled by the determinant: right for normals up
// to length and, for mirroring transforms, sign.
std::array<double, 9> NormalMatrix(const Mat4& m) {
    // No division takes place, so a flattening matrix causes no trouble here. Scaling X by 2 gives
    // the diagonal (1, 2, 2): the normal (1, 1, 0) becomes (1, 2, 0), still at right angles to the
    // edge (1, -1, 0), which has become (2, -1, 0).
    auto a = [&](int r, int c) { return At(m, r, c); };
    std::array<double, 9> n{};  // row-major
    n[0] = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    n[1] = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    n[2] = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    n[3] = a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2);
    n[4] = a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0);
    n[5] = a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1);
    n[6] = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
    n[7] = a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2);
    n[8] = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    // Mirroring X gives the cofactors (1, -1, -1) on the diagonal. Negated they are (-1, 1, 1),
    // which flips X alone, as the mesh does; without this the normals would point inwards.
    if (Determinant3(m) < 0)
        for (double& v : n)
            v = -v;
    return n;
}

// Written as a negated comparison so that a NaN length, as well as a near-zero one, falls back to
// straight up.
Vec3 Normalised(double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    if (!(len > 1e-20)) return {0, 1, 0};
    return {float(x / len), float(y / len), float(z / len)};
}

// Brings an angle into 0 up to but not including 360. fmod keeps the sign, so -90 stays -90 and
// becomes 270 on the next line. A tiny negative such as -1e-12 would end up just under 360 and is
// snapped to 0.
double NormaliseDegrees(double d) {
    d = std::fmod(d, 360.0);
    if (d < 0) d += 360.0;
    if (d >= 360.0 - 1e-9) d = 0;
    return d;
}

// Splits an engine-space matrix into translation, Euler angles (applied Z, then X, then Y, so
// R = Ry * Rx * Rz) and positive scale. Fails for shear and mirroring.
bool Decompose(const Mat4& m, ModelPart& part) {
    double s[3];
    double r[3][3];
    // The length of a column is the scale along that axis. An axis flattened to nothing, or one
    // with NaN, has no direction to divide out and ends the attempt.
    for (int c = 0; c < 3; ++c) {
        s[c] = std::sqrt(At(m, 0, c) * At(m, 0, c) + At(m, 1, c) * At(m, 1, c) + At(m, 2, c) * At(m, 2, c));
        if (!(s[c] > 1e-12)) return false;
        for (int row = 0; row < 3; ++row)
            r[row][c] = At(m, row, c) / s[c];
    }
    // After the scale is divided out, the columns must be perpendicular unit vectors. Shear shows
    // up as a dot product that isn't zero: (1, 0, 0) against a normalised (0.1, 1, 0) gives about
    // 0.0995, well over the tolerance.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double dot = 0;
            for (int k = 0; k < 3; ++k)
                dot += r[k][i] * r[k][j];
            if (std::abs(dot - (i == j ? 1.0 : 0.0)) > 1e-5) return false;
        }
    // The column lengths are positive by construction, so a mirrored matrix can't be written as
    // rotation and scale here. The sign is the same in glTF and engine space, because ToEngine
    // mirrors on both sides.
    if (Determinant3(m) < 0) return false;
    if (std::abs(At(m, 3, 0)) + std::abs(At(m, 3, 1)) + std::abs(At(m, 3, 2)) + std::abs(At(m, 3, 3) - 1) >
        1e-9)
        return false;

    constexpr double kDeg = 180.0 / std::numbers::pi;
    // In Ry * Rx * Rz the element r[1][2] is -sin(x). Rounding can push it slightly past 1, where
    // asin would return NaN, hence the clamp.
    const double sx = std::clamp(-r[1][2], -1.0, 1.0);
    double ex = std::asin(sx), ey, ez;
    // Away from a quarter turn about X, cos(x) cancels out of both quotients. A turn of 30 degrees
    // about Y has r[0][2] = 0.5 and r[2][2] = 0.866, so ey is 30 degrees.
    if (std::abs(sx) < 0.999999) {
        ey = std::atan2(r[0][2], r[2][2]);
        ez = std::atan2(r[1][0], r[1][1]);
    } else {
        // With X at a quarter turn, Y and Z rotate about the same line and just their combination
        // is defined. Z is set to 0 and Y takes the whole angle; the first column is then (cos y,
        // 0, -sin y).
        ez = 0;
        ey = std::atan2(-r[2][0], r[0][0]);
    }
    // The part is written after the last test has passed, so a refused matrix leaves it with its
    // defaults and AddPrimitive can go on to bake.
    part.position = {float(At(m, 0, 3)), float(At(m, 1, 3)), float(At(m, 2, 3))};
    part.eulerDegrees = {float(NormaliseDegrees(ex * kDeg)), float(NormaliseDegrees(ey * kDeg)),
                         float(NormaliseDegrees(ez * kDeg))};
    part.scale = {float(s[0]), float(s[1]), float(s[2])};
    return true;
}

// Engine space = C * glTF space, C = diag(-1, 1, 1); a glTF matrix M becomes C * M * C.
Mat4 ToEngine(const Mat4& m) {
    Mat4 r = m;
    // Negates the elements in either row 0 or column 0 but not both; the corner would be negated
    // twice and so stays. A translation of 5 along X becomes -5, while the scale on the diagonal
    // is unchanged.
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            if ((row == 0) != (c == 0)) r[c * 4 + row] = -r[c * 4 + row];
    return r;
}

// A typed window on packed elements that owns nothing: the data belongs to the model's buffers or
// to storage the Converter keeps, and must outlive the view. With a count of 0 from View, data is
// null.
struct AccessorView {
    const std::uint8_t* data = nullptr;
    std::size_t count = 0;
    std::size_t stride = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;

    // Does no bounds check: i must be below count and c below components, which View has proved to
    // lie inside the buffer. The bytes may be unaligned, so wider values are copied out with
    // memcpy.
    double Component(std::size_t i, int c) const {
        const std::uint8_t* p = data + i * stride;
        switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float v;
                std::memcpy(&v, p + 4 * c, 4);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
                const double v = p[c];
                return normalized ? v / 255.0 : v;
            }
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const double v = static_cast<std::int8_t>(p[c]);
                // The signed range has one more step below zero than above: -128 / 127 is about
                // -1.008 and is cut to -1. The 16-bit case does the same.
                return normalized ? std::max(v / 127.0, -1.0) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p + 2 * c, 2);
                return normalized ? v / 65535.0 : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p + 2 * c, 2);
                return normalized ? std::max(v / 32767.0, -1.0) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p + 4 * c, 4);
                return v;
            }
        }
        return 0;
    }

    std::uint32_t Index(std::size_t i) const {
        const std::uint8_t* p = data + i * stride;
        switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return p[0];
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            // This branch stands for 32-bit indices; View lets through just the three unsigned
            // types when it is asked for indices.
            default: {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
        }
    }
};

// Good for one run: Run moves the asset out, and the vertex total and visited flags carry over
// from node to node. The model and options are held by reference and must outlive it.
class Converter {
public:
    Converter(const tinygltf::Model& model, const GltfReadOptions& options) : m_(model), options_(options) {}

    Result<ModelAsset> Run(std::string name) {
        asset_.data.name = std::move(name);
        std::vector<int> roots;
        if (!m_.scenes.empty()) {
            // A negative defaultScene means the file names none, and the first scene is taken.
            const int scene = m_.defaultScene >= 0 ? m_.defaultScene : 0;
            if (scene >= int(m_.scenes.size()))
                return Failure{"default scene " + std::to_string(scene) + " does not exist"};
            roots = m_.scenes[scene].nodes;
        } else {
            // Without scenes, the nodes that no other node lists as a child are the roots. Nodes
            // that form a closed ring have no root and are not reached.
            std::vector<bool> isChild(m_.nodes.size(), false);
            for (const auto& node : m_.nodes)
                for (int c : node.children)
                    if (c >= 0 && c < int(m_.nodes.size())) isChild[c] = true;
            for (int i = 0; i < int(m_.nodes.size()); ++i)
                if (!isChild[i]) roots.push_back(i);
        }
        // One set of flags serves all roots, so a node reachable from two of them is caught in
        // Visit.
        visited_.assign(m_.nodes.size(), false);
        for (int root : roots)
            if (auto ok = Visit(root, kIdentity, 0); !ok) return Failure{ok.Error()};
        if (asset_.data.parts.empty()) return Failure{"the model has no triangles to show"};
        return std::move(asset_);
    }

private:
    // Goes depth first, adding a node's own primitives before its children, and stops at the first
    // error. The range test must come before visited_ and the node list are indexed.
    Status Visit(int index, const Mat4& parent, int depth) {
        if (index < 0 || index >= int(m_.nodes.size()))
            return Failure{"node " + std::to_string(index) + " does not exist"};
        if (depth > kMaxDepth) return Failure{"node hierarchy deeper than " + std::to_string(kMaxDepth)};
        // glTF nodes form strict trees. Refusing a second visit ends cycles, and keeps a shared
        // node from being expanded again and again. A mesh may still hang on several nodes; it is
        // then converted once for each.
        if (visited_[index])
            return Failure{"node " + std::to_string(index) + " appears twice in the hierarchy"};
        visited_[index] = true;
        const auto& node = m_.nodes[index];
        auto local = LocalMatrix(node);
        if (!local) return Failure{local.Error()};
        const Mat4 world = Multiply(parent, local.Value());
        // Testing the product, not just the node's own numbers, also catches finite values that
        // overflow when multiplied down the tree.
        if (!Finite(world)) return Failure{"node '" + node.name + "' has a transform that is not finite"};
        if (node.mesh >= 0) {
            if (node.mesh >= int(m_.meshes.size()))
                return Failure{"node '" + node.name + "' refers to a missing mesh"};
            const auto& mesh = m_.meshes[node.mesh];
            for (std::size_t p = 0; p < mesh.primitives.size(); ++p)
                if (auto ok = AddPrimitive(mesh, p, world); !ok) return ok;
        }
        for (int child : node.children)
            if (auto ok = Visit(child, world, depth + 1); !ok) return ok;
        return Done{};
    }

    // Resolves an accessor to a view whose elements all lie inside their buffer, so that Component
    // and Index can read without checks. `types` lists the accepted shapes, `indices` picks the
    // rules for component types, and `what` names the accessor in errors.
    Result<AccessorView> View(int index, std::initializer_list<int> types, bool indices, const char* what) {
        if (index < 0 || index >= int(m_.accessors.size()))
            return Failure{std::string(what) + " accessor does not exist"};
        const auto& acc = m_.accessors[index];
        if (std::find(types.begin(), types.end(), acc.type) == types.end()) {
            return Failure{std::string(what) + " accessor has the wrong element type"};
        }
        const int componentSize =
            tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(acc.componentType));
        const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(acc.type));
        // tinygltf's size functions return a negative number for types they don't know, which must
        // not reach the size arithmetic below.
        if (componentSize <= 0 || components <= 0 || acc.componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE) {
            return Failure{std::string(what) + " accessor has an unknown component type"};
        }
        if (indices && acc.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
            acc.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            acc.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
            return Failure{std::string(what) + " must be unsigned integers"};
        }
        if (!indices && acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
            return Failure{std::string(what) + " accessor has an unsupported component type"};
        }
        AccessorView view;
        view.count = acc.count;
        view.componentType = acc.componentType;
        view.components = components;
        view.normalized = acc.normalized;
        // Returning early leaves data null, which is fine for loops that run zero times. It also
        // keeps count - 1 below from wrapping around.
        if (acc.count == 0) return view;
        // Comes before the sparse branch because Sparse allocates count elements.
        if (acc.count > options_.maxVertices * 6)
            return Failure{std::string(what) + " accessor has " + std::to_string(acc.count) + " elements"};
        const std::size_t element = std::size_t(componentSize) * std::size_t(components);
        if (acc.sparse.isSparse) return Sparse(acc, element, view, what);
        if (acc.bufferView < 0 || acc.bufferView >= int(m_.bufferViews.size())) {
            return Failure{std::string(what) + " accessor has no buffer view"};
        }
        const auto& bv = m_.bufferViews[acc.bufferView];
        if (bv.buffer < 0 || bv.buffer >= int(m_.buffers.size()))
            return Failure{std::string(what) + ": buffer view without a buffer"};
        const auto& buffer = m_.buffers[bv.buffer].data;
        if (bv.byteOffset > buffer.size() || bv.byteLength > buffer.size() - bv.byteOffset) {
            return Failure{std::string(what) + ": buffer view runs past the end of its buffer"};
        }
        // A stride of 0 means the elements are packed without gaps.
        const std::size_t stride = bv.byteStride ? bv.byteStride : element;
        if (stride < element) return Failure{std::string(what) + ": stride shorter than one element"};
        // The last element needs its own bytes and not a whole stride: 100 positions of 12 bytes
        // at stride 32 take 99 * 32 + 12 = 3180 bytes, plus the accessor's offset. The builtins
        // report overflow, so a huge stride or offset can't wrap into a span that seems to fit.
        std::size_t span = 0;
        if (__builtin_mul_overflow(acc.count - 1, stride, &span) ||
            __builtin_add_overflow(span, element, &span) ||
            __builtin_add_overflow(span, acc.byteOffset, &span) || span > bv.byteLength) {
            return Failure{std::string(what) + ": " + std::to_string(acc.count) +
                           " elements run past the end of their buffer view"};
        }
        view.data = buffer.data() + bv.byteOffset + acc.byteOffset;
        view.stride = stride;
        return view;
    }

    // The bytes of buffer view `index` from `offset` on, at least `size` of them.
    Result<const std::uint8_t*> ViewBytes(int index, std::size_t offset, std::size_t size, const char* what) {
        // The tests build on one another: each subtraction takes away something just shown to be
        // no larger, so none can wrap.
        if (index < 0 || index >= int(m_.bufferViews.size()))
            return Failure{std::string(what) + ": missing buffer view"};
        const auto& bv = m_.bufferViews[index];
        if (bv.buffer < 0 || bv.buffer >= int(m_.buffers.size()))
            return Failure{std::string(what) + ": buffer view without a buffer"};
        const auto& buffer = m_.buffers[bv.buffer].data;
        if (bv.byteOffset > buffer.size() || bv.byteLength > buffer.size() - bv.byteOffset ||
            offset > bv.byteLength || size > bv.byteLength - offset)
            return Failure{std::string(what) + ": runs past the end of its buffer view"};
        return buffer.data() + bv.byteOffset + offset;
    }

    // A sparse accessor made dense: its base values (zeros without a buffer view) with the listed
    // elements replaced, packed tightly in storage the converter keeps.
    Result<AccessorView> Sparse(const tinygltf::Accessor& acc, std::size_t element, AccessorView view,
                                const char* what) {
        // The reference and the data pointer stay good because owned_ is a deque and this vector
        // isn't resized later.
        std::vector<std::uint8_t>& dense = owned_.emplace_back(acc.count * element, 0);
        if (acc.bufferView >= 0) {
            if (acc.bufferView >= int(m_.bufferViews.size()))
                return Failure{std::string(what) + ": sparse accessor with a missing base"};
            const std::size_t declared = m_.bufferViews[std::size_t(acc.bufferView)].byteStride;
            // The base may be interleaved, but the dense copy is packed, so the two sides of the
            // copy step by different strides.
            const std::size_t stride = declared ? declared : element;
            if (stride < element) return Failure{std::string(what) + ": stride shorter than one element"};
            auto from = ViewBytes(acc.bufferView, acc.byteOffset, (acc.count - 1) * stride + element, what);
            if (!from) return Failure{from.Error()};
            for (std::size_t i = 0; i < acc.count; ++i)
                std::memcpy(dense.data() + i * element, from.Value() + i * stride, element);
        }
        // A negative count is read as none. More replacements than elements can't be right,
        // because sparse indices must not repeat.
        const std::size_t count = std::size_t(std::max(acc.sparse.count, 0));
        if (count > acc.count) return Failure{std::string(what) + ": more sparse elements than elements"};
        const int indexSize =
            tinygltf::GetComponentSizeInBytes(std::uint32_t(acc.sparse.indices.componentType));
        if (indexSize != 1 && indexSize != 2 && indexSize != 4)
            return Failure{std::string(what) + ": sparse indices of an unknown type"};
        auto indices =
            ViewBytes(acc.sparse.indices.bufferView, std::size_t(std::max(acc.sparse.indices.byteOffset, 0)),
                      count * std::size_t(indexSize), what);
        if (!indices) return Failure{indices.Error()};
        auto values =
            ViewBytes(acc.sparse.values.bufferView, std::size_t(std::max(acc.sparse.values.byteOffset, 0)),
                      count * element, what);
        if (!values) return Failure{values.Error()};
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t target = 0;
            // Copies 1, 2 or 4 bytes into a zeroed 32-bit number, which widens it on a
            // little-endian machine: the bytes 2C 01 give 300. The target is compared with the
            // count before anything is written there.
            std::memcpy(&target, indices.Value() + i * std::size_t(indexSize), std::size_t(indexSize));
            if (target >= acc.count) return Failure{std::string(what) + ": sparse index past the elements"};
            std::memcpy(dense.data() + std::size_t(target) * element, values.Value() + i * element, element);
        }
        // Component type and normalisation come from the view passed in; the data pointer and
        // stride are all that changes.
        view.data = dense.data();
        view.stride = element;
        return view;
    }

    // Geometry that a KHR_draco_mesh_compression primitive carries in its stream, as views of
    // storage the converter keeps; the indices come back through `order`.
    struct DracoViews {
        AccessorView positions;
        std::optional<AccessorView> normals, uvs;
    };
    // Decodes the stream and dresses its arrays as AccessorViews, so that AddPrimitive can treat
    // them like plain accessors. The caller must have seen the extension on the primitive, since
    // at() throws without it.
    Result<DracoViews> Draco(const tinygltf::Primitive& prim, std::vector<std::uint32_t>& order) {
        const tinygltf::Value& ext = prim.extensions.at("KHR_draco_mesh_compression");
        if (!ext.IsObject() || !ext.Get("bufferView").IsInt() || !ext.Get("attributes").IsObject())
            return Failure{"KHR_draco_mesh_compression: malformed primitive extension"};
        const tinygltf::Value& ids = ext.Get("attributes");
        // These numbers identify attributes inside the Draco stream and are not accessor indices.
        // -1 stands for one that is absent.
        auto id = [&](const char* name) {
            return ids.Get(name).IsInt() ? ids.Get(name).GetNumberAsInt() : -1;
        };
        const int view = ext.Get("bufferView").GetNumberAsInt();
        if (view < 0 || view >= int(m_.bufferViews.size()))
            return Failure{"KHR_draco_mesh_compression: missing buffer view"};
        auto bytes =
            ViewBytes(view, 0, m_.bufferViews[std::size_t(view)].byteLength, "KHR_draco_mesh_compression");
        if (!bytes) return Failure{bytes.Error()};
        // The vertices still free in the whole model's budget, not this primitive's share. The min
        // keeps the unsigned subtraction from wrapping.
        const std::size_t budget = options_.maxVertices - std::min(options_.maxVertices, vertices_);
        // Normals and texture coordinates are asked for when the primitive itself lists them, even
        // if the extension names an id.
        auto geometry =
            DracoCodec::Decode({bytes.Value(), m_.bufferViews[std::size_t(view)].byteLength}, id("POSITION"),
                               prim.attributes.contains("NORMAL") ? id("NORMAL") : -1,
                               prim.attributes.contains("TEXCOORD_0") ? id("TEXCOORD_0") : -1, budget);
        if (!geometry) return Failure{geometry.Error()};
        if (auto it = prim.attributes.find("POSITION");
            it != prim.attributes.end() && it->second >= 0 && it->second < int(m_.accessors.size()) &&
            m_.accessors[std::size_t(it->second)].count != geometry->positions.size())
            return Failure{
                "KHR_draco_mesh_compression: the stream's vertex count differs from its accessor's"};
        // Moved into the deque before the views are made, because they point into the vectors that
        // live there.
        DracoGeometry& kept = dracoGeometry_.emplace_back(std::move(geometry.Value()));
        auto floats = [](const float* data, std::size_t count, int components) {
            AccessorView v;
            v.data = reinterpret_cast<const std::uint8_t*>(data);
            v.count = count;
            v.stride = sizeof(float) * std::size_t(components);
            v.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
            v.components = components;
            return v;
        };
        DracoViews out;
        out.positions = floats(kept.positions[0].data(), kept.positions.size(), 3);
        if (!kept.normals.empty()) out.normals = floats(kept.normals[0].data(), kept.normals.size(), 3);
        if (!kept.uvs.empty()) out.uvs = floats(kept.uvs[0].data(), kept.uvs.size(), 2);
        // The index list moves out to the caller; no view refers to it.
        order = std::move(kept.indices);
        return out;
    }

    // The encoded bytes of an image: from its buffer view, checked here, or from a data URI that
    // the loader kept as it was.
    Result<std::span<const std::uint8_t>> ImageBytes(const tinygltf::Image& image) {
        // An image from a data URI has its encoded bytes in image.image, put there by
        // KeepImageBytes. Either way the span points into the model and copies nothing.
        if (image.bufferView < 0) return std::span<const std::uint8_t>(image.image);
        if (image.bufferView >= int(m_.bufferViews.size()))
            return Failure{"image refers to a missing buffer view"};
        const auto& bv = m_.bufferViews[image.bufferView];
        if (bv.buffer < 0 || bv.buffer >= int(m_.buffers.size()))
            return Failure{"image buffer view without a buffer"};
        const auto& buffer = m_.buffers[bv.buffer].data;
        if (bv.byteOffset > buffer.size() || bv.byteLength > buffer.size() - bv.byteOffset) {
            return Failure{"image buffer view runs past the end of its buffer"};
        }
        return std::span<const std::uint8_t>(buffer).subspan(bv.byteOffset, bv.byteLength);
    }

    // Null for a material without a usable texture reference; an error for a texture that is
    // there but cannot be decoded or is over the pixel budget.
    Result<std::shared_ptr<const Picture>> Texture(int textureIndex) {
        if (textureIndex < 0 || textureIndex >= int(m_.textures.size()))
            return std::shared_ptr<const Picture>();
        const int source = m_.textures[textureIndex].source;
        if (source < 0 || source >= int(m_.images.size())) return std::shared_ptr<const Picture>();
        // Keyed by image, not by texture, so textures that share an image share one decoded
        // Picture and it is decoded once.
        if (auto it = textures_.find(source); it != textures_.end()) return it->second;
        auto bytes = ImageBytes(m_.images[source]);
        if (!bytes) return Failure{bytes.Error()};
        if (bytes->empty()) return std::shared_ptr<const Picture>();
        auto picture = PictureCodec::Decode(bytes.Value(), 4, options_.maxPixels);
        if (!picture) return Failure{"texture " + std::to_string(source) + ": " + picture.Error()};
        auto shared = std::make_shared<const Picture>(std::move(picture.Value()));
        textures_[source] = shared;
        return std::shared_ptr<const Picture>(shared);
    }

    // Works in a fixed order: gather views and indices, build triangles, decide whether the part
    // keeps its transform, convert vertices, then write the indices with the right winding. The
    // part is appended at the very end, so one that fails is not added to the asset.
    Status AddPrimitive(const tinygltf::Mesh& mesh, std::size_t primitiveIndex, const Mat4& world) {
        const auto& prim = mesh.primitives[primitiveIndex];
        // tinygltf leaves the mode at -1 when the file gives none, and glTF's default is
        // triangles.
        const int mode = prim.mode < 0 ? TINYGLTF_MODE_TRIANGLES : prim.mode;
        // Tested before the return for points and lines, so a Draco primitive of another kind is
        // an error and isn't dropped quietly.
        if (prim.extensions.contains("KHR_draco_mesh_compression") && mode != TINYGLTF_MODE_TRIANGLES)
            return Failure{"mesh '" + mesh.name + "': Draco primitives must be triangle lists"};
        if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
            mode != TINYGLTF_MODE_TRIANGLE_FAN) {
            return Done{};  // points and lines have no surface to show
        }
        const auto position = prim.attributes.find("POSITION");
        if (position == prim.attributes.end())
            return Failure{"mesh '" + mesh.name + "' has a primitive without positions"};
        const bool draco = prim.extensions.contains("KHR_draco_mesh_compression");
        std::vector<std::uint32_t> order;
        std::optional<AccessorView> normals, uvs;
        std::optional<DracoViews> decoded;
        if (draco) {
            auto views = Draco(prim, order);
            if (!views) return Failure{"mesh '" + mesh.name + "': " + views.Error()};
            decoded = std::move(views.Value());
            normals = decoded->normals;
            uvs = decoded->uvs;
        }
        auto positions = draco ? Result<AccessorView>(decoded->positions)
                               : View(position->second, {TINYGLTF_TYPE_VEC3}, false, "POSITION");
        if (!positions) return Failure{positions.Error()};
        const std::size_t vertexCount = positions->count;
        // Compares with the room left, so that the running total can't overflow. A mesh used by
        // three nodes counts three times, since its vertices are copied into each part.
        if (vertexCount > options_.maxVertices - std::min(options_.maxVertices, vertices_)) {
            return Failure{"the model has more than " + std::to_string(options_.maxVertices) + " vertices"};
        }
        vertices_ += vertexCount;

        // Nothing to do for Draco: normals and texture coordinates were set from the stream, and
        // its accessors need not have a buffer view to read.
        if (draco) {
        } else if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) {
            auto v = View(it->second, {TINYGLTF_TYPE_VEC3}, false, "NORMAL");
            if (!v) return Failure{v.Error()};
            // The loops below read normals by vertex number, so a shorter list would be read past
            // its end. Texture coordinates are held to the same rule.
            if (v->count != vertexCount) return Failure{"NORMAL count differs from POSITION count"};
            normals = v.Value();
        }
        if (draco) {
        } else if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end()) {
            auto v = View(it->second, {TINYGLTF_TYPE_VEC2}, false, "TEXCOORD_0");
            if (!v) return Failure{v.Error()};
            if (v->count != vertexCount) return Failure{"TEXCOORD_0 count differs from POSITION count"};
            uvs = v.Value();
        }

        if (draco) {
            // Checked here as well as for plain indices, because ComputeNormals uses these numbers
            // to index positions directly.
            for (std::uint32_t i : order)
                if (i >= vertexCount)
                    return Failure{"mesh '" + mesh.name + "' has an index past its vertices"};
        } else if (prim.indices >= 0) {
            auto idx = View(prim.indices, {TINYGLTF_TYPE_SCALAR}, true, "indices");
            if (!idx) return Failure{idx.Error()};
            if (idx->count > options_.maxVertices * 6) return Failure{"the model has too many indices"};
            order.resize(idx->count);
            for (std::size_t i = 0; i < idx->count; ++i) {
                order[i] = idx->Index(i);
                if (order[i] >= vertexCount)
                    return Failure{"mesh '" + mesh.name + "' has an index past its vertices"};
            }
        } else {
            // Without indices the vertices are used in the order they are stored: 0, 1, 2 and so
            // on.
            order.resize(vertexCount);
            for (std::size_t i = 0; i < vertexCount; ++i)
                order[i] = static_cast<std::uint32_t>(i);
        }
        std::vector<std::array<std::uint32_t, 3>> triangles;
        if (mode == TINYGLTF_MODE_TRIANGLES) {
            // Leftover indices that don't fill a triangle are dropped: 7 indices make 2 triangles.
            for (std::size_t i = 0; i + 2 < order.size(); i += 3)
                triangles.push_back({order[i], order[i + 1], order[i + 2]});
        } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
            // In a strip the winding alternates, so odd triangles swap their first two corners.
            // The order 0, 1, 2, 3 gives (0, 1, 2) and (2, 1, 3), which face the same way.
            for (std::size_t i = 0; i + 2 < order.size(); ++i) {
                if (i % 2 == 0)
                    triangles.push_back({order[i], order[i + 1], order[i + 2]});
                else
                    triangles.push_back({order[i + 1], order[i], order[i + 2]});
            }
        } else {
            // In a fan all triangles share the first vertex: 0, 1, 2, 3 gives (0, 1, 2) and (0, 2,
            // 3).
            for (std::size_t i = 1; i + 1 < order.size(); ++i)
                triangles.push_back({order[0], order[i], order[i + 1]});
        }
        if (triangles.empty()) return Done{};

        ModelPart part;
        const Mat4 engineWorld = ToEngine(world);
        // Decompose fills the part's position, rotation and scale when it succeeds. With baking
        // asked for, or with shear or mirroring, the part keeps its defaults and the transform
        // goes into the vertices.
        const bool keep = !options_.bakeTransforms && Decompose(engineWorld, part);
        // Vertices go through `geometry` (the whole world transform when baking, nothing when the
        // part keeps it), then into engine space.
        const Mat4 geometry = keep ? kIdentity : world;
        const auto normalMatrix = NormalMatrix(geometry);
        MeshData& out = part.mesh;
        out.name = mesh.name.empty() ? asset_.data.name : mesh.name;
        // Primitives of one mesh become separate parts, so a number tells them apart, such as
        // "chair#1" for the second.
        if (mesh.primitives.size() > 1) out.name += "#" + std::to_string(primitiveIndex);
        out.positions.resize(vertexCount);
        for (std::size_t i = 0; i < vertexCount; ++i) {
            const Vec3 p{float(positions->Component(i, 0)), float(positions->Component(i, 1)),
                         float(positions->Component(i, 2))};
            // Flipping after the glTF-space transform gives the same point as flipping first and
            // applying the engine matrix, so baked and kept parts end up in the same place.
            const Vec3 g = TransformPoint(geometry, p);
            out.positions[i] = Flip(g[0], g[1], g[2]);
            if (!std::isfinite(out.positions[i][0]) || !std::isfinite(out.positions[i][1]) ||
                !std::isfinite(out.positions[i][2])) {
                return Failure{"mesh '" + mesh.name + "' has a position that is not finite"};
            }
            // The bounds cover the placed model. A kept part's vertices are still in its own space
            // and need its matrix first; baked ones are already placed. Vertices that no triangle
            // uses count too.
            asset_.bounds.Add(keep ? TransformPoint(engineWorld, out.positions[i]) : out.positions[i]);
        }
        out.SetExtent();
        if (normals) {
            out.normals.resize(vertexCount);
            for (std::size_t i = 0; i < vertexCount; ++i) {
                const double n[3] = {normals->Component(i, 0), normals->Component(i, 1),
                                     normals->Component(i, 2)};
                // The matrix is stored by row, unlike the 4x4 ones. For a kept part it is the
                // identity, and the normal is just normalised and flipped.
                const auto& a = normalMatrix;
                const Vec3 t = Normalised(a[0] * n[0] + a[1] * n[1] + a[2] * n[2],
                                          a[3] * n[0] + a[4] * n[1] + a[5] * n[2],
                                          a[6] * n[0] + a[7] * n[1] + a[8] * n[2]);
                out.normals[i] = Flip(t[0], t[1], t[2]);
            }
        }
        if (uvs) {
            out.uvs.resize(vertexCount);
            for (std::size_t i = 0; i < vertexCount; ++i)
                out.uvs[i] = {float(uvs->Component(i, 0)), float(uvs->Component(i, 1))};
        }
        // Negating X mirrors the mesh, which turns every triangle's winding; a mirroring node
        // transform that was baked in turns it once more.
        const bool reverse = Determinant3(geometry) >= 0;
        // Swapping the last two corners turns a triangle over: (0, 1, 2) becomes (0, 2, 1). Under
        // a baked mirror the two reversals cancel and the order stays.
        out.indices.reserve(triangles.size() * 3);
        for (const auto& t : triangles) {
            out.indices.push_back(t[0]);
            out.indices.push_back(reverse ? t[2] : t[1]);
            out.indices.push_back(reverse ? t[1] : t[2]);
        }
        // Has to wait until the indices are written, because it takes the outward side from the
        // final winding.
        if (out.normals.empty()) ComputeNormals(out);
        asset_.triangleCount += triangles.size();

        if (prim.material >= 0 && prim.material < int(m_.materials.size())) {
            const auto& pbr = m_.materials[prim.material].pbrMetallicRoughness;
            // A factor without four numbers is ignored and the mesh keeps its default colour.
            if (pbr.baseColorFactor.size() == 4)
                for (int c = 0; c < 4; ++c)
                    out.baseColor[c] = float(pbr.baseColorFactor[c]);
            // A null result is fine and leaves the mesh untextured; an image that can't be decoded
            // fails the whole model.
            auto texture = Texture(pbr.baseColorTexture.index);
            if (!texture) return Failure{texture.Error()};
            out.baseColorTexture = texture.Value();
        }
        asset_.data.parts.push_back(std::move(part));
        return Done{};
    }

    // Area-weighted vertex normals for meshes that come without any.
    static void ComputeNormals(MeshData& mesh) {
        // Adds each triangle's cross product to its three corners and normalises at the end. The
        // cross product is twice as long as the triangle's area, so large faces weigh more: legs
        // of 2 and 2 add a vector of length 4, legs of 1 and 1 one of length 1.
        std::vector<std::array<double, 3>> sum(mesh.positions.size(), {0, 0, 0});
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const auto& a = mesh.positions[mesh.indices[i]];
            const auto& b = mesh.positions[mesh.indices[i + 1]];
            const auto& c = mesh.positions[mesh.indices[i + 2]];
            const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            // Front faces wind clockwise in the left-handed engine, which makes u x v point out.
            const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                 u[0] * v[1] - u[1] * v[0]};
            for (int k = 0; k < 3; ++k)
                for (int d = 0; d < 3; ++d)
                    sum[mesh.indices[i + k]][d] += n[d];
        }
        mesh.normals.resize(mesh.positions.size());
        // A vertex that no triangle uses, or whose faces cancel out, has a zero sum and gets
        // Normalised's fallback of straight up.
        for (std::size_t i = 0; i < sum.size(); ++i)
            mesh.normals[i] = Normalised(sum[i][0], sum[i][1], sum[i][2]);
    }

    const tinygltf::Model& m_;
    const GltfReadOptions& options_;
    ModelAsset asset_;
    // One flag per node, set on entering it and not cleared afterwards.
    std::vector<bool> visited_;
    // Decoded pictures by image index. Failures aren't stored, since the first one ends the run.
    std::map<int, std::shared_ptr<const Picture>> textures_;
    // Vertices of all primitives so far, compared with maxVertices before each addition.
    std::size_t vertices_ = 0;
    // Decoded data the views point into: a deque keeps every element where it is.
    std::deque<std::vector<std::uint8_t>> owned_;
    // The views that Draco returns point into the vectors held here.
    std::deque<DracoGeometry> dracoGeometry_;
};

// Images are decoded after loading, once their buffer view has been checked: the loader hands
// this callback a buffer view's bytes without checking the view against its buffer. Only an
// image from a data URI, whose bytes the loader decoded itself, is kept here, as it is.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
    // Returning true tells the loader that all is well, while image->image stays empty; ImageBytes
    // fetches the bytes from the buffer view later.
    if (image->bufferView >= 0 || size <= 0) return true;
    image->image.assign(bytes, bytes + size);
    // Marks the stored bytes as still encoded, not as pixels.
    image->as_is = true;
    return true;
}

// Models come from downloads: they may reference nothing outside their own bytes, so no path is
// even looked at.
bool NoFileExists(const std::string&, void*) {
    // Saying that nothing exists makes the loader report a file as not found, the message
    // ReadBinary looks for to name the outside file.
    return false;
}
// Returns the path unexpanded, so no home directory or environment variable gets filled in.
std::string SameFilePath(const std::string& path, void*) {
    return path;
}
bool NoFileRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err += "external file '" + path + "' refused: models must be self-contained\n";
    return false;
}
bool NoFileWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing files is not allowed\n";
    return false;
}

// The loader can gather several messages, one to a line; the first is enough for the user.
std::string FirstLine(const std::string& text) {
    const auto end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

Result<ModelAsset> GltfModelReader::ReadBinary(std::span<const std::uint8_t> glb, std::string name,
                                               const GltfReadOptions& options) {
    ByteReader header(glb);
    std::uint32_t magic = 0, version = 0, length = 0;
    // 20 bytes are the 12-byte header and the 8-byte header of the first chunk, the least a GLB
    // can have.
    if (!header.ReadU32(magic) || !header.ReadU32(version) || !header.ReadU32(length) || glb.size() < 20) {
        return Failure{"glTF binary truncated: " + std::to_string(glb.size()) + " bytes"};
    }
    if (magic != 0x46546C67) return Failure{"not a glTF binary (GLB)"};
    if (version != 2) return Failure{"glTF binary version " + std::to_string(version) + " is not supported"};
    // A file may be longer than its header says: the call below passes on `length` bytes, and what
    // follows them is ignored.
    if (length > glb.size()) {
        return Failure{"glTF binary truncated: header says " + std::to_string(length) + " bytes, " +
                       std::to_string(glb.size()) + " present"};
    }

    // Compressed views decoded, Draco primitives prepared, unknown required extensions refused.
    auto prepared = GltfExtensions::Prepare(glb.first(length), options);
    if (!prepared) return Failure{prepared.Error()};
    // Refers into `prepared`, which must stay alive while the loader reads from it.
    const std::vector<std::uint8_t>& file = prepared.Value();

    tinygltf::TinyGLTF loader;
    // Both sets of callbacks must be in place before loading starts, or the loader would decode
    // images and open files with its own.
    loader.SetImageLoader(KeepImageBytes, nullptr);
    loader.SetFsCallbacks({NoFileExists, SameFilePath, NoFileRead, NoFileWrite, nullptr});
    tinygltf::Model model;
    std::string err, warn;
    bool ok = false;
    // Turns anything thrown during parsing into a Failure, so callers have one way to learn of
    // errors.
    try {
        ok = loader.LoadBinaryFromMemory(&model, &err, &warn, file.data(),
                                         static_cast<unsigned int>(file.size()), "",
                                         tinygltf::REQUIRE_VERSION);
    } catch (const std::exception& e) {
        return Failure{std::string("glTF unreadable: ") + e.what()};
    } catch (...) {
        return Failure{"glTF unreadable"};
    }
    if (!ok) {
        if (const auto at = err.find("File not found : "); at != std::string::npos) {
            // 17 is the length of "File not found : ", so what remains starts with the path.
            return Failure{"glTF refers to the external file '" + FirstLine(err.substr(at + 17)) +
                           "', refused: models must be self-contained"};
        }
        return Failure{"glTF unreadable: " + (err.empty() ? std::string("unknown error") : FirstLine(err))};
    }
    try {
        Result<ModelAsset> asset = Converter(model, options).Run(std::move(name));
        if (asset) {
            // These steps need the complete part list, so they come after Run, and just for a
            // model that was read successfully.
            SolidSurface::Mark(asset->data);
            DrawingStandIn::Add(asset->data, options.drawTriangles);
            DrawingStandIn::AddDistant(asset->data);
        }
        return asset;
    } catch (const std::bad_alloc&) {
        return Failure{"glTF model too large for memory"};
    }
}

}  // namespace platform
