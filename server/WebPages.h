#pragma once

#include "server/PictureStore.h"
#include "server/Router.h"
#include "server/Sessions.h"
#include "server/ShareScene.h"

#include <memory>
#include <string>
#include <vector>

namespace furnish::server {

// Share cards and the pages a browser opens: the shared plan and the user agreement. The plan's
// page draws its furniture in 3D where the browser has WebGL and three.js is installed: the page
// loads three.js (Options::threeJsDir, read once at start and served from fixed names), its own
// script, and each of the plan's models as a plain GLB below the page's address
// (Share/<code>/<model>.glb); without either it shows the picture and the list alone.
class WebPages {
public:
    WebPages(ServiceContext& context, const Sessions& sessions, const PictureStore& pictures)
        : context_(context), sessions_(sessions), pictures_(pictures) {}

    void Register(Router& router, const std::string& arBase, const std::string& picBase);

private:
    void GenerateShareInfo(const Call& call, httplib::Response& res);
    void SharePage(const Call& call, httplib::Response& res);
    void AgreementPage(const Call& call, httplib::Response& res);
    void ShareModel(const std::string& code, const std::string& file, httplib::Response& res);
    void LoadThreeJs(Router& router, const std::string& viewBase);

    ServiceContext& context_;
    const Sessions& sessions_;
    const PictureStore& pictures_;
    std::string sharePrefix_;
    std::string pictureFolder_;             // path of the picture folder on this origin, for page links
    std::string sharePath_;                 // path of the share pages on this origin, for page links
    std::vector<std::string> viewScripts_;  // the 3D view's scripts in load order; empty: no 3D view
    PlainModels models_;
};

std::string HtmlEscape(std::string_view text);

}  // namespace furnish::server
