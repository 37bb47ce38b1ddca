#pragma once

#include <map>
#include <string>

#include "platform/social/SocialTypes.h"

namespace platform {

// The fields of one share; which ones a platform reads depends on the kind.
struct ShareFields {
    ContentType contentType = ContentType::Auto;
    std::string text;
    std::string title;
    std::string titleUrl;  // where the title links to
    std::string url;       // the page a web-page card opens
    std::string site;      // the name of the sharing site
    std::string siteUrl;
    std::string comment;
    std::string imageUrl;   // a picture by its address
    std::string imagePath;  // a picture by its file
    // A WeChat mini-program: its id, the page in it, and its thumbnails.
    std::string miniProgramUserName;
    std::string miniProgramPath;
    std::string miniProgramHdImageUrl;
    int miniProgramType = 0;  // 0 release, 1 test, 2 preview
    bool miniProgramWithShareTicket = false;

    bool Empty() const;
};

// A share as it is asked for: the common fields, and optionally fields of its own for one
// platform, which that platform then reads in place of the common ones.
struct ShareContent : ShareFields {
    std::map<PlatformType, ShareFields> customFields;

    void SetShareContentCustom(PlatformType type, ShareFields fields) {
        customFields[type] = std::move(fields);
    }
    // What `type` receives.
    const ShareFields& For(PlatformType type) const;
};

}  // namespace platform
