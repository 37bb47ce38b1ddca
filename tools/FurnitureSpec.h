#pragma once

#include <array>
#include <string>

namespace furnish::tools {

// One model of the demo catalogue: what the generator needs to build it.
struct FurnitureSpec {
    std::string code;  // also the bundle's file name: <code>.bundle
    std::string
        name;  // shown to customers; its words pick the shape (圆, 弧形, 转角, 图案, 云朵) and a named colour
    std::string kind;   // sofa, armchair, dining-table, coffee-table, chair, bed, wardrobe, shelf, lamp, rug
    std::string style;  // free text; picks legs, wood and details
    std::string rgb;    // "#RRGGBB", the main colour
    std::array<float, 3> size{0, 0, 0};  // width X, height Y, depth Z, metres
};

}  // namespace furnish::tools
