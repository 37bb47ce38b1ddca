#pragma once

#include <array>
#include <string>

namespace furnish::tools {

// One model of the demo catalogue: what the generator needs to build it.
struct FurnitureSpec {
    std::string code;   // also the bundle's file name: <code>.bundle
    std::string name;   // shown to customers; not used for geometry
    std::string kind;   // sofa, armchair, dining-table, coffee-table, chair, bed, wardrobe, shelf, lamp, rug
    std::string style;  // free text; picks legs, wood and details
    std::string rgb;    // "#RRGGBB", the main colour
    std::array<float, 3> size{0, 0, 0};  // width X, height Y, depth Z, metres
};

}  // namespace furnish::tools
