// The share page's 3D view: the plain models it loads, what it refuses to serve, the page without
// three.js, and the view itself in headless Chromium (tests/server/share3d/drive.js).
#include "tests/server/ServiceTest.h"

#include "platform/assets/GltfModelReader.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

namespace furnish::server::test {
namespace {

struct Placed {
    const char* model;
    double x, y, z, yaw;
};

// A living room as the app saves it: the floor 1.35 m below where the camera started, two
// armchairs of one model turned towards the table.
constexpr Placed kRoom[] = {
    {"sofa-nordic-3", 0.0, -1.35, 3.0, 180},    {"table-coffee-walnut", 0.0, -1.35, 2.0, 0},
    {"armchair-club", 1.4, -1.35, 2.0, -90},    {"armchair-club", -1.4, -1.35, 2.0, 90},
    {"lamp-floor-tripod", -1.5, -1.35, 3.2, 0},
};

// Width, height and depth in metres, along x, y and z. Every model in kRoom needs an entry,
// because the browser test looks sizes up with at(), and every entry must be in the room, because
// the first test expects the share to serve it.
const std::map<std::string, std::vector<double>> kSizes = {
    {"sofa-nordic-3", {2.1, 0.85, 0.9}},
    {"table-coffee-walnut", {1.2, 0.42, 0.6}},
    {"armchair-club", {0.9, 0.8, 0.9}},
    {"lamp-floor-tripod", {0.5, 1.6, 0.5}},
};

// %g drops trailing zeros and keeps six significant digits, so -1.35 becomes "-1.35" and 180
// becomes "180".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Runs the service on the demo assets and lets tests share a sample room. Request logging is on so
// that Logged can tell which model files were fetched and with what status.
class SharePage3dTest : public ServiceTest {
protected:
    void Configure(Options& options) override {
        options.demoAssetsDir = FURNISH_DEMO_ASSETS_DIR;
        options.logRequests = true;
        // Left empty, the member keeps the service's default three.js folder. Configure runs
        // inside SetUp, so a derived fixture has to set it before calling the base SetUp.
        if (!threeJsDir_.empty()) options.threeJsDir = threeJsDir_;
    }

    // Shares the room (plus `extra` listModel elements) and returns the page's address.
    std::string ShareRoom(const Json& extra = Json::array()) {
        std::string phone = NewPhone();
        std::string token = Register(phone);
        // Groups the pieces by model, since listModel holds one element per model with all its
        // copies in Config. The map sorts by name, so `order` remembers the first appearance. The
        // five pieces of kRoom give four elements, with both armchairs in the third.
        std::map<std::string, Json> copies;
        std::vector<std::string> order;
        for (const Placed& p : kRoom) {
            // Must come before the next line, whose operator[] creates the entry. That entry
            // starts as null and turns into an array with the first push_back.
            if (!copies.count(p.model)) order.push_back(p.model);
            copies[p.model].push_back({{"Pos_x", Number(p.x)},
                                       {"Pos_y", Number(p.y)},
                                       {"Pos_z", Number(p.z)},
                                       {"Rotate_x", "0"},
                                       {"Rotate_y", Number(p.yaw)},
                                       {"Rotate_z", "0"}});
        }
        Json list = Json::array();
        // Config is a string that contains JSON, not a nested array, hence the dump().
        for (const std::string& model : order)
            list.push_back({{"ModelId", model}, {"Config", copies[model].dump()}});
        for (const Json& element : extra)
            list.push_back(element);
        Json plan{{"ProgramName", "我的客厅"},
                  {"UserName", phone},
                  {"PhoneNo", phone},
                  {"Id", "0"},
                  {"listModel", list}};
        // The plan and its picture must exist first, because the share request refers to both by
        // the Id and name the service returned.
        std::string id = SubmitPlan(token, plan);
        std::string picture = UploadPicture(token, SolidPng(320, 200));
        Json card = Post(Ar("api/BaseData/GenerateShareInfo?Token=" + token),
                         Json{{"ProgramId", id}, {"ProgramPicture", picture}}.dump());
        ExpectSuccess(card);
        return card["Data"]["Url"];
    }

    // True if any single log line contains the text. The lock is needed because the service's log
    // callback can append while the test searches.
    bool Logged(const std::string& line) {
        std::lock_guard lock(logMutex_);
        for (const std::string& entry : log_)
            if (entry.find(line) != std::string::npos) return true;
        return false;
    }

