#pragma once

#include "server/PictureStore.h"
#include "server/Router.h"
#include "server/Sessions.h"

namespace furnish::server {

// Share cards and the pages a browser opens: the shared plan and the user agreement.
class WebPages {
public:
    WebPages(ServiceContext& context, const Sessions& sessions, const PictureStore& pictures)
        : context_(context), sessions_(sessions), pictures_(pictures) {}

    void Register(Router& router, const std::string& arBase, const std::string& picBase);

private:
    void GenerateShareInfo(const Call& call, httplib::Response& res);
    void SharePage(const Call& call, httplib::Response& res);
    void AgreementPage(const Call& call, httplib::Response& res);

    ServiceContext& context_;
    const Sessions& sessions_;
    const PictureStore& pictures_;
    std::string sharePrefix_;
    std::string pictureFolder_;  // path of the picture folder on this origin, for page links
};

std::string HtmlEscape(std::string_view text);

}  // namespace furnish::server
