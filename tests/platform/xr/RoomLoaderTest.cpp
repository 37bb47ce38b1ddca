/*
 * Checks that the shipped rooms load, that bad descriptions are refused with a message saying
 * which member is wrong, and that rays cast into a room meet the nearest surface. LoadNamed or
 * Parse gives a room, and RoomGeometry turns it into a list of surfaces that raycasts refer to by
 * index. PictureSurface leads from a picture's place in the room to its place in that list, which
 * is how the tests tell a picture from the wall or table behind it. The tests share no state; the
 * one that needs files makes its own temporary directory and removes it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/assets/PictureCodec.h"
#include "platform/xr/RoomGeometry.h"
#include "platform/xr/RoomLoader.h"
#include "platform/xr/RoomMeshes.h"

using namespace platform;

namespace {

// What a shipped room must contain. Changing a room's floor or adding a picture means changing its
// row in the test below.
struct ShippedRoom {
    const char* name;
    float width;
    float floorHeight;
    std::size_t pictures;
};

TEST(XrRoomLoader, ShippedRoomsLoadWithTheirPicturesMade) {
    for (const ShippedRoom& expected :
         {ShippedRoom{"living-room", 5.0f, 0.0f, 5}, ShippedRoom{"studio", 6.0f, 0.0f, 4},
          ShippedRoom{"bedroom", 3.6f, 0.45f, 3}}) {
        SCOPED_TRACE(expected.name);
        RoomLoadResult result = RoomLoader::LoadNamed(expected.name);
        ASSERT_TRUE(result.ok()) << result.error;
        const RoomDescription& room = *result.room;
        EXPECT_FLOAT_EQ(room.floor.width, expected.width);
        EXPECT_FLOAT_EQ(room.floor.height, expected.floorHeight);
        // Fatal on a mismatch, as are the checks of the result and of each image, because the
        // lines after them dereference what was checked.
        ASSERT_EQ(room.pictures.size(), expected.pictures);
        for (const RoomPicture& p : room.pictures) {
            ASSERT_TRUE(p.image);
            EXPECT_FALSE(p.image->Empty());
        }
        // Every part of the room can be drawn: no empty mesh, pictures where they belong.
        auto items = RoomMeshes::Build(room);
        // Hung pictures have a frame; cards lying on furniture do not.
        std::size_t hung = 0;
        for (const RoomPicture& p : room.pictures)
            hung += p.on.empty() ? 1 : 0;
        // A hung picture counts twice, once for itself and once for its frame; a card lying on a
        // box counts once. Three items are there whatever the room holds.
        EXPECT_EQ(items.size(), 3 + room.boxes.size() + room.pictures.size() + hung);
        for (const auto& item : items)
            EXPECT_FALSE(item.mesh->indices.empty()) << item.name;
    }
}

TEST(XrRoomLoader, PrintedCardsLieOnFurnitureOrHangOnWalls) {
    RoomLoadResult result = RoomLoader::LoadNamed("living-room");
    ASSERT_TRUE(result.ok()) << result.error;
    RoomGeometry geometry(*result.room);
    // Goes from name to picture index to surface. An unknown name is recorded as a failure and the
    // first surface returned, so the test runs on with a valid reference. The reference points
    // into geometry, which must outlive it.
    auto surfaceOf = [&](std::string_view name) -> const RoomSurface& {
        for (std::size_t i = 0; i < result.room->pictures.size(); ++i)
            if (result.room->pictures[i].name == name)
                return geometry
                    .surfaces()[static_cast<std::size_t>(geometry.PictureSurface(static_cast<int>(i)))];
        ADD_FAILURE() << name;
        return geometry.surfaces().front();
    };
    // On the coffee table (top at 0.42 m, centre -0.9, 0), its upper edge towards the sofa (-X).
    const RoomSurface& table = surfaceOf("card-sofa-nordic-3");
    // The card lies 2 mm above the table top: 0.42 + 0.002 = 0.422. That gap is what lets the ray
    // below meet the card first.
    EXPECT_NEAR(table.center.y, 0.422f, 1e-4f);
    EXPECT_NEAR(table.center.x, -0.9f, 1e-4f);
    EXPECT_NEAR(table.center.z, -0.15f, 1e-4f);
    EXPECT_NEAR(table.normal.y, 1.0f, 1e-5f);
    // halfV runs from the centre to the upper edge, so its direction shows which way up the card
    // lies and its length is half the card's height, 0.1485 m.
    EXPECT_NEAR(table.halfV.normalized().x, -1.0f, 1e-4f);
    EXPECT_NEAR(table.halfV.magnitude(), 0.297f / 2, 1e-4f);
    // A ray from above meets the card, not the table.
    auto hit = geometry.Raycast({-0.9f, 1.5f, -0.15f}, Vector3::down(), 5.0f);
    ASSERT_TRUE(hit);
    // The 3 is the card's index among the room's pictures, so reordering them in the living room
    // breaks this check.
    EXPECT_EQ(hit->surface, geometry.PictureSurface(3));
    EXPECT_NEAR(surfaceOf("card-armchair-wing").normal.z, -1.0f, 1e-5f) << "on the north wall";
}

TEST(XrRoomLoader, RefusesBadValuesNamingTheMember) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Members left out take their defaults, so each text needs little more than the value to be
    // refused. The second string is only a part of the expected message: enough to show which
    // member was blamed, while the wording around it may change.
    const Case cases[] = {
        {"[1, 2]", "one JSON object"},
        {"{\"floor\": {\"width\": 5", "not valid JSON"},
        {"{\"floor\": {\"width\": -5}}", "floor.width"},
        {"{\"floor\": {\"width\": \"wide\"}}", "floor.width"},
        {"{\"floor\": {\"pattern\": \"marble\"}}",
         "floor.pattern must be one of solid, checker, planks, tiles"},
        {"{\"walls\": {\"color\": \"#12345\"}}", "walls.color"},
        {"{\"walls\": {\"color\": [1, 2, 3]}}", "walls.color"},
        {"{\"pictures\": [{\"width\": 0.5}]}", "pictures[0].name is missing"},
        {"{\"pictures\": [{\"name\": \"A\"}, {\"name\": \"A\"}]}", "used twice"},
        {"{\"pictures\": [{\"name\": \"A\", \"width\": 0.5, \"along\": 2.4}]}", "pictures[0].along"},
        {"{\"pictures\": [{\"name\": \"A\", \"wall\": \"up\"}]}", "pictures[0].wall"},
        {"{\"boxes\": [{\"size\": [1, 3, 1]}]}", "boxes[0].size"},
        {"{\"boxes\": [{\"centerX\": 9}]}", "boxes[0].centerX"},
        {"{\"boxes\": [{\"classification\": \"bed\"}]}",
         "boxes[0].classification must be one of none, table, seat"},
        {"{\"camera\": {\"pitch\": 120}}", "camera.pitch"},
        {"{\"pictures\": [{\"name\": \"A\", \"on\": \"Nothing\"}]}", "pictures[0].on names no box"},
        {"{\"boxes\": [{\"name\": \"T\", \"size\": [1, 1, 1]}], \"pictures\": [{\"name\": \"A\", \"on\": "
         "\"T\", \"across\": 0.8}]}",
         "pictures[0].across"},
        {"{\"pictures\": [{\"name\": \"A\", \"file\": \"a.png\", \"print\": \"b.png\"}]}",
         "both a file and a print"},
        {"{\"pictures\": [{\"name\": \"A\", \"print\": \"../secret.png\"}]}",
         "pictures[0].print.file must be a plain"},
    };
    for (const Case& c : cases) {
        // Names the failing text, as all cases run through the same checks.
        SCOPED_TRACE(c.json);
        RoomLoadResult result = RoomLoader::Parse(c.json, ".");
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
    }
    EXPECT_TRUE(RoomLoader::Parse("{}", ".").ok()) << "every member has a default";
}

TEST(XrRoomLoader, ReadsPictureFilesOnlyBesideTheRoomFile) {
    // The process id keeps test processes running at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("xr-room-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Picture red;
    red.width = 4;
    red.height = 2;
    // Four bytes to a pixel, 32 in all. The loop steps from pixel to pixel and sets the first and
    // fourth byte, red and alpha, giving opaque red.
    red.pixels.assign(4 * 2 * 4, 0);
    for (std::size_t i = 0; i < red.pixels.size(); i += 4)
        red.pixels[i] = red.pixels[i + 3] = 255;
    auto png = PictureCodec::EncodePng(red);
    ASSERT_TRUE(png);
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before Parse looks for it.
    std::ofstream(dir / "poster.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));

    auto withFile = [](const std::string& file) {
        return "{\"pictures\": [{\"name\": \"P\", \"file\": \"" + file + "\"}]}";
    };
    // The second argument is the directory that picture names are looked up in, standing for the
    // place of the room file.
    RoomLoadResult ok = RoomLoader::Parse(withFile("poster.png"), dir.string());
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_EQ(ok.room->pictures[0].image->width, 4);
    for (const char* outside : {"../poster.png", "/etc/hostname", "sub/poster.png", ".hidden"}) {
        RoomLoadResult refused = RoomLoader::Parse(withFile(outside), dir.string());
        EXPECT_FALSE(refused.ok()) << outside;
        // The message matters as much as the refusal: a path that merely failed to open would also
        // give an error, but here the name itself must be what is refused.
        EXPECT_NE(refused.error.find("plain file name"), std::string::npos) << refused.error;
    }
    // A plain name passes that rule and still fails when there is no such file.
    EXPECT_FALSE(RoomLoader::Parse(withFile("missing.png"), dir.string()).ok());
    // Room names are held to the same idea: a path in place of a name doesn't load.
    EXPECT_FALSE(RoomLoader::LoadNamed("../xr/rooms/studio").ok());
    EXPECT_FALSE(RoomLoader::LoadNamed("no-such-room").ok());
    std::filesystem::remove_all(dir);
}

TEST(XrRoomGeometry, RaysMeetTheNearestSurface) {
    auto room = RoomLoader::LoadNamed("living-room").room;
    RoomGeometry g(*room);
    // Straight down in the open: the floor, at its height.
    auto floor = g.Raycast({0.5f, 1.5f, -1.0f}, {0, -1, 0}, 10);
    ASSERT_TRUE(floor);
    // A hit carries the surface's index, not the surface, so its kind is looked up in the list.
    EXPECT_EQ(g.surfaces()[static_cast<std::size_t>(floor->surface)].kind, RoomSurfaceKind::Floor);
    EXPECT_NEAR(floor->point.y, 0.0f, 1e-5f);
    // Down onto the coffee table: its top, not the floor below.
    auto table = g.Raycast({-0.9f, 1.5f, 0.0f}, {0, -1, 0}, 10);
    ASSERT_TRUE(table);
    EXPECT_EQ(g.surfaces()[static_cast<std::size_t>(table->surface)].kind, RoomSurfaceKind::BoxTop);
    // The ray starts at 1.5 m and meets the top after 1.08 m; the floor would be 1.5 m away.
    EXPECT_NEAR(table->point.y, 0.42f, 1e-5f);
    // At the Sunset picture: the picture, in front of its wall.
    auto picture = g.Raycast({0.6f, 1.55f, 0.0f}, {0, 0, 1}, 10);
    ASSERT_TRUE(picture);
    // Index 0 makes this depend on the picture being the first in the room. The same ray would
    // reach the wall just behind it, so the nearer surface must win.
    EXPECT_EQ(picture->surface, g.PictureSurface(0));
    // Beyond range: nothing.
    EXPECT_FALSE(g.Raycast({0.5f, 1.5f, -1.0f}, {0, -1, 0}, 1.0f));
}

}  // namespace
