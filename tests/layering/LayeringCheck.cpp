/*
 * Checks that the source folders depend on each other only in the declared order and that the
 * window system stays in the desktop part. ReadManifest fills a Manifest from a text file of
 * folders, their order and their links. Check then goes through the folders, testing first the
 * links between libraries and then the include lines of each source file. Each broken rule becomes
 * one readable line in a shared list, and an empty result means that none was found.
 */
#include "tests/layering/LayeringCheck.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace furnish::layering {

namespace {

// Window-system headers: only the desktop host includes them.
constexpr const char* kWindowHeaders[] = {"SDL", "EGL/", "GL/glx", "X11/", "xcb/", "wayland-", "GLFW/"};
constexpr const char* kSourceExtensions[] = {".h", ".hpp", ".cpp", ".cc", ".in"};

// Compares the whole extension with its dot and in exact case, so "a.in" passes and "a.H" does
// not.
bool IsSource(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    return std::any_of(std::begin(kSourceExtensions), std::end(kSourceExtensions),
                       [&](const char* e) { return ext == e; });
}

// Asks for a slash right after the folder name: "app/x.h" is under "app", but "apple/x.h" and
// "app" itself are not.
bool Under(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// The folder a repository path belongs to: the longest folder it lies under; "" for none.
std::string FolderOf(const std::vector<std::string>& order, const std::string& path) {
    // With both "platform" and "platform/engine" in the order, "platform/engine/Input.h" belongs
    // to the second, wherever each stands in the list.
    std::string best;
    for (const std::string& folder : order)
        if (Under(path, folder) && folder.size() > best.size()) best = folder;
    return best;
}

// One include line; the name is the text between the delimiters, and quoted tells "..." from
// <...>.
struct Include {
    int line;
    bool quoted;
    std::string name;
};

// Scans the text line by line without preprocessing, so an include inside an inactive #if branch
// counts too. Blanks before and after the # are accepted, and a line that does not fit the pattern
// is passed over. A file that cannot be opened gives an empty list.
std::vector<Include> ReadIncludes(const std::filesystem::path& file) {
    std::vector<Include> found;
    std::ifstream in(file);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        size_t at = text.find_first_not_of(" \t");
        if (at == std::string::npos || text[at] != '#') continue;
        at = text.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || text.compare(at, 7, "include") != 0) continue;
        at = text.find_first_not_of(" \t", at + 7);
        if (at == std::string::npos || (text[at] != '"' && text[at] != '<')) continue;
        const char close = text[at] == '"' ? '"' : '>';
        const size_t end = text.find(close, at + 1);
        if (end == std::string::npos) continue;
        // For #include "ab.h" the quotes are at 9 and 14, so four characters are taken from 10.
        found.push_back({number, close == '"', text.substr(at + 1, end - at - 1)});
    }
    return found;
}

std::string Joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "nothing" : text;
}

// Applies two rules to one folder's links: it may not reach a folder that comes later in the
// order, and only desktop folders may link a window-system target.
void CheckFolderLinks(const Manifest& manifest, const std::string& folder,
                      const std::set<std::string>& windowSystemTargets, std::vector<std::string>& breaks) {
    // With the order a, b, c, a link from b to c compares 2 with 1 and breaks the rule. A folder
    // missing from the order gets the position past the end, so it counts as later than all listed
    // ones.
    const auto position = [&](const std::string& f) {
        return std::find(manifest.order.begin(), manifest.order.end(), f) - manifest.order.begin();
    };
    const auto reach = manifest.reach.find(folder);
    if (reach != manifest.reach.end()) {
        for (const std::string& linked : reach->second)
            if (linked != folder && position(linked) > position(folder))
                breaks.push_back(folder + " links " + linked +
                                 ", which comes after it in FURNISH_FOLDERS: move the code that needs it "
                                 "up, or put a hook in the lower folder and wire it above both");
    }
    const auto links = manifest.links.find(folder);
    // Desktop folders leave here, after the order rule, which holds for them as well.
    if (links == manifest.links.end() || manifest.desktopFolders.count(folder)) return;
    for (const std::string& link : links->second)
        if (windowSystemTargets.count(link))
            breaks.push_back(folder + " links the window system (" + link + "); only " +
                             Joined(manifest.desktopFolders) + " may");
}

