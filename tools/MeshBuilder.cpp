/*
 * Assembles one triangle mesh from simple solids: boxes, rounded boxes, frustums, hollow shells
 * and rods. The Add methods append to the shared mesh_, so calls add up and can come in any order.
 * Each computes points and normals, stores them through Vertex, and passes the returned indices to
 * Quad or Triangle, which fix the winding from a rough outward direction. Corners are therefore
 * listed around the outline without regard to clockwise order. Vertices are shared where shading
 * should look smooth and repeated where an edge should look sharp.
 */
#include "tools/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace furnish::tools {
namespace {

Vec3 Sub(const Vec3& a, const Vec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 Cross(const Vec3& u, const Vec3& v) {
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
float Dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
// A zero-length vector yields straight up instead of a division by zero, so the result has unit
// length even for coinciding points.
Vec3 Normalise(const Vec3& v) {
    const float len = std::sqrt(Dot(v, v));
    return len > 0 ? Vec3{v[0] / len, v[1] / len, v[2] / len} : Vec3{0, 1, 0};
}

constexpr float kTau = 2 * std::numbers::pi_v<float>;

}  // namespace

MeshBuilder::MeshBuilder(std::string name, std::array<float, 4> color) {
    mesh_.name = std::move(name);
    mesh_.baseColor = color;
}

// Positions and normals grow in step, so one index addresses both. Existing vertices are never
// moved or removed, which keeps indices returned earlier valid.
std::uint32_t MeshBuilder::Vertex(const Vec3& p, const Vec3& n) {
    mesh_.positions.push_back(p);
    mesh_.normals.push_back(n);
    return static_cast<std::uint32_t>(mesh_.positions.size() - 1);
}

// Only the sign of the dot product with outward matters, so outward needs neither unit length nor
// exactness, just less than 90 degrees from the true normal. Example: (0,0,0), (1,0,0), (0,1,0)
// give n = (0,0,1); outward +Z keeps a, b, c, while -Z stores a, c, b.
void MeshBuilder::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward) {
    const auto& pa = mesh_.positions[a];
    // Clockwise front faces in the left-handed engine: (b - a) x (c - a) points out.
    const Vec3 n = Cross(Sub(mesh_.positions[b], pa), Sub(mesh_.positions[c], pa));
    // n is twice the triangle's area in length, and the limit applies to its square. Dropping such
    // slivers lets callers collapse an edge to a point, as at a cone's tip; their vertices stay in
    // the mesh unreferenced.
    if (Dot(n, n) < 1e-18f) return;  // degenerate
    if (Dot(n, outward) >= 0)
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    else
        mesh_.indices.insert(mesh_.indices.end(), {a, c, b});
}

// Splits along the diagonal a-c, so the corners must run around the outline in either direction; a
// crossed order would give overlapping triangles.
void MeshBuilder::Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                       const Vec3& outward) {
    Triangle(a, b, c, outward);
    Triangle(a, c, d, outward);
}

void MeshBuilder::AddBox(const Vec3& center, const Vec3& size) {
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {-1, 1}) {
            // The two axes across the face, taken cyclically: axis 1 gives u = 2 and v = 0.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            Vec3 n{0, 0, 0};
            n[axis] = float(sign);
            std::uint32_t corner[4];
            const float uv[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int k = 0; k < 4; ++k) {
                Vec3 p = center;
                p[axis] += sign * size[axis] / 2;
                p[u] += uv[k][0] * size[u] / 2;
                p[v] += uv[k][1] * size[v] / 2;
                // Every face gets its own four corners, 24 for the box, because a corner shared
                // between faces could hold only one normal and the edges would shade as if
                // rounded.
                corner[k] = Vertex(p, n);
            }
            Quad(corner[0], corner[1], corner[2], corner[3], n);
        }
}

