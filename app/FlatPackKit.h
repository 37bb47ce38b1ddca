#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/base/MeshData.h"

namespace furnish {

// One board, dowel set or fitting of a flat-pack piece.
struct KitPart {
    std::string name;           // what the assembly instructions call it
    platform::MeshData mesh;    // centred on the part's own origin, in its assembled orientation
    std::array<float, 3> at{};  // the origin's place in the assembled piece (floor at Y = 0)
    std::array<float, 3> size{};
    // The Euler angles (degrees) that lay the part flat on the floor, its thinnest side up and
    // its longest along Z, and the origin's height above the floor when it lies so.
    std::array<float, 3> lyingEuler{};
    float restHeight = 0.0f;
};

// A flat-pack piece as its parts, in assembly order, generated true to size: the assembled parts
// fill exactly the piece's width X, height Y and depth Z, standing on Y = 0, centred on X and Z,
// the front towards +Z (its left side, seen from the front, at +X).
struct FlatPackKit {
    std::string name;
    std::array<float, 3> size{};
    std::vector<KitPart> parts;

    // A bookcase: bottom board, the dowels, the side panels, `shelves` shelves (0 to 8), the top
    // board and the back panel, in the order they go together.
    static FlatPackKit Bookcase(std::string name, std::array<float, 3> size, const std::string& rgb,
                                int shelves);
    // The assembled bounds of all parts.
    void Bounds(std::array<float, 3>& lo, std::array<float, 3>& hi) const;
};

}  // namespace furnish
