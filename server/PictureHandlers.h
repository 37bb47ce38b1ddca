/*
 * Declares the HTTP side of pictures; bytes and picture checks are left to PictureStore. The
 * context, sessions and store are held by reference and have to outlive this object.
 */
#pragma once

#include "server/PictureStore.h"
#include "server/Router.h"
#include "server/Sessions.h"

namespace furnish::server {

// Upload parameters, the picture service's upload, the mall upload and the picture folder.
class PictureHandlers {
public:
    // Base64 grows data by a third: a 5 MiB picture becomes about 6.7 MiB of text, which leaves
    // room for the JSON around it.
    static constexpr std::size_t kMaxBody = 8 * 1024 * 1024;
    static constexpr int kUploadTokenSeconds = 600;

    PictureHandlers(ServiceContext& context, const Sessions& sessions, const PictureStore& pictures)
        : context_(context), sessions_(sessions), pictures_(pictures) {}

    void Register(Router& router, const std::string& userBase, const std::string& arBase,
                  const std::string& picBase);

private:
    void UploadToken(const Call& call, httplib::Response& res);
    void UploadPicture(const Call& call, httplib::Response& res);
    void MallUpload(const Call& call, httplib::Response& res);
    void ServePicture(const Call& call, httplib::Response& res);

    ServiceContext& context_;
    const Sessions& sessions_;
    const PictureStore& pictures_;
    std::string folderPrefix_;
};

}  // namespace furnish::server
