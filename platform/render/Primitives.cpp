/*
 * Builds meshes vertex by vertex, with triangle indices into the growing arrays. Box, Plane and
 * the cylinder's sides go through AddQuad, which gives each quad four vertices of its own, so
 * neighbouring faces share no normals and edges look sharp. The sphere instead shares a grid of
 * vertices between its quads, so it shades smoothly. Positions, normals and uvs are appended in
 * step, one of each per vertex.
 */
#include "platform/render/Primitives.h"

#include <algorithm>
#include <cmath>

namespace platform::primitives {

namespace {

using V3 = std::array<float, 3>;

// Adds one quad a-b-c-d (clockwise seen from the side `normal` points to).
void AddQuad(MeshData& mesh, V3 a, V3 b, V3 c, V3 d, V3 normal) {
    // Taken before the corners are added, so the indices below count from this quad's first vertex
    // and quads can be appended to a mesh that already has some.
    auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (const V3& p : {a, b, c, d}) {
        mesh.positions.push_back(p);
        mesh.normals.push_back(normal);
    }
    // Corner a gets v = 1 and b gets v = 0, so v runs downwards from the b-c edge to the a-d edge.
    mesh.uvs.push_back({0, 1});
    mesh.uvs.push_back({0, 0});
    mesh.uvs.push_back({1, 0});
    mesh.uvs.push_back({1, 1});
    // Two triangles, a-b-c and a-c-d, split along the diagonal a-c; both keep the clockwise order
    // of the corners.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        mesh.indices.push_back(base + i);
}

}  // namespace

MeshData Box(float width, float height, float depth) {
    MeshData mesh;
    mesh.name = "Box";
    float x = width / 2, y = height / 2, z = depth / 2;
    // Each face: bottom-left, top-left, top-right, bottom-right as seen from outside.
    AddQuad(mesh, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {x, -y, -z}, {0, 0, -1});  // front (-Z)
    AddQuad(mesh, {x, -y, z}, {x, y, z}, {-x, y, z}, {-x, -y, z}, {0, 0, 1});       // back (+Z)
    AddQuad(mesh, {-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-x, -y, -z}, {-1, 0, 0});  // left
    AddQuad(mesh, {x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}, {1, 0, 0});       // right
    AddQuad(mesh, {-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z}, {0, 1, 0});       // top
    AddQuad(mesh, {-x, -y, z}, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {0, -1, 0});  // bottom
    return mesh;
}

MeshData Plane(float width, float depth) {
    MeshData mesh;
    mesh.name = "Plane";
    float x = width / 2, z = depth / 2;
    // The corners are clockwise seen from above only, so the plane has a single front side.
    AddQuad(mesh, {-x, 0, -z}, {-x, 0, z}, {x, 0, z}, {x, 0, -z}, {0, 1, 0});
    return mesh;
}

MeshData Sphere(float radius, int rings, int segments) {
    MeshData mesh;
    mesh.name = "Sphere";
    // Fewer than 2 rings or 3 segments would enclose no volume, so smaller arguments, negative
    // ones too, are raised.
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    const float pi = 3.14159265358979f;
    for (int r = 0; r <= rings; ++r) {
        float polar = pi * static_cast<float>(r) / static_cast<float>(rings);
        // Runs to segments inclusive: the last column repeats the first one's place with u = 1
        // instead of 0, so a texture doesn't run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            float azimuth = 2 * pi * static_cast<float>(s) / static_cast<float>(segments);
            V3 n{std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)};
            mesh.positions.push_back({n[0] * radius, n[1] * radius, n[2] * radius});
            mesh.normals.push_back(n);
            mesh.uvs.push_back({static_cast<float>(s) / static_cast<float>(segments),
                                static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    auto stride = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            // a and b lie on one ring, c and d below them on the next. With 3 segments the stride
            // is 4, so r = 1, s = 2 gives 6, 7, 10, 11. At the poles one triangle of each quad
            // collapses to practically nothing.
            std::uint32_t a = r * stride + s, b = a + 1, c = a + stride, d = c + 1;
            for (std::uint32_t i : {a, b, d, a, d, c})
                mesh.indices.push_back(i);
        }
    }
    return mesh;
}

MeshData Cylinder(float radius, float height, int segments) {
    MeshData mesh;
    mesh.name = "Cylinder";
    segments = std::max(segments, 3);
    const float pi = 3.14159265358979f, y = height / 2;
    auto at = [&](int s) {
        const float a = 2 * pi * static_cast<float>(s) / static_cast<float>(segments);
        return std::array<float, 2>{radius * std::cos(a), radius * std::sin(a)};
    };
    // Adds one slice of an end disc, from the centre to p and q. The uvs fit the disc into the
    // unit square with the centre at 0.5, 0.5, which needs a radius other than zero.
    auto cap = [&](std::array<float, 2> p, std::array<float, 2> q, float capY, float ny) {
        auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (const V3& v : {V3{0, capY, 0}, V3{p[0], capY, p[1]}, V3{q[0], capY, q[1]}}) {
            mesh.positions.push_back(v);
            mesh.normals.push_back({0, ny, 0});
            mesh.uvs.push_back({0.5f + v[0] / (2 * radius), 0.5f + v[2] / (2 * radius)});
        }
        for (std::uint32_t i : {0u, 1u, 2u})
            mesh.indices.push_back(base + i);
    };
    for (int s = 0; s < segments; ++s) {
        const auto p = at(s), q = at(s + 1);
        // The side's normal points along the middle of the slice, so each side is shaded flat:
        // with 4 segments the first spans 0 to 90 degrees and faces 45.
        const float mid = 2 * pi * (static_cast<float>(s) + 0.5f) / static_cast<float>(segments);
        // Clockwise seen from outside: the lower angle is on the left.
        AddQuad(mesh, {p[0], -y, p[1]}, {p[0], y, p[1]}, {q[0], y, q[1]}, {q[0], -y, q[1]},
                {std::cos(mid), 0, std::sin(mid)});
        // The two ends face opposite ways, so p and q swap places to keep both clockwise from
        // outside.
        cap(q, p, y, 1.0f);
        cap(p, q, -y, -1.0f);
    }
    return mesh;
}

}  // namespace platform::primitives
