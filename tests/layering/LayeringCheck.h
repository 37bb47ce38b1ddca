#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace furnish::layering {

// The build's target graph folder by folder, as cmake/Layering.cmake writes it.
struct Manifest {
    std::vector<std::string> order;        // the folders, lowest first
    std::string windowSystemFolder;        // the one folder that may include window-system headers
    std::set<std::string> desktopFolders;  // the folders that may link the window system
    std::map<std::string, std::set<std::string>> reach;  // folder -> folders whose libraries it links
    std::map<std::string, std::set<std::string>> links;  // folder -> imported targets it links
};

// Reads a manifest; false with the reason for a file that cannot be read or a line it cannot parse.
bool ReadManifest(const std::filesystem::path& file, Manifest& manifest, std::string& error);

// Every break of the layering in the tree under `root`, one sentence each ("FILE:LINE: ...");
// empty when it holds. `windowSystemTargets` are the imported targets that are the window system.
std::vector<std::string> Check(const Manifest& manifest, const std::filesystem::path& root,
                               const std::set<std::string>& windowSystemTargets);

}  // namespace furnish::layering
