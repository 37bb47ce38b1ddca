/*
 * Builds a furniture model from a spec out of simple solids. Build takes a Look from the style and
 * Cues from the name, sets up Parts with one mesh builder per colour and calls the function for
 * the kind. That function adds solids in metres, with X across, Y up from the floor and the front
 * at Z = +d/2. The builders that received triangles become the model's parts, and FitToSize then
 * stretches the whole to the exact size, so the shapes need only come close to it.
 */
#include "tools/FurnitureGenerator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "tools/MeshBuilder.h"

namespace furnish::tools {
namespace {

using Color = std::array<float, 4>;

// LookFor picks the value and Leg draws it. Table also reads it, to choose between a rounded and a
// square-edged top.
enum class Legs { Tapered, Metal, Block, Turned };

// What the style decides. The accent colour gives way to a shade of the main colour when the
// model's name states a colour.
struct Look {
    Color accent;  // wood or metal
    Legs legs;
    float rounding;  // edge radius of upholstery, metres
};

// Converts an sRGB channel of 0 to 255 to linear light, so that Mix and the luminance in Build
// work on linear values. For example 128 becomes about 0.216, not 0.5, and 255 becomes 1.
float Linear(int channel) {
    const float c = float(channel) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Takes only the seven-character form "#RRGGBB"; an empty string or any other length gives the
// fallback.
Color Hex(const std::string& text, Color fallback) {
    if (text.size() != 7 || text[0] != '#') return fallback;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        try {
            std::size_t used = 0;
            // stoi stops quietly at the first character it cannot use, reading "4Z" as 4 with one
            // character used, hence the check on the count. With no digit at all it throws, which
            // also gives the fallback.
            v[i] = std::stoi(text.substr(1 + 2 * i, 2), &used, 16);
            if (used != 2) return fallback;
        } catch (...) {
            return fallback;
        }
    }
    return {Linear(v[0]), Linear(v[1]), Linear(v[2]), 1};
}

// t = 0 gives a and t = 1 gives b. The result is opaque whatever the alpha of the two.
Color Mix(const Color& a, const Color& b, float t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, 1};
}

// Finds substrings, so "scandi" covers "Scandinavian". Only the text is lowered, which means the
// words passed in must be lower case already, as in "l型".
bool Mentions(const std::string& text, std::initializer_list<const char*> words) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* w : words)
        if (lower.find(w) != std::string::npos) return true;
    return false;
}

// The tests run from top to bottom and the first match wins: a style "modern classic" gets the
// modern look. Moving a line changes such mixed styles.
Look LookFor(const FurnitureSpec& spec) {
    const Look nordic{Hex("#C8A27A", {}), Legs::Tapered, 0.04f};
    const Look modern{Hex("#2B2B2B", {}), Legs::Metal, 0.02f};
    const Look chinese{Hex("#5A3A22", {}), Legs::Block, 0.01f};
    const Look classic{Hex("#6B4A2F", {}), Legs::Turned, 0.05f};
    const Look industrial{Hex("#3A3A3C", {}), Legs::Block, 0.015f};
    const Look japanese{Hex("#D9C2A0", {}), Legs::Block, 0.03f};
    const std::string& s = spec.style;
    if (Mentions(s, {"北欧", "nordic", "scandi"})) return nordic;
    if (Mentions(s, {"现代", "简约", "modern", "minimal"})) return modern;
    if (Mentions(s, {"中式", "chinese"})) return chinese;
    if (Mentions(s, {"美式", "欧式", "法式", "classic", "american", "european"})) return classic;
    if (Mentions(s, {"工业", "industrial", "loft"})) return industrial;
    if (Mentions(s, {"日式", "japan"})) return japanese;
    // With no known style the code decides, so models differ from each other while one code keeps
    // its look from run to run with the same standard library. Another library may hash
    // differently and so pick another look.
    const Look all[] = {nordic, modern, chinese, classic, industrial, japanese};
    return all[std::hash<std::string>{}(spec.code) % 6];
}

// What a model's name says about its shape; the customer reads the name beside the model, so
// a round table must be round and a corner sofa L-shaped.
struct Cues {
    bool round = false;        // 圆餐桌, 圆边几, 圆形地毯
    bool arc = false;          // 弧形落地灯
    bool corner = false;       // L型转角沙发, 贵妃位
    bool pattern = false;      // 几何图案地毯
    bool cloud = false;        // 云朵地毯
    bool colourNamed = false;  // 白色, 黑色, ...: the whole piece is that colour, frame too
};

// Only the name is searched, except for roundness, which the style may state too. Most cues matter
// to certain kinds only: Build reads `corner` for sofas, Lamp reads `arc`, and Table and Rug read
// `round`.
Cues CuesFor(const FurnitureSpec& spec) {
    const std::string& n = spec.name;
    Cues c;
    c.round = Mentions(n, {"圆", "round"}) || Mentions(spec.style, {"圆", "round"});
    c.arc = Mentions(n, {"弧", "arc"});
    c.corner = Mentions(n, {"l型", "转角", "贵妃", "corner", "chaise", "l-shape"});
    c.pattern = Mentions(n, {"图案", "几何", "花纹", "条纹", "pattern", "geometric"});
    c.cloud = Mentions(n, {"云朵", "cloud"});
    c.colourNamed = Mentions(n, {"白色", "黑色", "灰色", "蓝色", "红色", "绿色", "黄色", "粉色", "white",
                                 "black", "grey", "gray", "blue"});
    return c;
}

