/*
 * Generates a bookcase from its outer size and fixed board thicknesses, as box meshes plus one
 * mesh of merged dowels. Bookcase works out each part's centre in the assembled piece; Board makes
 * the box and has LayFlat work out its pose on the floor, while the dowels are joined by Append
 * and get their pose directly. Meshes stay centred on their own origin, so adding `at` to a vertex
 * gives its assembled place, which Bounds relies on.
 */
#include "app/FlatPackKit.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/engine/Quaternion.h"
#include "platform/render/Primitives.h"

namespace furnish {

namespace {

// "#RRGGBB" as the linear colour model files store; the fallback for anything else.
std::array<float, 4> Linear(const std::string& rgb, std::array<float, 4> fallback) {
    if (rgb.size() != 7 || rgb[0] != '#') return fallback;
    std::array<float, 4> out{0, 0, 0, 1};
    for (size_t i = 0; i < 3; ++i) {
        const std::string hex = rgb.substr(1 + 2 * i, 2);
        // Both digits are checked first because stoi would throw on "zz" and would accept "1g" as
        // 1.
        if (!std::isxdigit(static_cast<unsigned char>(hex[0])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[1])))
            return fallback;
        const float c = static_cast<float>(std::stoi(hex, nullptr, 16)) / 255.0f;
        // The sRGB decoding curve, with its straight part for dark values: "80" is 128 / 255 =
        // 0.502 and becomes about 0.216.
        out[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    return out;
}

// Adds `part` to `mesh`, moved by `offset`.
void Append(platform::MeshData& mesh, const platform::MeshData& part, std::array<float, 3> offset) {
    // Taken before the new vertices go in: the part's indices count from its own first vertex, so
    // after 50 existing vertices its index 3 must become 53.
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (const auto& p : part.positions)
        mesh.positions.push_back({p[0] + offset[0], p[1] + offset[1], p[2] + offset[2]});
    mesh.normals.insert(mesh.normals.end(), part.normals.begin(), part.normals.end());
    mesh.uvs.insert(mesh.uvs.end(), part.uvs.begin(), part.uvs.end());
    for (std::uint32_t i : part.indices)
        mesh.indices.push_back(base + i);
}

// Lays a part flat: the turn that takes its longest axis to Z and its thinnest to Y.
void LayFlat(KitPart& part) {
    const auto& s = part.size;
    const auto thin = static_cast<size_t>(std::min_element(s.begin(), s.end()) - s.begin());
    auto longest = static_cast<size_t>(std::max_element(s.begin(), s.end()) - s.begin());
    // On a cube both searches return axis 0, but the rotation needs two different axes, so the
    // next one is taken.
    if (longest == thin) longest = (thin + 1) % 3;
    const platform::Vector3 axes[3] = {platform::Vector3::right(), platform::Vector3::up(),
                                       platform::Vector3::forward()};
    // LookRotation takes Z to the longest axis and Y to the thinnest; the inverse brings those
    // axes back to Z and Y. A side panel of 0.018 x 1.782 x 0.3 ends with its X up and its Y along
    // Z, resting at 0.009.
    const platform::Quaternion q =
        platform::Quaternion::Inverse(platform::Quaternion::LookRotation(axes[longest], axes[thin]));
    const platform::Vector3 e = q.eulerAngles();
    part.lyingEuler = {e.x, e.y, e.z};
    part.restHeight = s[thin] / 2;
}

KitPart Board(const std::string& name, const std::array<float, 4>& color, std::array<float, 3> at,
              std::array<float, 3> size) {
    KitPart part;
    part.name = name;
    part.at = at;
    part.size = size;
    part.mesh = platform::primitives::Box(size[0], size[1], size[2]);
    part.mesh.name = name;
    part.mesh.baseColor = color;
    LayFlat(part);
    return part;
}

}  // namespace

FlatPackKit FlatPackKit::Bookcase(std::string name, std::array<float, 3> size, const std::string& rgb,
                                  int shelves) {
    const float w = size[0], h = size[1], d = size[2];
    const float t = 0.018f;     // board thickness
    const float back = 0.004f;  // hardboard back panel
    const float plinth = 0.05f;
    const std::array<float, 4> wood = Linear(rgb, {0.26f, 0.15f, 0.08f, 1});
    const std::array<float, 4> hardboard{0.55f, 0.45f, 0.33f, 1};
    const std::array<float, 4> beech{0.62f, 0.45f, 0.25f, 1};
    // Also keeps the divisor shelves + 1 at 1 or more; 12 becomes 8 and -1 becomes 0.
    shelves = std::clamp(shelves, 0, 8);

    FlatPackKit kit;
    kit.name = std::move(name);
    kit.size = size;
    // For a piece 0.8 wide and 1.8 high, innerW is 0.764 and sideH 1.782. Boards between the sides
    // use innerW, while the top spans the full width and brings the height back to 1.8.
    const float innerW = w - 2 * t;
    const float sideH = h - t;  // the top board lies on the side panels
    // Shifted forward by half the back panel's thickness to leave room for it: at depth 0.3 the
    // board runs from Z -0.146 to 0.15.
    kit.parts.push_back(Board("底板", wood, {0, plinth + t / 2, back / 2}, {innerW, t, d - back}));

    // Two dowels at each end of the bottom board, half in it and half in the side panel above.
    KitPart dowels;
    dowels.name = "木销";
    const float dowelR = 0.004f, dowelL = 0.03f, inset = 0.05f;
    dowels.at = {0, plinth + t, 0};
    // Measured over the outer edges of the pins, whose centres lie w - t and d - 2 * inset apart:
    // 0.79 by 0.208 for a piece 0.8 by 0.3.
    dowels.size = {w - t + 2 * dowelR, dowelL, d - 2 * inset + 2 * dowelR};
    dowels.mesh.name = dowels.name;
    dowels.mesh.baseColor = beech;
    const platform::MeshData pin = platform::primitives::Cylinder(dowelR, dowelL, 12);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            Append(dowels.mesh, pin, {sx * (w / 2 - t / 2), 0, sz * (d / 2 - inset)});
    // The dowels skip LayFlat, so lyingEuler stays zero and their height of 0.03 stays upright,
    // with the origin at 0.015.
    dowels.restHeight = dowelL / 2;
    kit.parts.push_back(std::move(dowels));

    kit.parts.push_back(Board("左侧板", wood, {w / 2 - t / 2, sideH / 2, 0}, {t, sideH, d}));
    kit.parts.push_back(Board("右侧板", wood, {-(w / 2 - t / 2), sideH / 2, 0}, {t, sideH, d}));
    // Shelves evenly between the bottom board and the top, set back from the front a little.
    const float lowest = plinth + t, highest = h - t;
    for (int i = 1; i <= shelves; ++i) {
        // With height 1.8 and 4 shelves, the span from 0.068 to 1.782 is cut into fifths of
        // 0.3428, so the shelf centres run from 0.4108 to 1.4392.
        const float y = lowest + (highest - lowest) * float(i) / float(shelves + 1);
        // At depth 0.3 a shelf runs from Z -0.146, where it meets the back panel, to 0.13, which
        // is 0.02 short of the front.
        kit.parts.push_back(
            Board("层板" + std::to_string(i), wood, {0, y, back / 2 - 0.01f}, {innerW, t, d - back - 0.02f}));
    }
    kit.parts.push_back(Board("顶板", wood, {0, h - t / 2, 0}, {w, t, d}));
    // Fills the opening between the side panels from the plinth height up to the underside of the
    // top board, flush with the rear edge.
    kit.parts.push_back(Board("背板", hardboard, {0, (plinth + sideH) / 2, -d / 2 + back / 2},
                              {innerW, sideH - plinth, back}));
    return kit;
}

void FlatPackKit::Bounds(std::array<float, 3>& lo, std::array<float, 3>& hi) const {
    // Inverted limits let the first vertex replace both; a kit without parts leaves lo above hi.
    lo = {1e30f, 1e30f, 1e30f};
    hi = {-1e30f, -1e30f, -1e30f};
    for (const KitPart& part : parts)
        for (const auto& p : part.mesh.positions)
            for (size_t k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k] + part.at[k]);
                hi[k] = std::max(hi[k], p[k] + part.at[k]);
            }
}

}  // namespace furnish
