/*
 * Reads a JSON room file into a RoomDescription, or into an error text that says what is wrong.
 * LoadNamed builds a path in the rooms folder for LoadFile, which passes the file's text and
 * folder to Parse, and Parse runs ParseRoom. There the values go through small readers that give a
 * default for an absent key and throw RoomError for a bad one, so the first mistake ends the load
 * and no half-filled room gets out. Picture pixels are decoded or drawn on the way.
 */
#include "platform/xr/RoomLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/assets/PictureCodec.h"
#include "platform/xr/RoomTextures.h"

#ifndef FURNISH_XR_ROOMS_DIR
#define FURNISH_XR_ROOMS_DIR "rooms"
#endif

namespace platform {

namespace {

using Json = nlohmann::ordered_json;

// Thrown inside this file only, turned into the result's error text.
struct RoomError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Null stands for an absent key, so that the readers below can tell it from a wrong value; a key
// that holds a JSON null is found and then fails their type checks. The pointer leads into the
// parsed document and holds only while that lives.
const Json* Member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Only a value from the file is checked against the range; the fallback comes back as it is.
// `where` and the key form the path in the error text, as in "floor.width must be between 0.5 and
// 100".
float Number(const Json& object, const char* key, float fallback, float low, float high,
             const std::string& where) {
    const Json* v = Member(object, key);
    if (!v) return fallback;
    if (!v->is_number()) throw RoomError(where + "." + key + " must be a number");
    double d = v->get<double>();
    // NaN would pass both comparisons, hence the separate test for finite numbers.
    if (!std::isfinite(d) || d < low || d > high) {
        std::ostringstream s;
        s << where << "." << key << " must be between " << low << " and " << high;
        throw RoomError(s.str());
    }
    return static_cast<float>(d);
}

std::string Text(const Json& object, const char* key, const std::string& fallback, const std::string& where) {
    const Json* v = Member(object, key);
    if (!v) return fallback;
    if (!v->is_string()) throw RoomError(where + "." + key + " must be a text");
    return v->get<std::string>();
}

// -1 marks a character that is no digit; Colour tests both digits for it before combining them.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] with components 0 to 1.
RoomRgba Colour(const Json& object, const char* key, RoomRgba fallback, const std::string& where) {
    const Json* v = Member(object, key);
    if (!v) return fallback;
    std::string name = where + "." + key;
    if (v->is_string()) {
        std::string s = v->get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            throw RoomError(name + " must be \"#RRGGBB\" or \"#RRGGBBAA\"");
        RoomRgba c{0, 0, 0, 1};
        // Each step takes the two digits at i + 1 and i + 2, past the '#'. For "#FF8000", i = 2
        // reads "80", 8 * 16 + 0 = 128, and stores 128 / 255, about 0.502, as green. With seven
        // characters the loop ends before i = 6 and alpha stays 1; with nine, i = 6 fills it.
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = HexDigit(s[i + 1]);
            int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
            if (hi < 0 || lo < 0) throw RoomError(name + " has a character that is not hexadecimal");
            c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return c;
    }
    if (v->is_array() && (v->size() == 3 || v->size() == 4)) {
        RoomRgba c{0, 0, 0, 1};
        for (std::size_t i = 0; i < v->size(); ++i) {
            const Json& e = (*v)[i];
            if (!e.is_number() || e.get<double>() < 0.0 || e.get<double>() > 1.0)
                throw RoomError(name + " components must be numbers from 0 to 1");
            c[i] = e.get<float>();
        }
        return c;
    }
    throw RoomError(name + " must be \"#RRGGBB\" or an array of 3 or 4 numbers");
}

// The limit is on the magnitude, so negative numbers pass; a caller that needs positive ones, as
// for a box size, tests that itself. The error text prints the limit as a whole number, which
// suits the 100, 360 and 1000 passed here.
Vector3 Triple(const Json& object, const char* key, Vector3 fallback, float limit, const std::string& where) {
    const Json* v = Member(object, key);
    if (!v) return fallback;
    if (!v->is_array() || v->size() != 3)
        throw RoomError(where + "." + key + " must be an array of 3 numbers");
    float out[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const Json& e = (*v)[i];
        if (!e.is_number() || !std::isfinite(e.get<double>()) || std::fabs(e.get<double>()) > limit)
            throw RoomError(where + "." + key + " must hold numbers within ±" +
                            std::to_string(static_cast<int>(limit)));
        out[i] = e.get<float>();
    }
    return {out[0], out[1], out[2]};
}

// An absent section reads as an empty object, so its keys all take their defaults. The empty
// object is static because the returned reference must outlive the call.
const Json& ObjectAt(const Json& object, const char* key, const std::string& where) {
    static const Json empty = Json::object();
    const Json* v = Member(object, key);
    if (!v) return empty;
    if (!v->is_object()) throw RoomError(where + "." + key + " must be an object");
    return *v;
}

// Maps a text to an enum value through a table whose length the compiler deduces. The match is
// exact, capitals included. An unknown text and a value that is no text end in the same error,
// which lists the names allowed.
template <class E, std::size_t N>
E Choice(const Json& object, const char* key, E fallback, const std::pair<const char*, E> (&choices)[N],
         const std::string& where) {
    const Json* v = Member(object, key);
    if (!v) return fallback;
    std::string list;
    if (v->is_string()) {
        for (const auto& [name, value] : choices) {
            if (v->get<std::string>() == name) return value;
        }
    }
    for (const auto& [name, value] : choices)
        list += std::string(list.empty() ? "" : ", ") + name;
    throw RoomError(where + "." + key + " must be one of " + list);
}

constexpr std::pair<const char*, FloorPattern> kFloorPatterns[] = {{"solid", FloorPattern::Solid},
                                                                   {"checker", FloorPattern::Checker},
                                                                   {"planks", FloorPattern::Planks},
                                                                   {"tiles", FloorPattern::Tiles}};
constexpr std::pair<const char*, PicturePattern> kPicturePatterns[] = {{"sunset", PicturePattern::Sunset},
                                                                       {"blocks", PicturePattern::Blocks},
                                                                       {"rings", PicturePattern::Rings},
                                                                       {"stripes", PicturePattern::Stripes}};
constexpr std::pair<const char*, PlaneClassification> kTopClassifications[] = {
    {"none", PlaneClassification::None},
    {"table", PlaneClassification::Table},
    {"seat", PlaneClassification::Seat}};
constexpr std::pair<const char*, RoomWall> kWalls[] = {{"north", RoomWall::North},
                                                       {"south", RoomWall::South},
                                                       {"east", RoomWall::East},
                                                       {"west", RoomWall::West}};

// A picture file must be a plain name beside the room file: no folders, so that a room file
// cannot make the loader read anything else on the machine.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.';
        if (!ok) return false;
    }
    // A leading dot is refused too: ".card.png" fails, "my.card.png" passes.
    return name.front() != '.';
}

