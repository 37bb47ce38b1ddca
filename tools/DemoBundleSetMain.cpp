// Writes the sources of the demo's dependent bundle set: each listed model as a bare GLB with a
// binding of its parts to a shared material, each material as a small JSON object naming its
// texture, and each texture as a generated PNG. The build packs them with furnish-bundle.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/PictureCodec.h"
#include "tools/DemoCatalogue.h"
#include "tools/DemoFurnitureSet.h"

namespace {

constexpr const char* kHelp =
    R"(furnish-demo-bundleset: the sources of the demo's dependent bundle set.

Usage:
  furnish-demo-bundleset CATALOGUE.json BUNDLESET.json -o FOLDER

Writes into FOLDER, for BUNDLESET.json's lists:
  <Code>.glb and <Code>.materials   each model, and {"*": MATERIAL} binding its parts
  <Name>.material                  each material: {"BaseColor": [r, g, b, a], "Texture": PICTURE}
  <Picture>                        each texture, a 128 x 128 PNG with a grain or weave pattern
)";

using Json = nlohmann::ordered_json;

// Flushing before the check makes a late write error count, and a file that did not open fails
// here as well.
bool Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out.flush());
}

// #804020 gives {128, 64, 32}. A string that is not seven characters long, a missing value
// included, gives mid grey, 128 in each channel.
std::array<int, 3> Rgb(const std::string& hex) {
    const unsigned value = hex.size() == 7 ? unsigned(std::stoul(hex.substr(1), nullptr, 16)) : 0x808080u;
    return {int(value >> 16) & 255, int(value >> 8) & 255, int(value) & 255};
}

// A tileable pattern around the colour: wood grain (wavy bands) or a woven check.
platform::Picture Texture(const std::string& pattern, const std::array<int, 3>& rgb) {
    constexpr int Size = 128;
    platform::Picture picture;
    picture.width = picture.height = Size;
    picture.channels = 4;
    picture.pixels.resize(std::size_t(Size) * Size * 4);
    const double tau = 6.283185307179586;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            double shade = 1.0;
            if (pattern == "grain") {
                // Nine bands run across x, shifted sideways by a sine with two periods along y.
                // Both counts are whole, so opposite edges meet when tiled. The shade runs from
                // 0.72 to 1.
                const double wave =
                    std::sin(tau * (x / double(Size) * 9 + 0.35 * std::sin(tau * y / Size * 2)));
                shade = 0.86 + 0.14 * wave;
            } else {
                // Squares of 4 pixels alternate, so the pattern repeats every 8 and fits 128
                // exactly 16 times. With the ripple the shade lies between 0.89 and 1.07.
                const bool warp = ((x / 4) + (y / 4)) % 2 == 0;
                shade = (warp ? 0.92 : 1.04) + 0.03 * std::sin(tau * x / 8);
            }
            std::uint8_t* p = &picture.pixels[(std::size_t(y) * Size + x) * 4];
            // The weave can brighten past the byte range: 255 * 1.07 is about 273, which the clamp
            // brings back to 255.
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t(std::clamp(rgb[c] * shade, 0.0, 255.0));
            p[3] = 255;
        }
    return picture;
}

int Fail(const std::string& message) {
    std::cerr << "furnish-demo-bundleset: " << message << "\n";
    return 1;
}

}  // namespace

// Returns 0 on success or help, 1 when reading or writing fails and 2 on wrong usage. Files
// written before a failure stay in the folder.
int main(int argc, char** argv) {
    std::vector<std::string> inputs;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kHelp;
            return 0;
        }
        // A final -o without a value falls through to the inputs and, if no folder was set before,
        // ends in the usage text below.
        if ((a == "-o" || a == "--output") && i + 1 < argc)
            folder = argv[++i];
        else
            inputs.push_back(a);
    }
    if (inputs.size() != 2 || folder.empty()) {
        std::cerr << kHelp;
        return 2;
    }
    auto catalogue = furnish::tools::DemoCatalogue::Read(inputs[0]);
    if (!catalogue) return Fail(catalogue.Error());
    std::ifstream in(inputs[1]);
    // With exceptions off, bad JSON comes back as a discarded value, tested next.
    Json set = Json::parse(in, nullptr, false);
    if (set.is_discarded() || !set.is_object()) return Fail(inputs[1] + " is not a JSON object");
    std::error_code ec;
    // The error is not tested here; a folder that could not be made shows when a file is written
    // into it.
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path out(folder);

    std::map<std::string, std::array<int, 3>> textureColour;
    // A list missing from the JSON counts as empty, so its step writes nothing; the same holds for
    // the two lists below.
    for (const Json& texture : set.value("Textures", Json::array())) {
        const std::string name = texture.value("Picture", "");
        const auto rgb = Rgb(texture.value("Rgb", ""));
        auto png = platform::PictureCodec::EncodePng(Texture(texture.value("Pattern", ""), rgb));
        if (!png || !Write(out / name, std::string(png->begin(), png->end())))
            return Fail("cannot write " + name);
    }
    for (const Json& material : set.value("Materials", Json::array())) {
        // The texture carries the colour; the material leaves it unchanged.
        Json object = {{"BaseColor", Json::array({1.0, 1.0, 1.0, 1.0})},
                       {"Texture", material.value("Texture", "")}};
        if (!Write(out / (material.value("Name", "") + ".material"), object.dump()))
            return Fail("cannot write a material");
    }
    for (const Json& model : set.value("Models", Json::array())) {
        const std::string code = model.value("Code", "");
        const furnish::tools::FurnitureSpec* spec = nullptr;
        // The loop runs to the end, so of several models with the same code the last is taken.
        for (const auto& candidate : catalogue->models)
            if (candidate.code == code) spec = &candidate;
        if (!spec) return Fail("the catalogue has no model " + code);
        furnish::tools::DemoFurnitureSet::Options options;
        options.writeGlb = true;
        auto made = furnish::tools::DemoFurnitureSet::Generate(*spec, folder, options);
        if (!made) return Fail(made.Error());
        std::filesystem::remove(made->bundlePath, ec);  // only the GLB is a source here
        // A list of pairs that begin with a string becomes a JSON object, so a material Oak gives
        // {"*": "Oak"} and not an array.
        Json binding = {{"*", model.value("Material", "")}};
        if (!Write(out / (code + ".materials"), binding.dump()))
            return Fail("cannot write " + code + ".materials");
    }
    return 0;
}
