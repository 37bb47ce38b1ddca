#pragma once

#include <array>
#include <string>

#include "platform/base/MeshData.h"

namespace furnish::tools {

using Vec3 = std::array<float, 3>;

// Builds one material's triangles from simple solids, in engine coordinates (metres, Y up).
// Every triangle is wound so that it faces away from the solid, whatever order its corners are
// given in, which keeps the solids below free of winding bookkeeping.
class MeshBuilder {
public:
    MeshBuilder(std::string name, std::array<float, 4> color);

    // An axis-aligned box given by its centre and full size.
    void AddBox(const Vec3& center, const Vec3& size);
    // A box whose edges are rounded with `radius` (clamped to half the smallest side); `arc` is
    // the number of segments in each rounded quarter.
    void AddRoundedBox(const Vec3& center, const Vec3& size, float radius, int arc = 3);
    // A vertical frustum standing on `base` with elliptical ends (radii along X and Z), closed at
    // both ends. Equal radii make a cylinder.
    void AddFrustum(const Vec3& base, float height, float bottomRadiusX, float bottomRadiusZ,
                    float topRadiusX, float topRadiusZ, int segments = 24);
    // A round rod of `radius` from one point to another, in any direction, closed at both ends.
    void AddTube(const Vec3& from, const Vec3& to, float radius, int segments = 10);
    // An open lampshade-like frustum wall with an outer and an inner side and a rim.
    void AddShell(const Vec3& base, float height, float bottomRadius, float topRadius, float thickness,
                  int segments = 32);

    const platform::MeshData& Mesh() const { return mesh_; }
    platform::MeshData Take() { return std::move(mesh_); }
    std::size_t TriangleCount() const { return mesh_.indices.size() / 3; }

private:
    std::uint32_t Vertex(const Vec3& p, const Vec3& n);
    // Adds a triangle facing along `outward`.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward);
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const Vec3& outward);
    void Ring(const Vec3& base, float y, float rx, float rz, int segments, const Vec3& slope, bool inward,
              std::vector<std::uint32_t>& out);

    platform::MeshData mesh_;
};

}  // namespace furnish::tools
