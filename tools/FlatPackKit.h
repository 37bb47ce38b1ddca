#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/assets/MeshData.h"

namespace furnish::tools {

// One board, dowel set or fitting of a flat-pack piece.
struct KitPart {
    std::string name;           // what the customer's instructions call it
    platform::MeshData mesh;    // centred on the part's own origin, in its assembled orientation
    std::array<float, 3> at{};  // the origin's place in the assembled piece (floor at Y = 0)
    std::array<float, 3> size{};
    // The Euler angles (degrees) that lay the part flat on the floor: its thinnest side up and its
    // longest side along Z; `restHeight` is the origin's height above the floor when lying so.
    std::array<float, 3> lyingEuler{};
    float restHeight = 0.0f;
};

// A flat-pack piece as its parts, listed in assembly order. Built true to size: the assembled
// parts fill exactly the piece's width X, height Y and depth Z, standing on Y = 0, centred on X
// and Z, front towards +Z.
struct FlatPackKit {
    std::string name;
    std::array<float, 3> size{};
    std::vector<KitPart> parts;

    // A bookcase: bottom board, the dowels, two side panels, `shelves` shelves, top board and
    // back panel, in the order they go together.
    static FlatPackKit Bookcase(std::string name, std::array<float, 3> size, const std::string& rgb,
                                int shelves);
    // The assembled bounds of all parts (for checking the size).
    void Bounds(std::array<float, 3>& lo, std::array<float, 3>& hi) const;
};

}  // namespace furnish::tools