// Serves both `file` and `print`, which differ in the folder passed. A name that is not plain, a
// file that does not open and bytes that do not decode each throw, so the returned pointer is
// never null.
std::shared_ptr<const Picture> ReadPictureFile(const std::string& baseDirectory, const std::string& file,
                                               const std::string& where) {
    if (!IsPlainFileName(file))
        throw RoomError(
            where + ".file must be a plain file name beside the room file (letters, digits, '-', '_', '.')");
    std::string path = (baseDirectory.empty() ? std::string(".") : baseDirectory) + "/" + file;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw RoomError(where + ".file: cannot open " + path);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto decoded = PictureCodec::Decode(bytes, 4, 2048ull * 2048ull);
    if (!decoded) throw RoomError(where + ".file: " + path + ": " + decoded.Error());
    return std::make_shared<const Picture>(std::move(decoded).Value());
}

// The order of the sections matters: floor and walls come first because their sizes set the ranges
// for boxes and pictures, and boxes come before pictures because a picture's `on` is looked up
// among them.
RoomDescription ParseRoom(const Json& root, const std::string& baseDirectory) {
    if (!root.is_object()) throw RoomError("a room file holds one JSON object");
    RoomDescription room;
    room.name = Text(root, "name", "room", "room");

    const Json& floor = ObjectAt(root, "floor", "room");
    room.floor.width = Number(floor, "width", room.floor.width, 0.5f, 100.0f, "floor");
    room.floor.depth = Number(floor, "depth", room.floor.depth, 0.5f, 100.0f, "floor");
    room.floor.height = Number(floor, "height", 0.0f, -100.0f, 100.0f, "floor");
    room.floor.centerX = Number(floor, "centerX", 0.0f, -1000.0f, 1000.0f, "floor");
    room.floor.centerZ = Number(floor, "centerZ", 0.0f, -1000.0f, 1000.0f, "floor");
    room.floor.pattern = Choice(floor, "pattern", FloorPattern::Solid, kFloorPatterns, "floor");
    room.floor.color = Colour(floor, "color", room.floor.color, "floor");
    room.floor.color2 = Colour(floor, "color2", room.floor.color2, "floor");
    room.floor.tileSize = Number(floor, "tileSize", room.floor.tileSize, 0.02f, 10.0f, "floor");

    const Json& walls = ObjectAt(root, "walls", "room");
    room.walls.height = Number(walls, "height", room.walls.height, 1.0f, 20.0f, "walls");
    room.walls.color = Colour(walls, "color", room.walls.color, "walls");
    room.walls.ceilingColor = Colour(walls, "ceilingColor", room.walls.ceilingColor, "walls");

    float halfW = room.floor.width / 2;
    float halfD = room.floor.depth / 2;
    if (const Json* boxes = Member(root, "boxes")) {
        if (!boxes->is_array()) throw RoomError("room.boxes must be an array");
        for (std::size_t i = 0; i < boxes->size(); ++i) {
            std::string where = "boxes[" + std::to_string(i) + "]";
            const Json& b = (*boxes)[i];
            if (!b.is_object()) throw RoomError(where + " must be an object");
            RoomBox box;
            box.name = Text(b, "name", "box" + std::to_string(i), where);
            // In the file a box's centre is relative to the floor's; adding the floor's centre
            // gives room coordinates. With a floor 5 wide centred on x = 2, the file may say -2.5
            // to 2.5, and 1 is stored as 3.
            box.centerX = Number(b, "centerX", 0.0f, -halfW, halfW, where) + room.floor.centerX;
            box.centerZ = Number(b, "centerZ", 0.0f, -halfD, halfD, where) + room.floor.centerZ;
            box.size = Triple(b, "size", box.size, 100.0f, where);
            if (box.size.x <= 0 || box.size.y <= 0 || box.size.z <= 0 || box.size.y > room.walls.height)
                throw RoomError(where + ".size must be positive and no taller than the walls");
            box.yaw = Number(b, "yaw", 0.0f, -360.0f, 360.0f, where);
            box.color = Colour(b, "color", box.color, where);
            // The field stays unset when the key is absent, which leaves the top to be judged by
            // its height; Choice without this test would store None instead.
            if (Member(b, "classification"))
                box.classification =
                    Choice(b, "classification", PlaneClassification::None, kTopClassifications, where);
            room.boxes.push_back(std::move(box));
        }
    }

    std::set<std::string> names;
    if (const Json* pictures = Member(root, "pictures")) {
        if (!pictures->is_array()) throw RoomError("room.pictures must be an array");
        for (std::size_t i = 0; i < pictures->size(); ++i) {
            std::string where = "pictures[" + std::to_string(i) + "]";
            const Json& p = (*pictures)[i];
            if (!p.is_object()) throw RoomError(where + " must be an object");
            RoomPicture picture;
            picture.name = Text(p, "name", "", where);
            if (picture.name.empty()) throw RoomError(where + ".name is missing");
            // `second` is false when the name was already in the set. Unique names matter to
            // ReferenceImageLibrary::Find, which returns the first match.
            if (!names.insert(picture.name).second)
                throw RoomError(where + ".name \"" + picture.name + "\" is used twice");
            picture.on = Text(p, "on", "", where);
            if (!picture.on.empty()) {
                // The first box of that name is taken, and RoomGeometry picks the same one when it
                // places the picture.
                auto box = std::find_if(room.boxes.begin(), room.boxes.end(),
                                        [&](const RoomBox& b) { return b.name == picture.on; });
                if (box == room.boxes.end())
                    throw RoomError(where + ".on names no box of the room: \"" + picture.on + "\"");
                // The longer horizontal side limits both edges, since yaw can turn either edge
                // along it: on a top of 1.2 by 0.6 each may reach 1.2.
                float reach = std::max(box->size.x, box->size.z);
                picture.width = Number(p, "width", picture.width, 0.05f, reach, where);
                picture.height = Number(p, "height", picture.height, 0.05f, reach, where);
                picture.along = Number(p, "along", 0.0f, -box->size.x / 2, box->size.x / 2, where);
                picture.across = Number(p, "across", 0.0f, -box->size.z / 2, box->size.z / 2, where);
                picture.yaw = Number(p, "yaw", 0.0f, -360.0f, 360.0f, where);
            } else {
                picture.wall = Choice(p, "wall", RoomWall::North, kWalls, where);
                float wallLength = (picture.wall == RoomWall::North || picture.wall == RoomWall::South)
                                       ? room.floor.width
                                       : room.floor.depth;
                picture.width = Number(p, "width", picture.width, 0.05f, wallLength, where);
                picture.height = Number(p, "height", picture.height, 0.05f, room.walls.height, where);
                // The width must be read before this, as it narrows the offset: on a wall 5 m long
                // a picture 1 m wide may move (5 - 1) / 2 = 2 m either way, which keeps its edges
                // on the wall.
                float alongLimit = (wallLength - picture.width) / 2;
                picture.along = Number(p, "along", 0.0f, -alongLimit, alongLimit, where);
                float half = picture.height / 2;
                // Low walls lower the default: with walls of 1.6 and a picture 0.4 high, half is
                // 0.2 and the smaller of 1.5 and 1.4 is taken, so the picture's top edge just
                // meets the ceiling.
                picture.centerHeight = Number(p, "centerHeight", std::min(1.5f, room.walls.height - half),
                                              half, room.walls.height - half, where);
            }
            picture.pattern = Choice(p, "pattern", PicturePattern::Sunset, kPicturePatterns, where);
            // The cast drops a fraction, so 7.9 becomes 7; whole numbers up to the limit fit a
            // float exactly.
            picture.seed = static_cast<std::uint32_t>(Number(p, "seed", 1.0f, 0.0f, 1.0e6f, where));
            picture.file = Text(p, "file", "", where);
            picture.print = Text(p, "print", "", where);
            if (!picture.file.empty() && !picture.print.empty())
                throw RoomError(where + " has both a file and a print: give one");
            picture.frameColor = Colour(p, "frameColor", picture.frameColor, where);
            // The pattern is drawn only when neither a file nor a print is given. This comes after
            // the picture's other keys are checked, so a mistake in them is reported without
            // reading a file.
            picture.image =
                !picture.file.empty() ? ReadPictureFile(baseDirectory, picture.file, where)
                : !picture.print.empty()
                    ? ReadPictureFile(RoomLoader::PrintsDirectory(), picture.print, where + ".print")
                    : std::make_shared<const Picture>(RoomTextures::Printed(picture.pattern, picture.seed,
                                                                            picture.width, picture.height));
            room.pictures.push_back(std::move(picture));
        }
    }

    const Json& light = ObjectAt(root, "lighting", "room");
    room.lighting.eulerDegrees = Triple(light, "euler", room.lighting.eulerDegrees, 360.0f, "lighting");
    room.lighting.color = Colour(light, "color", room.lighting.color, "lighting");
    room.lighting.intensity = Number(light, "intensity", room.lighting.intensity, 0.0f, 8.0f, "lighting");
    room.lighting.ambientColor = Colour(light, "ambientColor", room.lighting.ambientColor, "lighting");
    room.lighting.ambientIntensity =
        Number(light, "ambient", room.lighting.ambientIntensity, 0.0f, 4.0f, "lighting");

    const Json& camera = ObjectAt(root, "camera", "room");
    // Unlike a box's centre, this position is not shifted by the floor's centre: the file gives it
    // in room coordinates.
    room.camera.position = Triple(camera, "position", room.camera.position, 1000.0f, "camera");
    room.camera.yaw = Number(camera, "yaw", room.camera.yaw, -360.0f, 360.0f, "camera");
    room.camera.pitch = Number(camera, "pitch", room.camera.pitch, -89.0f, 89.0f, "camera");
    return room;
}

}  // namespace