// The parts of one model, one builder per material.
struct Parts {
    // `main` has the catalogue colour, `soft` a lighter tone of it for cushions and trims,
    // `accent` the frame colour for legs and fittings, and `light` the pale pieces such as
    // mattresses and bulbs. Build fills this struct by position, so the order of the members
    // matters.
    MeshBuilder main;
    MeshBuilder soft;
    MeshBuilder accent;
    MeshBuilder light;
    Look look;
    Cues cues;
};

// Adds one leg centred on x and z. Despite its name, `top` is the height where the leg begins, the
// floor by default, and the leg grows upwards from there. A tapered leg 5 cm thick has a radius of
// 15 mm at the floor and 25 mm at the upper end.
void Leg(Parts& p, float x, float z, float height, float thickness, float top = 0) {
    switch (p.look.legs) {
        case Legs::Tapered:
            p.accent.AddFrustum({x, top, z}, height, thickness * 0.3f, thickness * 0.3f, thickness / 2,
                                thickness / 2, 12);
            break;
        case Legs::Metal:
            p.accent.AddFrustum({x, top, z}, height, thickness * 0.25f, thickness * 0.25f, thickness * 0.25f,
                                thickness * 0.25f, 10);
            break;
        case Legs::Block:
            p.accent.AddBox({x, top + height / 2, z}, {thickness, height, thickness});
            break;
        case Legs::Turned: {
            // Three sections take 15, 35 and 50 percent of the height. Each begins with the radius
            // the one below ended on, 0.8 r and then 0.55 r, so the outline has no steps.
            const float r = thickness / 2;
            p.accent.AddFrustum({x, top, z}, height * 0.15f, r * 0.6f, r * 0.6f, r * 0.8f, r * 0.8f, 14);
            p.accent.AddFrustum({x, top + height * 0.15f, z}, height * 0.35f, r * 0.8f, r * 0.8f, r * 0.55f,
                                r * 0.55f, 14);
            p.accent.AddFrustum({x, top + height * 0.5f, z}, height * 0.5f, r * 0.55f, r * 0.55f, r, r, 14);
            break;
        }
    }
}

// The inset runs from the outer edge to the leg's centre, not to its side: a width of 2 m and an
// inset of 0.07 put the legs at x = -0.93 and 0.93.
void FourLegs(Parts& p, float w, float d, float inset, float height, float thickness) {
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            Leg(p, sx * (w / 2 - inset), sz * (d / 2 - inset), height, thickness);
}

// The heights and thicknesses of an upholstered seat; the arms and the back take the given
// shares of the width and the depth.
struct SofaSizes {
    float rounding, legHeight, cushion, seatTop, seatBase, armWidth, armHeight, backDepth;
};

// Heights follow from h, while the clamps keep arms, back and legs believable at extreme sizes.
// For h = 0.8 the legs are 0.096 high, the cushion is 0.104 thick, the seat top is at 0.4 and the
// arms end at 0.576. Both callers unpack the result by position, so the values must keep the order
// of the struct.
SofaSizes SofaProportions(const Parts& p, float w, float h, float d, float armShare, float backShare) {
    const float cushion = 0.13f * h;
    const float seatTop = 0.5f * h;
    return {p.look.rounding,   std::clamp(0.12f * h, 0.05f, 0.15f),
            cushion,           seatTop,
            seatTop - cushion, std::clamp(armShare * w, 0.08f, 0.2f),
            0.72f * h,         std::clamp(backShare * d, 0.12f, 0.25f)};
}

