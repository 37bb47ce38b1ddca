#pragma once

#include <string_view>

namespace furnish::server {

// Files of server/demo and server/web, compiled into the library so that an embedded service
// needs nothing from the source tree at run time.
std::string_view DemoCatalogueJson();
std::string_view AgreementText();
std::string_view PagesCss();
std::string_view Share3dScript();  // the share page's 3D view (web/share3d.js)

}  // namespace furnish::server