void MeshBuilder::AddRoundedBox(const Vec3& center, const Vec3& size, float radius, int arc) {
    const Vec3 half{size[0] / 2, size[1] / 2, size[2] / 2};
    // Staying just under the smallest half size keeps h - radius above zero, so the flat span
    // never vanishes and the clamp bounds below stay in order.
    radius = std::clamp(radius, 0.0f, std::min({half[0], half[1], half[2]}) * 0.999f);
    arc = std::max(arc, 1);
    // Grid lines along one axis: a quarter arc at each end and one flat span between them.
    auto lines = [&](float h) {
        // Gives 2 * (arc + 1) ascending values from -h to h. With h = 0.5, radius = 0.1 and arc =
        // 2: -0.5, -0.471, -0.4, 0.4, 0.471, 0.5.
        std::vector<float> out;
        for (int k = 0; k <= arc; ++k)
            out.push_back(-(h - radius) - radius * std::cos(float(k) / arc * kTau / 4));
        for (int k = arc; k >= 0; --k)
            out.push_back((h - radius) + radius * std::cos(float(k) / arc * kTau / 4));
        return out;
    };
    const std::vector<float> grid[3] = {lines(half[0]), lines(half[1]), lines(half[2])};
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {-1, 1}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            Vec3 faceNormal{0, 0, 0};
            faceNormal[axis] = float(sign);
            const std::size_t nu = grid[u].size(), nv = grid[v].size();
            std::vector<std::uint32_t> ids(nu * nv);
            for (std::size_t i = 0; i < nu; ++i)
                for (std::size_t j = 0; j < nv; ++j) {
                    Vec3 p{};
                    p[axis] = sign * half[axis];
                    p[u] = grid[u][i];
                    p[v] = grid[v][j];
                    Vec3 inner;
                    // Finds the nearest point of the inner box, which is smaller by radius on each
                    // side. Pushing out from it by radius rounds the edges and leaves flat areas
                    // in place. With half 0.5 and radius 0.1, (0.5, 0.5, 0) has inner (0.4, 0.4,
                    // 0) and lands at (0.471, 0.471, 0). Adjoining faces compute matching points
                    // and normals along their common edge, so no crease shows.
                    for (int k = 0; k < 3; ++k)
                        inner[k] = std::clamp(p[k], -(half[k] - radius), half[k] - radius);
                    const Vec3 n = Normalise(Sub(p, inner));
                    const Vec3 q{center[0] + inner[0] + n[0] * radius, center[1] + inner[1] + n[1] * radius,
                                 center[2] + inner[2] + n[2] * radius};
                    ids[i * nv + j] = Vertex(q, n);
                }
            // The face normal serves as outward even for curved cells, since a face bends less
            // than 90 degrees away from it before the next face takes over.
            for (std::size_t i = 0; i + 1 < nu; ++i)
                for (std::size_t j = 0; j + 1 < nv; ++j)
                    Quad(ids[i * nv + j], ids[(i + 1) * nv + j], ids[(i + 1) * nv + j + 1],
                         ids[i * nv + j + 1], faceNormal);
        }
}

// Appends one ellipse of wall vertices at height y above base and returns their indices in out,
// replacing its contents. The start point is not repeated at the end, so callers wrap with a
// modulo.
void MeshBuilder::Ring(const Vec3& base, float y, float rx, float rz, int segments, const Vec3& slope,
                       bool inward, std::vector<std::uint32_t>& out) {
    out.clear();
    for (int s = 0; s < segments; ++s) {
        const float a = kTau * float(s) / float(segments);
        const float c = std::cos(a), sn = std::sin(a);
        // Outward normal of a wall of the given height (slope[0]) that narrows by slope[1] on its way
        // up; for an ellipse the radial part follows the gradient of its outline.
        const float mean = std::max((rx + rz) / 2, 1e-6f);
        // On a circle the mean / radius factors are 1; with rx = 0.3 and rz = 0.1 they are 0.67
        // and 2, turning normals towards Z. The lower limits also let a ring of radius zero keep
        // the slanted wall normals.
        Vec3 n = Normalise({c * slope[0] * mean / std::max(rx, 1e-6f), slope[1],
                            sn * slope[0] * mean / std::max(rz, 1e-6f)});
        if (inward) n = {-n[0], -n[1], -n[2]};
        out.push_back(Vertex({base[0] + rx * c, base[1] + y, base[2] + rz * sn}, n));
    }
}

void MeshBuilder::AddFrustum(const Vec3& base, float height, float bottomRadiusX, float bottomRadiusZ,
                             float topRadiusX, float topRadiusZ, int segments) {
    segments = std::max(segments, 3);
    const float avgBottom = (bottomRadiusX + bottomRadiusZ) / 2, avgTop = (topRadiusX + topRadiusZ) / 2;
    // For height 1 and radii 1 to 0.5 the normal at angle 0 runs along (1, 0.5), perpendicular to
    // the wall's direction (-0.5, 1).
    const Vec3 slope{height, avgBottom - avgTop, 0};
    std::vector<std::uint32_t> bottom, top;
    Ring(base, 0, bottomRadiusX, bottomRadiusZ, segments, slope, false, bottom);
    Ring(base, height, topRadiusX, topRadiusZ, segments, slope, false, top);
    for (int s = 0; s < segments; ++s) {
        const int t = (s + 1) % segments;
        const float a = kTau * (float(s) + 0.5f) / float(segments);
        // The direction halfway between the two corners is enough to pick the winding; the lean of
        // the wall is left out.
        Quad(bottom[s], bottom[t], top[t], top[s], {std::cos(a), 0, std::sin(a)});
    }
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap ? height : 0;
        const float rx = cap ? topRadiusX : bottomRadiusX, rz = cap ? topRadiusZ : bottomRadiusZ;
        const Vec3 n{0, cap ? 1.0f : -1.0f, 0};
        // Caps repeat the rim positions with a vertical normal, since reusing the wall's vertices
        // would smooth the sharp edge.
        const std::uint32_t middle = Vertex({base[0], base[1] + y, base[2]}, n);
        std::vector<std::uint32_t> rim;
        for (int s = 0; s < segments; ++s) {
            const float a = kTau * float(s) / float(segments);
            rim.push_back(Vertex({base[0] + rx * std::cos(a), base[1] + y, base[2] + rz * std::sin(a)}, n));
        }
        for (int s = 0; s < segments; ++s)
            Triangle(middle, rim[s], rim[(s + 1) % segments], n);
    }
}