// A corner sofa: a straight sofa along the back and a chaise reaching to the front on its
// right, one L seen from above.
void CornerSofa(Parts& p, float w, float h, float d) {
    const auto [r, legH, cushion, seatTop, seatBase, armW, armH, backD] =
        SofaProportions(p, w, h, d, 0.06f, 0.12f);
    // For a sofa 2.8 wide and 1.6 deep the straight part is 0.95 deep (0.96 capped) and ends at z
    // = 0.15, and the chaise is 0.896 wide with its left edge at x = 0.504.
    const float runD = std::min(0.95f, 0.6f * d);  // depth of the straight part
    const float chaiseW = std::clamp(0.32f * w, 0.7f, 1.0f);
    const float backZ = -d / 2, runFront = backZ + runD;
    const float chaiseX = w / 2 - chaiseW;  // the chaise's left edge
    // Legs under the four outer corners of the L and its inner corner.
    for (auto [x, z] : {std::pair{-w / 2 + 0.07f, backZ + 0.07f},
                        {w / 2 - 0.07f, backZ + 0.07f},
                        {-w / 2 + 0.07f, runFront - 0.07f},
                        {w / 2 - 0.07f, d / 2 - 0.07f},
                        {chaiseX + 0.07f, d / 2 - 0.07f}})
        Leg(p, x, z, legH, 0.05f);
    // Frames of the run and of the chaise.
    p.main.AddRoundedBox({0, (legH + seatBase) / 2, backZ + runD / 2},
                         {w - 0.02f, seatBase - legH, runD - 0.02f}, r * 0.5f);
    // Begins at the front of the straight part, so the two frames together form the L without
    // lying on top of each other.
    p.main.AddRoundedBox({chaiseX + chaiseW / 2, (legH + seatBase) / 2, (runFront + d / 2) / 2},
                         {chaiseW - 0.02f, seatBase - legH, d / 2 - runFront}, r * 0.5f);
    // Back along the whole width, an arm at the open left end, a low arm along the chaise's side.
    p.main.AddRoundedBox({0, (seatBase + h) / 2, backZ + backD / 2}, {w - 0.01f, h - seatBase, backD}, r);
    p.main.AddRoundedBox({-w / 2 + armW / 2, (legH + armH) / 2, backZ + runD / 2}, {armW, armH - legH, runD},
                         r);
    // This arm runs the full depth because the chaise does, while the left arm ends with the
    // straight part.
    p.main.AddRoundedBox({w / 2 - armW / 2, (legH + armH) / 2, 0}, {armW, armH - legH, d}, r);
    // Seat cushions along the run, one long cushion on the chaise.
    const float inner = chaiseX - (-w / 2 + armW);
    // One cushion for about every 0.62 m between the left arm and the chaise. In the example of a
    // 2.8 m sofa that is 1.736 / 0.62 = 2.8, rounded to 3 cushions of 0.579 m.
    const int seats = std::clamp(int(std::lround(inner / 0.62f)), 1, 3);
    const float seatW = inner / float(seats);
    const float seatD = runD - backD;
    // The back cushions cover 88 percent of the height above the seat, so a strip of the back
    // frame shows over them. With h = 0.8 they end at 0.752.
    const float top = seatTop + (h - seatTop) * 0.88f;
    const float backCushion = std::min(0.16f, seatD * 0.3f);
    for (int i = 0; i < seats; ++i) {
        const float x = -w / 2 + armW + seatW * (float(i) + 0.5f);
        p.soft.AddRoundedBox({x, (seatBase + seatTop) / 2, runFront - seatD / 2},
                             {seatW - 0.01f, cushion, seatD}, r);
        p.soft.AddRoundedBox({x, (seatTop + top) / 2, backZ + backD + backCushion / 2},
                             {seatW - 0.02f, top - seatTop, backCushion}, r * 1.2f);
    }
    // Leaves out the right arm, which stands inside the chaise's width.
    const float chaiseInner = chaiseW - armW;
    p.soft.AddRoundedBox({chaiseX + chaiseInner / 2, (seatBase + seatTop) / 2, (backZ + backD + d / 2) / 2},
                         {chaiseInner - 0.01f, cushion, d / 2 - (backZ + backD)}, r);
    p.soft.AddRoundedBox({chaiseX + chaiseInner / 2, (seatTop + top) / 2, backZ + backD + backCushion / 2},
                         {chaiseInner - 0.02f, top - seatTop, backCushion}, r * 1.2f);
}

// Serves armchairs as well, with maxSeats 1, which gives one cushion however wide the chair is.
void Sofa(Parts& p, float w, float h, float d, int maxSeats) {
    const auto [r, legH, cushion, seatTop, seatBase, armW, armH, backD] =
        SofaProportions(p, w, h, d, 0.12f, 0.2f);
    FourLegs(p, w, d, 0.07f, legH, 0.05f);
    p.main.AddRoundedBox({0, (legH + seatBase) / 2, 0}, {w - 0.02f, seatBase - legH, d - 0.02f}, r * 0.5f);
    for (float sx : {-1.0f, 1.0f})
        p.main.AddRoundedBox({sx * (w / 2 - armW / 2), (legH + armH) / 2, 0}, {armW, armH - legH, d}, r);
    p.main.AddRoundedBox({0, (seatBase + h) / 2, backD / 2 - d / 2}, {w - 0.01f, h - seatBase, backD}, r);
    const float inner = w - 2 * armW;
    // For a width of 2 m the arms are clamped to 0.2 each, which leaves 1.6; 1.6 / 0.62 rounds to
    // 3 cushions of 0.533 m.
    const int seats = std::clamp(int(std::lround(inner / 0.62f)), 1, maxSeats);
    const float seatW = inner / float(seats);
    const float seatD = d - backD;
    // At most 16 cm, and less on a shallow seat, where a full cushion would take up too much of
    // the sitting depth.
    const float backCushion = std::min(0.16f, seatD * 0.3f);
    for (int i = 0; i < seats; ++i) {
        const float x = -inner / 2 + seatW * (float(i) + 0.5f);
        p.soft.AddRoundedBox({x, (seatBase + seatTop) / 2, d / 2 - seatD / 2},
                             {seatW - 0.01f, cushion, seatD}, r);
        const float top = seatTop + (h - seatTop) * 0.88f;
        p.soft.AddRoundedBox({x, (seatTop + top) / 2, backD + backCushion / 2 - d / 2},
                             {seatW - 0.02f, top - seatTop, backCushion}, r * 1.2f);
    }
}

