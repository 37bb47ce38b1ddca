/*
 * Makes one picture card for each model code on the command line. main reads the catalogue as
 * JSON, loads a font, then for each code looks up the name, decodes the thumbnail, has PrintedCard
 * draw the two together and writes the PNG. Entries for the written cards gather in a list that is
 * saved as cards.json after the loop. A code that fails is reported and counted while the loop
 * goes on; an unreadable catalogue or a missing font ends the run before the output folder is
 * created.
 */
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/assets/PictureCodec.h"
#include "platform/render/Font.h"
#include "tools/PrintedCard.h"

namespace {

constexpr const char* kHelp = R"(furnish-demo-cards: print the seller's demo catalogue cards.

Usage:
  furnish-demo-cards CATALOGUE.json ASSETS -o FOLDER CODE...

For each model CODE of CATALOGUE.json ({"Models":[{"Code", "Name", ...}]}) reads its thumbnail
ASSETS/<CODE>.png (furnish-demo-furniture --thumbnails) and writes FOLDER/card-<CODE>.png, an
A4 card (420 x 594 pixels, 0.21 x 0.297 m) with a pattern of its own, the thumbnail and the name,
and FOLDER/cards.json listing {"name", "model", "file", "width", "height"} of each card.
Exit status 1 when a card could not be made, 2 for a bad command line.
)";

// A file that cannot be opened gives an empty vector, not an error. For the catalogue this still
// ends in a message, because parsing empty input throws.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> positional, codes;
    std::string folder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kHelp;
            return 0;
        }
        // A trailing -o without a value fails this test and drops to the branch for unexpected
        // arguments.
        if (args[i] == "-o" && i + 1 < args.size())
            folder = args[++i];
        else if (!args[i].empty() && args[i][0] == '-') {
            std::cerr << "furnish-demo-cards: unexpected argument " << args[i] << " (see --help)\n";
            return 2;
        } else
            positional.push_back(args[i]);
    }
    // Three is the smallest useful count: the catalogue, the asset folder and one code.
    if (positional.size() < 3 || folder.empty()) {
        std::cerr << kHelp;
        return 2;
    }
    codes.assign(positional.begin() + 2, positional.end());
    nlohmann::ordered_json catalogue;
    try {
        auto bytes = ReadFile(positional[0]);
        catalogue = nlohmann::ordered_json::parse(bytes.begin(), bytes.end());
    } catch (const std::exception& e) {
        std::cerr << "furnish-demo-cards: " << positional[0] << ": " << e.what() << "\n";
        return 1;
    }
    std::string error;
    auto font = platform::Font::LoadDefault(error);
    if (!font) {
        std::cerr << "furnish-demo-cards: no font: " << error << "\n";
        return 1;
    }
    std::filesystem::create_directories(folder);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    int failed = 0;
    // Counts only the codes that reach Make. The first card drawn gets 1 * 7919 and the second
    // 15838, so a card's seed depends on how many codes before it had a name and a thumbnail.
    std::uint32_t seed = 1;
    for (const std::string& code : codes) {
        std::string name;
        // The search does not stop at a match, so of several models with the same code the last
        // one gives the name. Without a "Models" member the loop is empty and the code counts as
        // not in the catalogue.
        for (const auto& model : catalogue.value("Models", nlohmann::ordered_json::array())) {
            if (model.value("Code", "") == code) name = model.value("Name", "");
        }
        auto thumbnail =
            platform::PictureCodec::Decode(ReadFile(std::filesystem::path(positional[1]) / (code + ".png")));
        // The name is tested first in the message too: Error() is read only when the name was
        // found, and then the thumbnail must be what failed.
        if (name.empty() || !thumbnail) {
            std::cerr << "furnish-demo-cards: " << code << ": "
                      << (name.empty() ? "not in the catalogue" : "no thumbnail: " + thumbnail.Error())
                      << "\n";
            ++failed;
            continue;
        }
        platform::Picture card =
            furnish::tools::PrintedCard::Make(thumbnail.Value(), name, seed++ * 7919u, *font);
        auto png = platform::PictureCodec::EncodePng(card);
        std::string file = "card-" + code + ".png";
        std::ofstream out(std::filesystem::path(folder) / file, std::ios::binary);
        // The encoder's result is tested before it is dereferenced. A file that could not be
        // opened also fails the write, so one test covers both.
        if (!png || !out.write(reinterpret_cast<const char*>(png->data()),
                               static_cast<std::streamsize>(png->size()))) {
            std::cerr << "furnish-demo-cards: cannot write " << file << "\n";
            ++failed;
            continue;
        }
        // Reached only after the card was written, so cards.json leaves out the codes that were
        // skipped. The ordered JSON type keeps the members in this order.
        list.push_back({{"name", "card-" + code},
                        {"model", code},
                        {"file", file},
                        {"width", furnish::tools::PrintedCard::kWidthMetres},
                        {"height", furnish::tools::PrintedCard::kHeightMetres}});
    }
    std::ofstream(std::filesystem::path(folder) / "cards.json") << list.dump(2) << "\n";
    return failed ? 1 : 0;
}
