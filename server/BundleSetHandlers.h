#pragma once

#include "server/Router.h"
#include "server/ServiceContext.h"

namespace furnish::server {

// A dependent bundle set published as plain files under ArIP + "AssetBundles/": the root manifest
// bundle "AssetBundles" and the bundles it lists, for clients that keep a local copy of the set
// up to date by content hash. The files live in DATA/assetbundles; a seller replaces them (the
// root manifest last) to publish a new version.
class BundleSetHandlers {
public:
    static constexpr const char* Folder = "AssetBundles";

    explicit BundleSetHandlers(ServiceContext& context) : context_(context) {}

    void Register(Router& router, const std::string& arBase);
    // Copies the demo's bundle set (DEMO_ASSETS/AssetBundles) into the data folder when the data
    // folder has none yet, or always with `reseed`.
    static void Seed(const ServiceContext& context, bool reseed);
    static std::string Directory(const ServiceContext& context);

private:
    void File(const Call& call, httplib::Response& res);

    ServiceContext& context_;
    std::size_t prefixSize_ = 0;
};

}  // namespace furnish::server