// A round table: a round top on a pedestal with a round foot.
void RoundTable(Parts& p, float w, float h, float d, bool low) {
    const float top = low ? 0.035f : 0.04f;
    // Separate radii for X and Z make the top an ellipse when width and depth differ, so the table
    // still fills its size.
    p.main.AddFrustum({0, h - top, 0}, top, w / 2, d / 2, w / 2, d / 2, 48);
    const float column = std::clamp(0.05f * std::min(w, d), 0.02f, 0.06f);
    const float foot = 0.3f * std::min(w, d);
    p.accent.AddFrustum({0, 0, 0}, 0.03f, foot, foot, foot * 0.9f, foot * 0.9f, 32);
    // Starts on the 3 cm foot and is just long enough to meet the underside of the top.
    p.accent.AddFrustum({0, 0.03f, 0}, h - top - 0.03f, column * 1.3f, column * 1.3f, column, column, 16);
    // A coffee table gets a smaller round shelf at 35 percent of its height.
    if (low) p.main.AddFrustum({0, h * 0.35f, 0}, 0.02f, w * 0.35f, d * 0.35f, w * 0.35f, d * 0.35f, 32);
}

void Table(Parts& p, float w, float h, float d, bool low) {
    if (p.cues.round) return RoundTable(p, w, h, d, low);
    const float top = low ? 0.035f : 0.04f;
    const float leg = low ? 0.045f : 0.055f;
    if (p.look.legs == Legs::Tapered || p.look.legs == Legs::Turned) {
        p.main.AddRoundedBox({0, h - top / 2, 0}, {w, top, d}, 0.012f, 2);
    } else {
        p.main.AddBox({0, h - top / 2, 0}, {w, top, d});
    }
    // Half a leg is added to the inset so that the outer side of the leg stands 6 cm in from the
    // edge of the top.
    FourLegs(p, w, d, 0.06f + leg / 2, h - top, leg);
    const float apron = low ? 0.05f : 0.08f;
    // Has to equal the inset passed to FourLegs, since the rails below run from leg centre to leg
    // centre. With a 0.055 leg it is 0.0875, so a table 1.6 m wide gets a rail of 1.425 m.
    const float inset = 0.06f + leg / 2;
    for (float s : {-1.0f, 1.0f}) {
        p.accent.AddBox({0, h - top - apron / 2, s * (d / 2 - inset)}, {w - 2 * inset, apron, 0.02f});
        p.accent.AddBox({s * (w / 2 - inset), h - top - apron / 2, 0}, {0.02f, apron, d - 2 * inset});
    }
    // A coffee table also gets a shelf between the legs, centred 12 cm above the floor.
    if (low) p.main.AddBox({0, 0.12f, 0}, {w - 2 * inset, 0.02f, d - 2 * inset});
}

void Chair(Parts& p, float w, float h, float d) {
    // Seats stay at 46 cm on a normal chair, where 0.55 * 0.85 = 0.4675 is capped, and sink with a
    // lower one: h = 0.7 gives 0.385.
    const float seatY = std::min(0.46f, 0.55f * h);
    const float seatT = 0.04f;
    const float leg = 0.04f;
    const float inset = leg / 2 + 0.01f;
    for (float sx : {-1.0f, 1.0f}) {
        // Only the front legs follow the style. The rear ones are square posts of the full height,
        // because they also carry the back.
        Leg(p, sx * (w / 2 - inset), d / 2 - inset, seatY - seatT, leg);
        // Rear legs run up into the back posts.
        p.accent.AddBox({sx * (w / 2 - inset), h / 2, inset - d / 2}, {leg, h, leg});
    }
    p.accent.AddBox({0, seatY - seatT / 2, 0}, {w, seatT, d});
    p.soft.AddRoundedBox({0, seatY + 0.02f, 0.01f}, {w - 0.04f, 0.04f, d - 0.06f}, 0.015f);
    // The back panel hangs from the top edge and takes 45 percent of the height above the seat,
    // but at least 12 cm. Its ends reach 1 cm into the posts, so no gap shows.
    const float backH = std::max(0.12f, (h - seatY) * 0.45f);
    p.main.AddRoundedBox({0, h - backH / 2, inset - d / 2}, {w - 2 * leg, backH, 0.03f}, 0.01f, 2);
}