// Adds a break for each include the folder may not have. Names in angle brackets are held only
// against the window-system prefixes; quoted names must lead to the folder itself or to one it
// reaches.
void CheckFile(const Manifest& manifest, const std::filesystem::path& root, const std::string& folder,
               const std::filesystem::path& file, std::vector<std::string>& breaks) {
    const std::string relative = std::filesystem::relative(file, root).generic_string();
    const auto reach = manifest.reach.find(folder);
    for (const Include& include : ReadIncludes(file)) {
        const std::string where = relative + ":" + std::to_string(include.line) + ": ";
        if (!include.quoted) {
            for (const char* prefix : kWindowHeaders)
                if (include.name.rfind(prefix, 0) == 0 && folder != manifest.windowSystemFolder)
                    breaks.push_back(where + "includes the window-system header <" + include.name +
                                     ">; only " + manifest.windowSystemFolder + " may");
            continue;
        }
        // A name beside the including file (a generated or sibling file) belongs to the same folder.
        if (std::filesystem::exists(file.parent_path() / include.name) &&
            include.name.find('/') == std::string::npos)
            continue;
        // Quoted names are taken as paths from the repository root, the same form as the folders
        // in the order.
        const std::string target = FolderOf(manifest.order, include.name);
        if (target.empty()) {
            breaks.push_back(where + "includes \"" + include.name + "\", which is in no library folder");
            continue;
        }
        if (target == folder || (reach != manifest.reach.end() && reach->second.count(target))) continue;
        breaks.push_back(where + "includes \"" + include.name + "\" of " + target + ", but " + folder +
                         " links no library of " + target + " (it links " +
                         (reach == manifest.reach.end() ? std::string("nothing") : Joined(reach->second)) +
                         ")");
    }
}

}  // namespace

// Reads one entry per line, its first word telling the kind. Entries are added to what the
// manifest already holds, and on a failure those read before the bad line stay in it, so a caller
// must heed the result.
bool ReadManifest(const std::filesystem::path& file, Manifest& manifest, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        std::istringstream words(text);
        std::string kind, a, b;
        words >> kind;
        if (kind == "order") {
            while (words >> a)
                manifest.order.push_back(a);
        } else if (kind == "window-system") {
            words >> manifest.windowSystemFolder;
        } else if (kind == "desktop") {
            while (words >> a)
                manifest.desktopFolders.insert(a);
        } else if (kind == "folder" && words >> a) {
            // The bare lookup creates an empty entry. Check walks the keys of reach, so without it
            // a folder that links nothing would never be checked.
            manifest.reach[a];
        } else if (kind == "target" && words >> a >> b) {
        } else if (kind == "reach" && words >> a >> b) {
            manifest.reach[a].insert(b);
        } else if (kind == "links" && words >> a >> b) {
            manifest.links[a].insert(b);
        } else if (!kind.empty()) {
            // Also reached by a known kind with too few words, such as "reach app", because the
            // failed read makes its condition false. Blank lines leave kind empty and are skipped.
            error = file.string() + ":" + std::to_string(number) + ": cannot read '" + text + "'";
            return false;
        }
    }
    return true;
}

std::vector<std::string> Check(const Manifest& manifest, const std::filesystem::path& root,
                               const std::set<std::string>& windowSystemTargets) {
    std::vector<std::string> breaks;
    for (const auto& [folder, reach] : manifest.reach) {
        CheckFolderLinks(manifest, folder, windowSystemTargets, breaks);
        std::error_code ec;
        // With an error code the iterator does not throw: a folder that cannot be opened gives the
        // end iterator, and the loop body never runs.
        for (auto it = std::filesystem::recursive_directory_iterator(root / folder, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (!it->is_regular_file() || !IsSource(it->path())) continue;
            // A file in a nested folder of its own is that folder's.
            const std::string relative = std::filesystem::relative(it->path(), root).generic_string();
            if (FolderOf(manifest.order, relative) != folder) continue;
            CheckFile(manifest, root, folder, it->path(), breaks);
        }
    }
    // Files are visited in no fixed order, so sorting keeps the report the same from run to run.
    std::sort(breaks.begin(), breaks.end());
    return breaks;
}

}  // namespace furnish::layering
