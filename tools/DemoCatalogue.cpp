/*
 * Turns the catalogue's JSON text into the FurnitureSpec list the generator works from. Read loads
 * the file, passes its text to Parse and puts the path in front of an error. Parse first maps
 * style ids to names, then checks each model's code, kind and size in turn; the first check that
 * fails adds one line to the problems and drops that entry, while the rest go on.
 */
#include "tools/DemoCatalogue.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tools/FurnitureGenerator.h"

namespace furnish::tools {

// The character set has no slash, and the rule on the first character shuts out "." and "..", so a
// code cannot lead to another folder. The loop takes unsigned char because isalnum is undefined
// for negative values.
bool DemoCatalogue::IsSafeCode(const std::string& code) {
    if (code.empty() || code.size() > 128 || code[0] == '.') return false;
    for (unsigned char c : code)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

platform::Result<DemoCatalogue::Contents> DemoCatalogue::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return platform::Failure{"cannot open catalogue " + path};
    std::stringstream text;
    text << in.rdbuf();
    auto contents = Parse(text.str());
    if (!contents) return platform::Failure{path + ": " + contents.Error()};
    return contents;
}

platform::Result<DemoCatalogue::Contents> DemoCatalogue::Parse(const std::string& text) {
    // The last argument turns exceptions off; bad text comes back as a discarded value, which the
    // next line tests.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return platform::Failure{"not valid JSON"};
    if (!doc.is_object() || !doc.contains("Models") || !doc["Models"].is_array()) {
        return platform::Failure{"no \"Models\" array"};
    }
    Contents out;
    // The service's catalogue gives a model's style as the id of one of its "Styles" filter
    // values; the generator reads the style's name.
    std::map<std::string, std::string> styleNames;
    if (doc.contains("Styles") && doc["Styles"].is_array()) {
        for (const auto& style : doc["Styles"]) {
            if (style.is_object() && style.contains("Id") && style["Id"].is_string() &&
                style.contains("Name") && style["Name"].is_string()) {
                styleNames[style["Id"].get<std::string>()] = style["Name"].get<std::string>();
            }
        }
    }
    std::set<std::string> codes;
    const auto& kinds = FurnitureGenerator::Kinds();
    std::size_t index = 0;
    for (const auto& m : doc["Models"]) {
        // The index starts at 0 and counts skipped entries too, so "model 3" is the fourth in the
        // file. It identifies entries whose code cannot.
        const std::string where = "model " + std::to_string(index++);
        // A missing member or one of another type reads as an empty string, which the checks on
        // code and kind then reject. Name, style and colour may stay empty.
        auto text = [&](const char* key) {
            return m.is_object() && m.contains(key) && m[key].is_string() ? m[key].get<std::string>()
                                                                          : std::string();
        };
        FurnitureSpec spec{text("Code"), text("Name"), text("Kind"), text("Style"), text("Rgb"), {}};
        // A style that matches no id is kept as it stands, so an entry may also give the name
        // directly.
        if (auto named = styleNames.find(spec.style); named != styleNames.end()) spec.style = named->second;
        if (!IsSafeCode(spec.code)) {
            out.problems.push_back(where + ": \"Code\" '" + spec.code +
                                   "' is missing or not a safe file name");
            continue;
        }
        // The code is taken before kind and size are checked. If the first entry with a code is
        // dropped for its size, a second one with that code is still reported as used twice.
        if (!codes.insert(spec.code).second) {
            out.problems.push_back(where + ": \"Code\" '" + spec.code + "' is used twice");
            continue;
        }
        if (std::find(kinds.begin(), kinds.end(), spec.kind) == kinds.end()) {
            out.problems.push_back(spec.code + ": unknown \"Kind\" '" + spec.kind + "'");
            continue;
        }
        const auto size = m.contains("Size") ? m["Size"] : nlohmann::json();
        bool sizeOk = size.is_array() && size.size() == 3;
        // Stops at the first bad number. A partly filled size does no harm, as the entry is then
        // dropped. The limits are those FurnitureGenerator::Build applies.
        for (std::size_t k = 0; sizeOk && k < 3; ++k) {
            sizeOk = size[k].is_number() && size[k].get<double>() >= 0.005 && size[k].get<double>() <= 10;
            if (sizeOk) spec.size[k] = size[k].get<float>();
        }
        if (!sizeOk) {
            out.problems.push_back(spec.code +
                                   ": \"Size\" must be [width, height, depth] in metres, 0.005 to 10");
            continue;
        }
        out.models.push_back(std::move(spec));
    }
    return out;
}

}  // namespace furnish::tools