void Bed(Parts& p, float w, float h, float d) {
    const float legH = 0.08f;
    // Both heights are tied to the headboard, so the mattress stays below it on a low bed. With h
    // = 1.0 the frame ends at 0.32 and the mattress at 0.54; with h = 0.6 they end at 0.21 and
    // 0.36.
    const float frameTop = std::min(0.32f, h * 0.35f);
    const float mattressTop = std::min(frameTop + 0.22f, h * 0.6f);
    const float head = 0.08f;
    FourLegs(p, w, d, 0.06f, legH, 0.06f);
    // The headboard takes the rear 8 cm of the depth. The frame is shorter by that much and
    // shifted forward by half of it, so the two meet without overlapping.
    p.main.AddRoundedBox({0, (legH + frameTop) / 2, head / 2}, {w, frameTop - legH, d - head}, 0.02f);
    p.main.AddRoundedBox({0, (legH + h) / 2, head / 2 - d / 2}, {w, h - legH, head}, p.look.rounding);
    // The mattress stays 3 cm inside the frame at the sides and 2 cm at the ends. The throw at the
    // end is built 1 cm wider on each side and 1 cm higher than the mattress, so it covers the
    // surface and does not coincide with it.
    const float mw = w - 0.06f, md = d - head - 0.04f;
    p.light.AddRoundedBox({0, (frameTop + mattressTop) / 2, head / 2}, {mw, mattressTop - frameTop, md},
                          0.05f);
    const int pillows = w >= 1.2f ? 2 : 1;
    for (int i = 0; i < pillows; ++i) {
        // Each pillow has an equal share of the mattress less 8 cm. A bed 1.5 m wide has a
        // mattress of 1.44 m and two pillows of 0.64 m.
        const float pw = mw / float(pillows) - 0.08f;
        const float x = -mw / 2 + (mw / float(pillows)) * (float(i) + 0.5f);
        p.light.AddRoundedBox({x, mattressTop + 0.06f, head + 0.25f - d / 2}, {pw, 0.12f, 0.38f}, 0.05f);
    }
    // A throw across the foot end, in the main colour's lighter tone.
    p.soft.AddRoundedBox({0, mattressTop - 0.05f, d / 2 - 0.02f - md * 0.18f},
                         {mw + 0.02f, 0.12f, md * 0.36f}, 0.04f);
}

void Wardrobe(Parts& p, float w, float h, float d) {
    const float plinth = 0.06f, door = 0.02f, handle = 0.025f;
    // The depth is shared out from the front: 2.5 cm for the handles, 2 cm for the doors and the
    // rest for the body, 0.555 of 0.6 m. Without this the handles would stand out beyond the
    // catalogue's depth.
    const float carcassD = d - door - handle;
    // Shorter by 2 cm and shifted back by 1, so it is level with the body at the rear and set back
    // 2 cm at the front.
    p.accent.AddBox({0, plinth / 2, carcassD / 2 - d / 2 - 0.01f}, {w - 0.04f, plinth, carcassD - 0.02f});
    p.main.AddBox({0, (plinth + h) / 2, carcassD / 2 - d / 2}, {w, h - plinth, carcassD});
    // Aims at doors about half a metre wide: 1.8 / 0.5 rounds to 4 doors of 0.45 m. Above four the
    // doors grow wider instead.
    const int doors = std::clamp(int(std::lround(w / 0.5f)), 1, 4);
    const float doorW = w / float(doors);
    const float z = d / 2 - handle - door / 2;
    const float handleY = std::min(h * 0.5f, 1.05f);
    for (int i = 0; i < doors; ++i) {
        const float x = -w / 2 + doorW * (float(i) + 0.5f);
        // The 4 mm taken off the width leave a visible gap between neighbouring doors.
        p.main.AddBox({x, (plinth + h) / 2, z}, {doorW - 0.004f, h - plinth - 0.01f, door});
        // Handles sit at the edge where two doors meet, or at the inner edge of a single door.
        const float side = (i % 2 == 0) ? 1.0f : -1.0f;
        p.accent.AddBox({x + side * (doorW / 2 - 0.05f), handleY, d / 2 - handle / 2},
                        {0.015f, 0.22f, handle});
    }
}

void Shelf(Parts& p, float w, float h, float d) {
    const float t = 0.025f;
    for (float s : {-1.0f, 1.0f})
        p.main.AddBox({s * (w / 2 - t / 2), h / 2, 0}, {t, h, d});
    // Counts the spaces, not the boards: a height of 1.8 gives 5 spaces and, since the loop
    // includes both ends, 6 boards. Two is the least, so there is at least one middle board.
    const int levels = std::max(2, int(std::lround(h / 0.36f)));
    for (int i = 0; i <= levels; ++i) {
        // The boards are spread evenly from 4 cm above the floor to the top edge. For the last one
        // the formula already gives h - t/2; the minimum below guards against rounding beyond it.
        const float y = 0.04f + (h - 0.04f - t) * float(i) / float(levels) + t / 2;
        p.main.AddBox({0, std::min(y, h - t / 2), 0}, {w - 2 * t, t, d - 0.01f});
    }
    p.accent.AddBox({0, h / 2, 0.004f - d / 2}, {w - 2 * t, h - 0.02f, 0.008f});
    // A few books on the middle shelves, for scale.
    for (int i = 1; i < levels; ++i) {
        // The same formula as for the board, but with its whole thickness added, so the books
        // stand on the upper face. The two must be changed together.
        const float y = 0.04f + (h - 0.04f - t) * float(i) / float(levels) + t;
        float x = -w / 2 + t + 0.03f;
        for (int b = 0; b < 6 && x < w / 2 - t - 0.06f; ++b) {
            // Widths of 25, 35 or 45 mm, and the heights below, come from the shelf and book
            // numbers and not from a random source, so a spec gives the same books each time.
            const float bw = 0.025f + 0.01f * float((b * 7 + i) % 3);
            const float bh =
                std::min(0.18f + 0.03f * float((b + i) % 3), (h - 0.04f) / float(levels) - t - 0.02f);
            // The height is capped by the space under the next board. A shelf unit 0.15 m high
            // leaves only 1 cm there, and so stays empty.
            if (bh <= 0.02f) break;
            p.soft.AddBox({x + bw / 2, y + bh / 2, 0}, {bw, bh, std::min(0.2f, d - 0.04f)});
            x += bw + 0.004f;
        }
    }
}