    // Empty means the default folder; see Configure.
    std::string threeJsDir_;
};

TEST_F(SharePage3dTest, ServesThePlansModelsAsPlainGlbTrueToScaleAndNothingElse) {
    std::string url = ShareRoom();
    HttpReply page = client_->Get(url);
    ASSERT_EQ(page.status, 200);
    // The view is sent hidden, so it stays out of sight unless something on the page reveals it.
    EXPECT_NE(page.body.find("id=\"view3d\" hidden"), std::string::npos);
    EXPECT_NE(page.body.find("src=\"/ar/ShareView/three.min.js\""), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("src=\"/ar/ShareView/share3d.js\""), std::string::npos);
    for (const char* script : {"three.min.js", "GLTFLoader.js", "OrbitControls.js", "share3d.js"}) {
        HttpReply reply = client_->Get(Ar(std::string("ShareView/") + script));
        EXPECT_EQ(reply.status, 200) << script;
        EXPECT_NE(reply.contentType.find("javascript"), std::string::npos) << script;
    }

    // Each of the plan's models, decoded from its Draco-compressed bundle into a plain GLB that
    // reads back at the catalogue's size.
    for (const auto& [model, size] : kSizes) {
        HttpReply glb = client_->Get(url + "/" + model + ".glb");
        ASSERT_EQ(glb.status, 200) << model;
        EXPECT_EQ(glb.contentType, "model/gltf-binary");
        ASSERT_GT(glb.body.size(), 20u);
        EXPECT_EQ(glb.body.substr(0, 4), "glTF");
        // Without these extension names a viewer needs no Draco or meshopt decoder to load the
        // file.
        EXPECT_EQ(glb.body.find("KHR_draco_mesh_compression"), std::string::npos) << model;
        EXPECT_EQ(glb.body.find("EXT_meshopt_compression"), std::string::npos) << model;
        // Reads the file back with the app's own glTF reader, which shows that it is valid and
        // that decoding kept the scale: each side may differ by at most 1 cm.
        auto read = platform::GltfModelReader::ReadBinary(
            std::span(reinterpret_cast<const std::uint8_t*>(glb.body.data()), glb.body.size()), model);
        ASSERT_TRUE(read) << model << ": " << read.Error();
        std::array<float, 3> extent = read->bounds.Size();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(extent[axis], size[axis], 0.01) << model << " " << axis;
    }

    // Only models the shared plan places, under a well-formed share code: everything else is the
    // same 404, and no path from the address reaches the disk.
    std::string code = url.substr(url.rfind('/') + 1);
    const std::string bad[] = {
        url + "/bed-double-oak.glb",          // in the catalogue, not in the plan
        url + "/sofa-nordic-3.bundle",        // not a model file name
        url + "/sofa-nordic-3",               // no suffix
        url + "/",                            // no file
        url + "/../sofa-nordic-3.glb",        // resolved by the client, so a code without model
        url + "/%2e%2e%2fsofa-nordic-3.glb",  // an escaped climb
        url + "/..%2f..%2fdemo.glb",          //
        url + "/sofa-nordic-3.glb/x.glb",     // nested
        Ar("Share/0123456789abcdef01234567/sofa-nordic-3.glb"),  // no such share
        Ar("Share/" + code + "zz/sofa-nordic-3.glb"),            // not a share code
        Ar("Share/" + std::string(65, 'a') + "/sofa-nordic-3.glb"),
        Ar("Share/..%2f" + code + "/sofa-nordic-3.glb"),
        Ar("ShareView/../ShareView/three.js"),
        Ar("ShareView/examples/js/loaders/GLTFLoader.js"),
    };
    // The body is checked besides the status, so an error reply that still carried model data
    // would be noticed.
    for (const std::string& address : bad) {
        HttpReply reply = client_->Get(address);
        EXPECT_EQ(reply.status, 404) << address;
        EXPECT_NE(reply.body.substr(0, 4), "glTF") << address;
    }
}

TEST_F(SharePage3dTest, ThePageCarriesOnePiecePerPlacedCopyInThePlansOwnNumbers) {
    // Numbers as JSON numbers (another writer's plan) read the same as the app's float texts.
    std::string url = ShareRoom(Json::array(
        {{{"ModelId", "table-side-round"},
          {"Config",
           R"([{"Pos_x":0.5,"Pos_y":-1.35,"Pos_z":1,"Rotate_x":0,"Rotate_y":45.5,"Rotate_z":0}])"}}}));
    HttpReply page = client_->Get(url);
    ASSERT_EQ(page.status, 200);
    // The page embeds the scene as JSON in a script element. The text between this opening tag and
    // the next closing tag is cut out and parsed.
    const std::string open = "<script type=\"application/json\" id=\"plan-scene\">";
    std::size_t start = page.body.find(open);
    ASSERT_NE(start, std::string::npos) << page.body;
    start += open.size();
    Json scene =
        Json::parse(page.body.substr(start, page.body.find("</script>", start) - start), nullptr, false);
    ASSERT_TRUE(scene.is_object()) << page.body;
    // Five pieces from the room and the extra side table, which comes last at index 5.
    ASSERT_EQ(scene["Pieces"].size(), std::size(kRoom) + 1);
    // Index 2 is the first armchair. ShareRoom sent its numbers as texts, so this also checks that
    // "1.4" arrives as the number 1.4. Json is ordered_json, whose comparison respects key order,
    // so the page must write Model, Position and Rotation in this sequence.
    EXPECT_EQ(scene["Pieces"][2], (Json{{"Model", "armchair-club"},
                                        {"Position", Json::array({1.4, -1.35, 2.0})},
                                        {"Rotation", Json::array({0.0, -90.0, 0.0})}}));
    EXPECT_EQ(scene["Pieces"][3]["Position"], Json::array({-1.4, -1.35, 2.0}));
    EXPECT_EQ(scene["Pieces"][5]["Rotation"], Json::array({0.0, 45.5, 0.0}));
    // Name and size are not part of the submitted plan; the page has to add them from the
    // catalogue.
    EXPECT_EQ(scene["Models"]["armchair-club"],
              (Json{{"Name", "复古单人沙发"}, {"Size", Json::array({0.9, 0.8, 0.9})}}));
    // ModelBase followed by a model name and ".glb" gives the address under which the model is
    // served.
    EXPECT_EQ(scene["ModelBase"], "/ar/Share/" + url.substr(url.rfind('/') + 1) + "/");
}

// Points the service at a folder that does not exist. The path is set before the base SetUp
// because that call runs Configure and starts the service.
class SharePageWithoutThreeJsTest : public SharePage3dTest {
protected:
    void SetUp() override {
        threeJsDir_ = "/nonexistent/three";
        SharePage3dTest::SetUp();
    }
};

TEST_F(SharePageWithoutThreeJsTest, ThePageIsThePictureAndTheListAndSaysWhyInTheLog) {
    std::string url = ShareRoom();
    HttpReply page = client_->Get(url);
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("id=\"plan-picture\""), std::string::npos);
    EXPECT_NE(page.body.find("<span class=\"name\">北欧三人沙发</span>"), std::string::npos);
    EXPECT_EQ(page.body.find("id=\"view3d\""), std::string::npos);
    // No script element may remain at all, which rules out the embedded scene data as well as the
    // viewer.
    EXPECT_EQ(page.body.find("<script"), std::string::npos);
    EXPECT_EQ(client_->Get(Ar("ShareView/three.min.js")).status, 404);
    EXPECT_EQ(client_->Get(Ar("ShareView/share3d.js")).status, 404);
    EXPECT_TRUE(Logged("shared plans show no 3D view"));
}

// What the browser driver printed, or why it could not run.
struct Driven {
    // Stays -1 unless the command ran and exited normally, so a failed popen or a death by signal
    // cannot look like success.
    int exitCode = -1;
    std::string output;
};

// Runs the browser driver through the shell and collects its standard output. The upper-case names
// are string literals joined at compile time. The address and key stand in single quotes and must
// not contain one; mode is left unquoted so that an empty one adds no argument. The timeout ends a
// driver that hangs for 240 seconds.
Driven Drive(const std::string& url, const std::string& serverKey, const std::string& mode = "") {
    std::string command = "NODE_PATH=" FURNISH_NODE_TOOLS
                          "/node_modules timeout 240 node " FURNISH_SHARE3D_DRIVER " '" +
                          url + "' '" + serverKey + "' " FURNISH_SHARE3D_OUTPUT " " + mode;
    Driven driven;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads until the pipe closes, so the driver is never blocked on a full pipe while pclose
        // waits for it.
        while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
            driven.output.append(buffer, read);
        int status = pclose(pipe);
        // pclose returns a wait status, not the exit code, so it has to be unpacked first.
        driven.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return driven;
}

// Straight-line distance between two arrays of three numbers. From [1.4, -1.35, 2] to [-1.4,
// -1.35, 2], the two armchairs, it is 2.8.
double Distance(const Json& a, const Json& b) {
    double sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += std::pow(a[i].get<double>() - b[i].get<double>(), 2);
    return std::sqrt(sum);
}

TEST_F(SharePage3dTest, ChromiumDrawsThePiecesWhereThePlanPutsThemOrbitsZoomsAndFallsBack) {
    if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed";
    std::string url = ShareRoom();
    Driven driven = Drive(url, endpoints_.serverKeySha256);
    // The driver uses exit code 77 to ask for a skip, and its output gives the reason. Any other
    // code except 0 is a failure.
    if (driven.exitCode == 77) GTEST_SKIP() << driven.output;
    ASSERT_EQ(driven.exitCode, 0) << driven.output;
    // The entire output is parsed as one JSON value, so the driver may print nothing else to
    // standard output.
    Json result = Json::parse(driven.output, nullptr, false);
    ASSERT_TRUE(result.is_object()) << driven.output;

    const Json& webgl = result["webgl"];
    EXPECT_EQ(webgl["errors"], Json::array());
    EXPECT_TRUE(webgl["viewShown"]);
    EXPECT_TRUE(webgl["pictureShown"]);
    const Json& scene = webgl["scene"];
    ASSERT_TRUE(scene["webgl"]) << scene.dump();
    ASSERT_TRUE(scene["ready"]);
    ASSERT_EQ(scene["pieces"].size(), std::size(kRoom)) << scene.dump();
    // Comparing by index works because ShareRoom keeps the order of first appearance and the two
    // armchairs are neighbours in kRoom. A copy of a model placed further apart would be moved up
    // next to the first one and shift the indices.
    for (std::size_t i = 0; i < std::size(kRoom); ++i) {
        const Placed& placed = kRoom[i];
        const Json& piece = scene["pieces"][i];
        SCOPED_TRACE(std::string(placed.model) + " #" + std::to_string(i));
        EXPECT_EQ(piece["model"], placed.model);
        EXPECT_TRUE(piece["loaded"]);
        EXPECT_LT(Distance(piece["position"], Json::array({placed.x, placed.y, placed.z})), 1e-3);
        // Its front faces where the saved rotation turns it (the app's Y rotation of +Z).
        double yaw = placed.yaw * M_PI / 180;
        // A yaw of 0 faces +Z, 90 faces +X and 180 faces -Z. The armchair at x = 1.4 has yaw -90
        // and so faces (-1, 0, 0), towards the table at x = 0.
        EXPECT_LT(Distance(piece["forward"], Json::array({std::sin(yaw), 0.0, std::cos(yaw)})), 1e-3);
        // Drawn true to scale, standing on the floor around its place (a quarter turn swaps its
        // width and depth).
        const std::vector<double>& size = kSizes.at(placed.model);
        // -90 and 90 both give 90 here, while 0 and 180 give 0. The exact comparison holds because
        // these angles are exact in a double. Angles between quarter turns would need a different
        // size calculation.
        bool turned = std::fmod(std::abs(placed.yaw), 180.0) == 90.0;
        EXPECT_NEAR(piece["size"][0].get<double>(), turned ? size[2] : size[0], 0.01);
        EXPECT_NEAR(piece["size"][1].get<double>(), size[1], 0.01);
        EXPECT_NEAR(piece["size"][2].get<double>(), turned ? size[0] : size[2], 0.01);
        // The saved y is the floor, so the centre lies half the height above it: for the sofa
        // -1.35 + 0.85 / 2 = -0.925.
        EXPECT_NEAR(piece["center"][1].get<double>(), placed.y + size[1] / 2, 0.01);
        // The drawn box need not be centred exactly on the model's origin, so the horizontal
        // offset only has to stay below 0.25 m.
        EXPECT_LT(std::hypot(piece["center"][0].get<double>() - placed.x,
                             piece["center"][2].get<double>() - placed.z),
                  0.25);
    }

    // A tap on each piece shows its name.
    ASSERT_EQ(webgl["taps"].size(), std::size(kRoom));
    for (const Json& tap : webgl["taps"]) {
        EXPECT_EQ(tap["selected"], tap["piece"]) << tap.dump();
        EXPECT_EQ(tap["tag"], tap["piece"]);
        EXPECT_TRUE(tap["tagShown"]);
    }

    // Touching an empty spot must clear the selection and hide the name tag.
    EXPECT_EQ(webgl["touchOnNothing"], (Json{{"selected", nullptr}, {"tagShown", false}}));
    EXPECT_EQ(webgl["touchOnPiece"]["selected"], webgl["touchOnPiece"]["piece"]);
    EXPECT_TRUE(webgl["touchOnPiece"]["tagShown"]);

    // The drag orbits the camera around the same point at the same distance; the wheel zooms in.
    const Json& before = webgl["cameraBefore"];
    const Json& dragged = webgl["cameraAfterDrag"];
    const Json& zoomed = webgl["cameraAfterWheel"];
    // Taken together, these checks tell an orbit from other movements: panning would shift the
    // target, and zooming would change the radius by more than the permitted 1 percent.
    EXPECT_GT(Distance(before["position"], dragged["position"]), 0.3);
    EXPECT_LT(Distance(before["target"], dragged["target"]), 1e-3);
    double radius = Distance(before["position"], before["target"]);
    EXPECT_NEAR(Distance(dragged["position"], dragged["target"]), radius, 0.01 * radius);
    const Json& pinched = webgl["cameraAfterPinch"];
    EXPECT_LT(Distance(pinched["position"], pinched["target"]), 0.95 * radius);
    // The wheel is compared with the pinched camera, not the first one, so the driver has to pinch
    // before it turns the wheel. From a radius of 4, the pinch must end below 3.8 and the wheel
    // below 0.9 times what the pinch left.
    EXPECT_LT(Distance(zoomed["position"], zoomed["target"]),
              0.9 * Distance(pinched["position"], pinched["target"]));
    EXPECT_GT(webgl["viewWidthLandscape"].get<int>(), 500);  // 310 px upright

    // Without WebGL: no view, the picture and the list as before.
    const Json& fallback = result["fallback"];
    EXPECT_EQ(fallback["errors"], Json::array());
    EXPECT_FALSE(fallback["viewShown"]);
    EXPECT_FALSE(fallback["scene"]["webgl"]);
    EXPECT_EQ(fallback["scene"]["reason"], "this browser has no WebGL");
    EXPECT_TRUE(fallback["pictureShown"]);
    EXPECT_TRUE(fallback["pictureLoaded"]);
    // Copies of one model share a line with their count, so five pieces make four entries and the
    // armchairs show 2.
    EXPECT_EQ(fallback["listItems"],
              Json::array({"北欧三人沙发× 1", "胡桃木茶几× 1", "复古单人沙发× 2", "三脚落地灯× 1"}));
    // The log confirms that the model was fetched over the share's own address.
    EXPECT_TRUE(Logged("GET /ar/Share/" + url.substr(url.rfind('/') + 1) + "/armchair-club.glb 200"));
}

TEST_F(SharePage3dTest, AModelThatDoesNotLoadStandsAsABoxOfItsCatalogueSize) {
    if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed";
    std::string url = ShareRoom();
    // Removed only after the room is shared, so the plan and page still name the lamp but its
    // model can no longer be served.
    std::filesystem::remove(dataDir_ + "/models/lamp-floor-tripod.bundle");
    Driven driven = Drive(url, endpoints_.serverKeySha256, "--scene-only");
    if (driven.exitCode == 77) GTEST_SKIP() << driven.output;
    ASSERT_EQ(driven.exitCode, 0) << driven.output;
    Json result = Json::parse(driven.output, nullptr, false);
    ASSERT_TRUE(result.is_object()) << driven.output;
    // With --scene-only the driver reports a single run, so errors, note and scene stand at the
    // top level and not under "webgl".
    EXPECT_EQ(result["errors"], Json::array());
    EXPECT_EQ(result["note"], "部分模型未能载入，以方框示意尺寸");
    const Json& pieces = result["scene"]["pieces"];
    ASSERT_EQ(pieces.size(), std::size(kRoom));
    // The lamp is the last piece of kRoom, at index 4.
    const Json& lamp = pieces[4];
    EXPECT_FALSE(lamp["loaded"]);
    // The box takes its size straight from the catalogue, so the values are compared exactly.
    EXPECT_EQ(lamp["size"], Json::array({0.5, 1.6, 0.5}));
    // The box stands on the floor like a real model: half of its height of 1.6 is added to -1.35,
    // which puts the centre at -0.55.
    EXPECT_LT(Distance(lamp["center"], Json::array({-1.5, -1.35 + 0.8, 3.2})), 1e-3);
    EXPECT_TRUE(pieces[0]["loaded"]);  // the others as usual
    EXPECT_TRUE(Logged("/lamp-floor-tripod.glb 404"));
}

}  // namespace
}  // namespace furnish::server::test
