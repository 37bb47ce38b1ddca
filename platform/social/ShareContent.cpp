/*
 * Tests a share's fields for content and picks the set that one platform reads.
 */
#include "platform/social/ShareContent.h"

namespace platform {

bool ShareFields::Empty() const {
    return contentType == ContentType::Auto && text.empty() && title.empty() && titleUrl.empty() &&
           url.empty() && site.empty() && siteUrl.empty() && comment.empty() && imageUrl.empty() &&
           imagePath.empty() && miniProgramUserName.empty() && miniProgramPath.empty() &&
           miniProgramHdImageUrl.empty();
}

// An entry replaces the common fields whole: a title left empty there is not filled from them.
const ShareFields& ShareContent::For(PlatformType type) const {
    auto custom = customFields.find(type);
    return custom != customFields.end() ? custom->second : *this;
}

}  // namespace platform