// An arc floor lamp: a heavy foot at one side, a rod rising and bending over to the other side,
// and a shade hanging from its end.
void ArcLamp(Parts& p, float w, float h, float d) {
    const float footR = std::min(0.16f, std::min(w, d) / 2);
    const float shadeR = std::min(0.2f, d / 2);
    const float shade = std::clamp(0.14f * h, 0.12f, 0.3f);
    // Places the foot against the left edge of the width and the shade against the right one, so
    // that together they span it.
    const float x0 = -w / 2 + footR, x1 = w / 2 - shadeR;
    p.accent.AddFrustum({x0, 0, 0}, 0.04f, footR, footR, footR * 0.9f, footR * 0.9f, 32);
    // A cubic curve from the foot up and over; its end sits just above the shade.
    const Vec3 c0{x0, 0.04f, 0}, c1{x0, h * 1.1f, 0}, c2{x1, h * 1.1f, 0}, c3{x1, h - 0.02f, 0};
    // Weights the four control points by the cubic Bezier terms, which add up to 1 for t from 0 to
    // 1. The curve starts at the foot and ends at c3. With h = 2 it crests at about 2.07 near t =
    // 0.75, a little over the height, which FitToSize takes back.
    auto at = [&](float t) {
        const float a = (1 - t) * (1 - t) * (1 - t), b = 3 * (1 - t) * (1 - t) * t, c = 3 * (1 - t) * t * t,
                    e = t * t * t;
        return Vec3{a * c0[0] + b * c1[0] + c * c2[0] + e * c3[0],
                    a * c0[1] + b * c1[1] + c * c2[1] + e * c3[1], 0};
    };
    const int steps = 20;
    // Twenty straight tubes stand in for the curve. Each starts at the point where the previous
    // one ended.
    for (int i = 0; i < steps; ++i)
        p.accent.AddTube(at(float(i) / steps), at(float(i + 1) / steps), 0.012f, 8);
    // The same height as the end of the curve, so the short hanging rod joins it.
    const float hangTop = h - 0.02f;
    p.accent.AddTube({x1, hangTop, 0}, {x1, hangTop - shade * 0.3f, 0}, 0.008f, 6);
    // The shade opens downwards: wide at its bottom rim, narrow where it hangs.
    p.main.AddShell({x1, hangTop - shade * 0.3f - shade, 0}, shade, shadeR, shadeR * 0.35f, 0.006f, 40);
    p.light.AddFrustum({x1, hangTop - shade * 0.3f - shade * 0.7f, 0}, 0.08f, 0.035f, 0.035f, 0.03f, 0.03f,
                       16);
}

void Lamp(Parts& p, float w, float h, float d) {
    if (p.cues.arc) return ArcLamp(p, w, h, d);
    const float radius = std::min(w, d) / 2;
    // Thirty percent of the height, kept within 12 to 45 cm. At h = 1.6 that would be 0.48 and is
    // cut to 0.45.
    const float shade = std::clamp(0.3f * h, 0.12f, 0.45f);
    p.accent.AddFrustum({0, 0, 0}, 0.03f, radius * 0.6f, radius * 0.6f, radius * 0.55f, radius * 0.55f, 32);
    // Ends where the bulb begins, 60 percent of the shade's height below the top, so the bulb sits
    // on the pole inside the shade.
    p.accent.AddFrustum({0, 0.03f, 0}, h - shade * 0.6f - 0.03f, 0.012f, 0.012f, 0.012f, 0.012f, 10);
    p.main.AddShell({0, h - shade, 0}, shade, radius, radius * 0.7f, 0.006f, 40);
    p.light.AddFrustum({0, h - shade * 0.6f, 0}, 0.09f, 0.035f, 0.035f, 0.03f, 0.03f, 16);
}

