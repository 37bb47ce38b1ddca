/*
 * Supplies asset tests with inputs whose content is known in advance: a computed picture, a box
 * mesh, and a temporary directory removed with its object. The normal computed from a triangle's
 * corner order can be held against the normals stored in the box, which shows whether a mesh kept
 * its winding.
 */
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "platform/base/MeshData.h"
#include "platform/base/Picture.h"

namespace assettest {

// Pixels are stored row by row with channels interleaved. Colour values wrap at 256: x = 7, y = 1,
// channel 0 gives 259 + 11 = 270, stored as 14. The fourth channel is a constant 200.
inline platform::Picture Gradient(int width, int height, int channels) {
    platform::Picture p;
    p.width = width;
    p.height = height;
    p.channels = channels;
    p.pixels.resize(std::size_t(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                p.pixels[(std::size_t(y) * width + x) * channels + c] =
                    static_cast<std::uint8_t>(c == 3 ? 200 : (x * 37 + y * 11 + c * 80) & 0xFF);
    return p;
}

// An axis-aligned box in engine coordinates, front faces wound clockwise.
inline platform::MeshData Box(std::array<float, 3> center, std::array<float, 3> size) {
    platform::MeshData mesh;
    mesh.name = "box";
    const float h[3] = {size[0] / 2, size[1] / 2, size[2] / 2};
    // Each face: outward normal axis and sign; corners ordered clockwise seen from outside.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {-1, 1}) {
            // The cyclic choice keeps u x v pointing along +axis: axis 1 gives u = 2 and v = 0.
            // The winding below depends on it.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // Faces share no vertices, because each needs its own normals and uvs: 24 vertices and
            // 36 indices in all.
            const auto base = static_cast<std::uint32_t>(mesh.positions.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (auto& c : corners) {
                std::array<float, 3> p{};
                p[axis] = center[axis] + sign * h[axis];
                p[u] = center[u] + c[0] * h[u];
                p[v] = center[v] + c[1] * h[v];
                mesh.positions.push_back(p);
                std::array<float, 3> n{0, 0, 0};
                n[axis] = float(sign);
                mesh.normals.push_back(n);
                mesh.uvs.push_back({(c[0] + 1) / 2, (c[1] + 1) / 2});
            }
            // Corners 0, 1, 2 give (b - a) x (c - a) along +axis, the outward side when sign > 0.
            if (sign > 0)
                mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            else
                mesh.indices.insert(mesh.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    return mesh;
}

// The outward normal a clockwise-front triangle implies: (b - a) x (c - a).
inline std::array<float, 3> FaceNormal(const platform::MeshData& m, std::size_t triangle) {
    const auto& a = m.positions[m.indices[triangle * 3]];
    const auto& b = m.positions[m.indices[triangle * 3 + 1]];
    const auto& c = m.positions[m.indices[triangle * 3 + 2]];
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // Not normalised: the length is twice the triangle's area. Edges (0, 2, 0) and (0, 2, 2) give
    // (4, 0, 0). Compare directions, or normalise first.
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        // The random suffix keeps test runs that overlap out of each other's directory.
        path_ = std::filesystem::temp_directory_path() / ("furnish-assets-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code remove_all reports a failed removal there instead of throwing, which
        // in a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Only builds the path; nothing is created, so it also serves for a file meant to be missing.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace assettest
