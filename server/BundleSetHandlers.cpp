/*
 * Publishes the bundle files of the data folder and can fill that folder from the demo assets.
 * Register must run before File is reached, because File cuts the name out of the path with the
 * prefix length stored there.
 */
#include "server/BundleSetHandlers.h"

#include <filesystem>

#include "server/FileReply.h"
#include "server/Validation.h"

namespace furnish::server {

std::string BundleSetHandlers::Directory(const ServiceContext& context) {
    return context.options.dataDir + "/assetbundles";
}

void BundleSetHandlers::Register(Router& router, const std::string& arBase) {
    const std::string prefix = arBase + Folder + "/";
    // For an arBase of "/ar/" the prefix is "/ar/AssetBundles/", 17 characters, so the rest of the
    // path is the file name.
    prefixSize_ = prefix.size();
    router.AddPrefix(prefix, [this](const Call& call, httplib::Response& res) { File(call, res); });
}

void BundleSetHandlers::Seed(const ServiceContext& context, bool reseed) {
    namespace fs = std::filesystem;
    const fs::path target = Directory(context);
    const fs::path source = fs::path(context.options.demoAssetsDir) / Folder;
    std::error_code ec;
    // Leaves before anything is removed, so a reseed without a source keeps the present set.
    if (context.options.demoAssetsDir.empty() || !fs::is_directory(source, ec)) return;
    if (fs::exists(target, ec) && !reseed) return;
    // Emptied first, so that bundles no longer in the source do not linger.
    fs::remove_all(target, ec);
    fs::create_directories(target, ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(source, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && IsSafeFileName(name))
            fs::copy_file(entry.path(), target / name, fs::copy_options::overwrite_existing, ec);
    }
}

void BundleSetHandlers::File(const Call& call, httplib::Response& res) {
    // The name is one plain file name of the set's folder, never a path.
    const std::string name = call.request.path.substr(prefixSize_);
    // The name is tested first, so a refused one never becomes part of a disk path.
    if (!IsSafeFileName(name) ||
        !SendFile(res, Directory(context_) + "/" + name, "application/octet-stream")) {
        res.status = 404;
        res.set_content("404 文件不存在", "text/plain; charset=utf-8");
    }
}

}  // namespace furnish::server