// A geometric rug: a border and a grid of diamonds in two tones on the main colour.
void PatternRug(Parts& p, float w, float h, float d) {
    // The base takes the lower 80 percent of the thickness, and border and diamonds lie on it as
    // the upper 20. Their top faces are therefore above the base and do not compete with it for
    // the same plane.
    p.main.AddBox({0, h * 0.4f, 0}, {w, h * 0.8f, d});
    const float border = std::min(w, d) * 0.07f;
    for (float s : {-1.0f, 1.0f}) {
        p.soft.AddBox({0, h * 0.9f, s * (d / 2 - border / 2)}, {w, h * 0.2f, border});
        // Shortened by a border at each end, so the side strips meet the front and rear strips at
        // the corners without overlapping.
        p.soft.AddBox({s * (w / 2 - border / 2), h * 0.9f, 0}, {border, h * 0.2f, d - 2 * border});
    }
    // Leaves a gap of 0.6 border widths between the border and the pattern. For a rug of 2 by 1.4
    // m the border is 0.098, the pattern is 1.686 by 1.086, and cells of about 0.35 m make 5
    // columns and 3 rows.
    const float innerW = w - 2 * border * 1.6f, innerD = d - 2 * border * 1.6f;
    const int cols = std::max(2, int(std::lround(innerW / 0.35f)));
    const int rows = std::max(2, int(std::lround(innerD / 0.35f)));
    const float cw = innerW / float(cols), cd = innerD / float(rows);
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j) {
            const float x = -innerW / 2 + cw * (float(i) + 0.5f), z = -innerD / 2 + cd * (float(j) + 0.5f);
            // Four segments starting on the X axis: a diamond.
            MeshBuilder& tone = (i + j) % 2 ? p.soft : p.light;
            // The points reach 45 percent of the cell from its centre, so neighbouring diamonds do
            // not touch. The tones alternate like a chessboard.
            tone.AddFrustum({x, h * 0.8f, z}, h * 0.2f, cw * 0.45f, cd * 0.45f, cw * 0.45f, cd * 0.45f, 4);
        }
}

// A cloud-shaped rug: overlapping round puffs.
void CloudRug(Parts& p, float w, float h, float d) {
    // Each row holds the centre in X and Z and the radius as shares of width and depth. Across the
    // width the puffs reach exactly from -0.5 to 0.5; along the depth they span only -0.46 to
    // 0.42, which FitToSize stretches and centres.
    const float puffs[][3] = {{-0.28f, 0.1f, 0.22f}, {0.0f, -0.12f, 0.28f}, {0.27f, 0.08f, 0.23f},
                              {-0.05f, 0.22f, 0.2f}, {0.15f, -0.3f, 0.16f}, {-0.2f, -0.25f, 0.17f}};
    for (const auto& puff : puffs)
        p.main.AddFrustum({puff[0] * w, 0, puff[1] * d}, h, puff[2] * w, puff[2] * d, puff[2] * w,
                          puff[2] * d, 32);
}

// The first cue that holds decides, in the order pattern, cloud, round; without one the rug is a
// rectangle with a border.
void Rug(Parts& p, float w, float h, float d) {
    if (p.cues.pattern) return PatternRug(p, w, h, d);
    if (p.cues.cloud) return CloudRug(p, w, h, d);
    if (p.cues.round) {
        p.main.AddFrustum({0, 0, 0}, h, w / 2, d / 2, w / 2, d / 2, 64);
        p.soft.AddFrustum({0, h * 0.5f, 0}, h * 0.5f, w * 0.32f, d * 0.32f, w * 0.32f, d * 0.32f, 48);
        return;
    }
    p.main.AddBox({0, h * 0.4f, 0}, {w, h * 0.8f, d});
    const float border = std::min(w, d) * 0.08f;
    for (float s : {-1.0f, 1.0f}) {
        p.soft.AddBox({0, h * 0.9f, s * (d / 2 - border / 2)}, {w, h * 0.2f, border});
        p.soft.AddBox({s * (w / 2 - border / 2), h * 0.9f, 0}, {border, h * 0.2f, d - 2 * border});
    }
}

// Scales and moves the model so that its bounds are exactly the catalogue's Size, standing on Y = 0
// and centred on X and Z; the solids above are close already, this removes the last millimetres.
void FitToSize(platform::ModelData& model, const std::array<float, 3>& size) {
    // Starts inside out, so the first vertex replaces both limits. The bounds cover the parts
    // together, because scaling each part by itself would pull them apart.
    std::array<float, 3> lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const auto& part : model.parts)
        for (const auto& p : part.mesh.positions)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
    std::array<float, 3> scale, offset;
    for (int k = 0; k < 3; ++k) {
        const float extent = hi[k] - lo[k];
        // A model that is flat along an axis keeps its scale there, which avoids a division by
        // zero.
        scale[k] = extent > 0 ? size[k] / extent : 1;
        // Y is shifted so that the lowest point lands on 0, X and Z so that the middle does. The
        // scale is included because the offset is added after scaling: a range of 0 to 1.98 made 2
        // wide gets -0.99 * 1.0101 = -1.
        offset[k] = k == 1 ? -lo[k] * scale[k] : -(lo[k] + hi[k]) / 2 * scale[k];
    }
    for (auto& part : model.parts) {
        for (auto& p : part.mesh.positions)
            for (int k = 0; k < 3; ++k)
                p[k] = p[k] * scale[k] + offset[k];
        for (auto& n : part.mesh.normals) {
            float len = 0;
            for (int k = 0; k < 3; ++k) {
                // Normals are divided by the scale where positions are multiplied, and then
                // brought back to length 1. Under an uneven stretch, multiplying would tilt them
                // off the surface.
                n[k] /= scale[k];
                len += n[k] * n[k];
            }
            len = std::sqrt(len);
            if (len > 0)
                for (auto& c : n)
                    c /= len;
        }
    }
}

}  // namespace