// A variable that is set but empty counts as unset. It is read on each call, so a change takes
// effect at the next load by name.
std::string RoomLoader::RoomsDirectory() {
    if (const char* dir = std::getenv("FURNISH_XR_ROOMS"); dir && *dir) return dir;
    return FURNISH_XR_ROOMS_DIR;
}

std::string RoomLoader::PrintsDirectory() {
    if (const char* dir = std::getenv("FURNISH_XR_PRINTS"); dir && *dir) return dir;
    return FURNISH_XR_PRINTS_DIR;
}

// Neither a dot nor a slash passes, so the name cannot lead out of the rooms folder. The ending is
// added here: "studio" is accepted, "studio.json" is refused.
RoomLoadResult RoomLoader::LoadNamed(std::string_view name) {
    bool plain = !name.empty() && name.size() <= 64;
    for (char c : name) {
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_');
    }
    if (!plain)
        return {nullptr, "room names are letters, digits, '-' and '_': \"" + std::string(name) + "\""};
    return LoadFile(RoomsDirectory() + "/" + std::string(name) + ".json");
}

RoomLoadResult RoomLoader::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {nullptr, "cannot open room file " + path};
    std::stringstream text;
    text << in.rdbuf();
    // Picture files are looked for beside the room file: "rooms/studio.json" gives "rooms", and a
    // bare "studio.json" gives the current folder.
    std::string base = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
    RoomLoadResult result = Parse(text.str(), base);
    if (!result.ok()) result.error = path + ": " + result.error;
    return result;
}

// Exceptions from reading the room end here and become a null room with an error text. The general
// handler must stay last: RoomError and Json::exception both derive from std::exception, so placed
// first it would take them and the "not valid JSON" prefix would be lost.
RoomLoadResult RoomLoader::Parse(std::string_view json, const std::string& baseDirectory) {
    try {
        Json root = Json::parse(json.begin(), json.end());
        return {std::make_shared<const RoomDescription>(ParseRoom(root, baseDirectory)), ""};
    } catch (const RoomError& e) {
        return {nullptr, e.what()};
    } catch (const Json::exception& e) {
        return {nullptr, std::string("not valid JSON: ") + e.what()};
    } catch (const std::exception& e) {
        return {nullptr, e.what()};
    }
}

}  // namespace platform
