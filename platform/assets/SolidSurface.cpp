#include "platform/assets/SolidSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace platform {

namespace {

// Corners closer than this share of the mesh's size are one place (seams split vertices whose
// positions were computed along different paths).
constexpr float kWeld = 1e-6f;

struct Key {
    std::int64_t x, y, z;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(k.y) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(k.z) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

}  // namespace

bool SolidSurface::Check(const MeshData& mesh) {
    const std::size_t count = mesh.positions.size();
    if (count == 0 || mesh.indices.size() < 12 || mesh.indices.size() % 3 != 0) return false;
    float extent = 0;
    for (const auto& p : mesh.positions)
        for (float v : p) {
            if (!std::isfinite(v)) return false;
            extent = std::max(extent, std::fabs(v));
        }
    const double cell = std::max(double(extent) * kWeld, 1e-12);
    // Each vertex's place: vertices at one place get one number.
    std::unordered_map<Key, std::uint32_t, KeyHash> places;
    std::vector<std::uint32_t> place(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& p = mesh.positions[i];
        const Key key{std::llround(p[0] / cell), std::llround(p[1] / cell), std::llround(p[2] / cell)};
        place[i] = places.emplace(key, static_cast<std::uint32_t>(places.size())).first->second;
    }
    // Directed edges between places: each must be there once and its reverse once.
    std::unordered_map<std::uint64_t, int> edges;
    edges.reserve(mesh.indices.size());
    const auto edge = [](std::uint32_t from, std::uint32_t to) { return (std::uint64_t(from) << 32) | to; };
    double volume = 0;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        std::uint32_t corner[3];
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t index = mesh.indices[t + k];
            if (index >= count) return false;
            corner[k] = place[index];
        }
        // A triangle with two corners at one place covers nothing (a sphere's poles).
        if (corner[0] == corner[1] || corner[1] == corner[2] || corner[2] == corner[0]) continue;
        for (int k = 0; k < 3; ++k)
            if (++edges[edge(corner[k], corner[(k + 1) % 3])] > 1) return false;
        // (b - a) x (c - a) points out of a front face; a . that summed is six times the volume.
        const auto& a = mesh.positions[mesh.indices[t]];
        const auto& b = mesh.positions[mesh.indices[t + 1]];
        const auto& c = mesh.positions[mesh.indices[t + 2]];
        const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
        const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        volume += a[0] * n[0] + a[1] * n[1] + a[2] * n[2];
    }
    for (const auto& [key, uses] : edges)
        if (!edges.contains((key << 32) | (key >> 32))) return false;
    return volume > 0;
}

void SolidSurface::Mark(ModelData& model) {
    for (ModelPart& part : model.parts)
        part.mesh.solid = Check(part.mesh);
}

}  // namespace platform