// An open tube with wall thickness and no caps. Thickness is measured horizontally and is expected
// to be below both radii. Taking it off both leaves the narrowing unchanged, so the inner wall
// uses the same slope with its normals flipped.
void MeshBuilder::AddShell(const Vec3& base, float height, float bottomRadius, float topRadius,
                           float thickness, int segments) {
    segments = std::max(segments, 3);
    const Vec3 slope{height, bottomRadius - topRadius, 0};
    std::vector<std::uint32_t> ob, ot, ib, it;
    Ring(base, 0, bottomRadius, bottomRadius, segments, slope, false, ob);
    Ring(base, height, topRadius, topRadius, segments, slope, false, ot);
    Ring(base, 0, bottomRadius - thickness, bottomRadius - thickness, segments, slope, true, ib);
    Ring(base, height, topRadius - thickness, topRadius - thickness, segments, slope, true, it);
    for (int s = 0; s < segments; ++s) {
        const int t = (s + 1) % segments;
        const float a = kTau * (float(s) + 0.5f) / float(segments);
        const Vec3 out{std::cos(a), 0, std::sin(a)}, in{-out[0], 0, -out[2]};
        Quad(ob[s], ob[t], ot[t], ot[s], out);
        Quad(ib[s], ib[t], it[t], it[s], in);
        // Rims: flat rings joining the two sides at the bottom and the top.
        for (int rim = 0; rim < 2; ++rim) {
            const Vec3 n{0, rim ? 1.0f : -1.0f, 0};
            const auto& o = rim ? ot : ob;
            const auto& i = rim ? it : ib;
            // Copies the wall positions under a vertical normal to keep the rim edges sharp. The
            // argument refers into the very vector being extended, which std::vector's push_back
            // supports even when it reallocates.
            const auto a0 = Vertex(mesh_.positions[o[s]], n), a1 = Vertex(mesh_.positions[o[t]], n);
            const auto b0 = Vertex(mesh_.positions[i[s]], n), b1 = Vertex(mesh_.positions[i[t]], n);
            Quad(a0, a1, b1, b0, n);
        }
    }
}

// Rod of constant radius with flat ends. If from equals to, the axis falls back to up, the wall
// triangles are dropped as degenerate and just the two end discs remain.
void MeshBuilder::AddTube(const Vec3& from, const Vec3& to, float radius, int segments) {
    segments = std::max(segments, 3);
    const Vec3 axis = Normalise(Sub(to, from));
    // Two directions across the rod, from whichever world axis is least along it.
    const Vec3 helper = std::fabs(axis[1]) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    // A helper parallel to the rod would make this product zero, hence the switch from Y to X for
    // steep rods. A vertical rod gives side = (0,0,-1) and other = (1,0,0).
    const Vec3 side = Normalise(Cross(axis, helper));
    // Already of unit length, because side and axis are perpendicular unit vectors.
    const Vec3 other = Cross(side, axis);
    auto around = [&](const Vec3& centre, float a) {
        const float c = std::cos(a) * radius, sn = std::sin(a) * radius;
        return Vec3{centre[0] + side[0] * c + other[0] * sn, centre[1] + side[1] * c + other[1] * sn,
                    centre[2] + side[2] * c + other[2] * sn};
    };
    std::vector<std::uint32_t> a, b;
    for (int s = 0; s < segments; ++s) {
        const float angle = kTau * float(s) / float(segments);
        const Vec3 p = around(from, angle);
        const Vec3 n = Normalise(Sub(p, from));
        a.push_back(Vertex(p, n));
        // Both ends share the normal n, as a wall of constant radius has no slope.
        b.push_back(Vertex(around(to, angle), n));
    }
    for (int s = 0; s < segments; ++s) {
        const int t = (s + 1) % segments;
        const float mid = kTau * (float(s) + 0.5f) / float(segments);
        Quad(a[s], a[t], b[t], b[s], Normalise(Sub(around(from, mid), from)));
    }
    for (int cap = 0; cap < 2; ++cap) {
        const Vec3& centre = cap ? to : from;
        const Vec3 n = cap ? axis : Vec3{-axis[0], -axis[1], -axis[2]};
        const std::uint32_t middle = Vertex(centre, n);
        std::vector<std::uint32_t> rim;
        for (int s = 0; s < segments; ++s)
            rim.push_back(Vertex(around(centre, kTau * float(s) / float(segments)), n));
        for (int s = 0; s < segments; ++s)
            Triangle(middle, rim[s], rim[(s + 1) % segments], n);
    }
}

}  // namespace furnish::tools