// DemoCatalogue::Parse checks against this list too. A new kind also needs a default colour in
// Build, where at() throws without one, and a branch in the chain there, or it would be built as a
// rug.
const std::vector<std::string>& FurnitureGenerator::Kinds() {
    static const std::vector<std::string> kinds = {"sofa",  "armchair", "dining-table", "coffee-table",
                                                   "chair", "bed",      "wardrobe",     "shelf",
                                                   "lamp",  "rug"};
    return kinds;
}

platform::Result<platform::ModelData> FurnitureGenerator::Build(const FurnitureSpec& spec) {
    const auto& kinds = Kinds();
    if (std::find(kinds.begin(), kinds.end(), spec.kind) == kinds.end()) {
        return platform::Failure{"unknown kind '" + spec.kind + "'"};
    }
    const float w = spec.size[0], h = spec.size[1], d = spec.size[2];
    // Written as a negated range so that NaN, for which both comparisons are false, is rejected as
    // well.
    for (float v : spec.size)
        if (!(v >= 0.005f && v <= 10.0f))
            return platform::Failure{"size must be between 0.005 and 10 metres"};

    static const std::map<std::string, std::string> defaults = {
        {"sofa", "#8A9BA8"},         {"armchair", "#B5651D"}, {"dining-table", "#C8A27A"},
        {"coffee-table", "#A47551"}, {"chair", "#D8CFC4"},    {"bed", "#7D8B99"},
        {"wardrobe", "#EDE6DB"},     {"shelf", "#B08968"},    {"lamp", "#F3E9D2"},
        {"rug", "#9C8F80"}};
    const Look look = LookFor(spec);
    const Cues cues = CuesFor(spec);
    // The inner call is the fallback: a missing or malformed colour is replaced by the default for
    // the kind.
    const Color main = Hex(spec.rgb, Hex(defaults.at(spec.kind), {}));
    // A colour in the name is the colour of the whole piece: the frame takes a shade of it.
    const Color frame = cues.colourNamed ? Mix(main, {0, 0, 0, 1}, 0.12f) : look.accent;
    // The second tone of a pattern contrasts with the main colour: lighter on dark, darker on light.
    const float luminance = 0.2126f * main[0] + 0.7152f * main[1] + 0.0722f * main[2];
    // The default rug colour #9C8F80 has a luminance of about 0.28, just under the limit, so its
    // second tone is mixed towards white. Without a pattern cue this is a fixed off-white,
    // whatever the main colour.
    const Color light = cues.pattern
                            ? Mix(main, luminance < 0.3f ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1}, 0.55f)
                            : Hex("#F4F1EA", {});
    // Listed in the order of the members of Parts. The soft tone is the main colour moved a
    // quarter of the way to white.
    Parts p{MeshBuilder(spec.code + "-main", main),
            MeshBuilder(spec.code + "-soft", Mix(main, {1, 1, 1, 1}, 0.25f)),
            MeshBuilder(spec.code + "-frame", frame),
            MeshBuilder(spec.code + "-light", light),
            look,
            cues};

    // The corner cue counts for sofas only; an armchair goes to Sofa whatever its name says. The
    // kind was checked above, so the final branch is reached for rugs alone.
    if (spec.kind == "sofa" && cues.corner)
        CornerSofa(p, w, h, d);
    else if (spec.kind == "sofa")
        Sofa(p, w, h, d, 4);
    else if (spec.kind == "armchair")
        Sofa(p, w, h, d, 1);
    else if (spec.kind == "dining-table")
        Table(p, w, h, d, false);
    else if (spec.kind == "coffee-table")
        Table(p, w, h, d, true);
    else if (spec.kind == "chair")
        Chair(p, w, h, d);
    else if (spec.kind == "bed")
        Bed(p, w, h, d);
    else if (spec.kind == "wardrobe")
        Wardrobe(p, w, h, d);
    else if (spec.kind == "shelf")
        Shelf(p, w, h, d);
    else if (spec.kind == "lamp")
        Lamp(p, w, h, d);
    else
        Rug(p, w, h, d);

    platform::ModelData model;
    model.name = spec.code;
    for (MeshBuilder* b : {&p.main, &p.soft, &p.accent, &p.light}) {
        // Many kinds leave a builder unused, such as `light` for a chair, and an empty one would
        // add a part without geometry.
        if (b->TriangleCount() == 0) continue;
        platform::ModelPart part;
        part.mesh = b->Take();
        model.parts.push_back(std::move(part));
    }
    // Comes last, since it needs the bounds of the finished parts, and returns the size the spec
    // asked for.
    FitToSize(model, spec.size);
    return model;
}

}  // namespace furnish::tools
