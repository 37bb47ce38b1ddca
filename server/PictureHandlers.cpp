/*
 * Hands out short-lived upload parameters, takes pictures in exchange for them and serves the
 * stored ones. UploadToken stores a hash of project code and token with the user and an expiry
 * time; UploadPicture builds the same hash from its query to learn whose picture it is. Both
 * upload routes end in PictureStore::SaveUpload, which does the checking of the picture itself.
 */
#include "server/PictureHandlers.h"

#include "server/Crypto.h"
#include "server/Reply.h"
#include "server/ServiceContext.h"

namespace furnish::server {

void PictureHandlers::Register(Router& router, const std::string& userBase, const std::string& arBase,
                               const std::string& picBase) {
    // Makes a router handler from a member function. The handler keeps `this`, so this object has
    // to outlive the router's use of it.
    auto bind = [this](void (PictureHandlers::*method)(const Call&, httplib::Response&)) {
        return [this, method](const Call& call, httplib::Response& res) { (this->*method)(call, res); };
    };
    router.Add("GET", arBase + "api/BaseData/GetPictureServiceToken", 0, bind(&PictureHandlers::UploadToken));
    router.Add("POST", picBase + "api/Picture/UploadPicture", kMaxBody,
               bind(&PictureHandlers::UploadPicture));
    router.Add("POST", userBase + "Api/ApiMall/UploadImage", kMaxBody, bind(&PictureHandlers::MallUpload));
    folderPrefix_ = ToLower(picBase + "Upload/Images/");
    router.AddPrefix(picBase + "Upload/Images/", bind(&PictureHandlers::ServePicture));
}

void PictureHandlers::UploadToken(const Call& call, httplib::Response& res) {
    auto db = context_.pool->Acquire();
    Caller caller = sessions_.Authorize(*db, call.query.Get("Token"), true);
    std::string projectCode = "fn" + RandomHex(6);
    std::string pictureToken = Base64Encode(RandomBytes(32));
    std::int64_t now = context_.Now();
    // Each new token also sweeps out the expired ones, in the same transaction, so old rows do not
    // pile up.
    Transaction tx(*db);
    db->Prepare("DELETE FROM picture_tokens WHERE expires_at <= ?1").Bind(1, now).Run();
    // The row holds only the hash; the plain pair leaves in the reply and cannot be read back from
    // the table.
    db->Prepare("INSERT INTO picture_tokens(token_hash, user_id, expires_at) VALUES(?1, ?2, ?3)")
        .Bind(1, Sha256Hex(projectCode + ":" + pictureToken))
        .Bind(2, caller.userId)
        .Bind(3, now + kUploadTokenSeconds)
        .Run();
    tx.Commit();
    Json data;
    data["projectCode"] = projectCode;
    data["pictureToken"] = pictureToken;
    data["ExpiresIn"] = kUploadTokenSeconds;
    SendData(res, std::move(data));
}

void PictureHandlers::UploadPicture(const Call& call, httplib::Response& res) {
    std::string projectCode = call.query.Get("ProjectCode");
    std::string token = call.query.Get("Token");
    if (projectCode.empty() || token.empty()) throw Refused(Refusal::SignIn, "缺少上传参数，请重新获取");
    auto db = context_.pool->Acquire();
    Statement find = db->Prepare("SELECT user_id, expires_at FROM picture_tokens WHERE token_hash = ?1");
    find.Bind(1, Sha256Hex(projectCode + ":" + token));
    if (!find.Step()) throw Refused(Refusal::SignIn, "上传参数无效，请重新获取");
    // The same boundary as the sweep in UploadToken: a token made at 1000 expires at 1600, works
    // at 1599 and is refused at 1600. The row is left in place, so one pair serves several uploads
    // until then.
    if (find.Int(1) <= context_.Now()) throw Refused(Refusal::SignIn, "上传参数已过期，请重新获取");
    std::int64_t userId = find.Int(0);
    find.Reset();  // before the picture's row is written
    Json data;
    data["PictureName"] = pictures_.SaveUpload(*db, call.request.body, userId);
    SendData(res, std::move(data));
}

void PictureHandlers::MallUpload(const Call& call, httplib::Response& res) {
    // The mall upload carries no token; it takes only what passes the picture checks.
    auto db = context_.pool->Acquire();
    // The picture is stored without an owner, and the reply's data is the bare name, not an object
    // as in UploadPicture.
    SendData(res, pictures_.SaveUpload(*db, call.request.body, std::nullopt));
}

void PictureHandlers::ServePicture(const Call& call, httplib::Response& res) {
    auto db = context_.pool->Acquire();
    // Cuts by length without comparing, relying on the router to call this only for paths under
    // the registered prefix. What follows the folder is the picture name.
    pictures_.Serve(*db, call.request.path.substr(folderPrefix_.size()), res);
}

}  // namespace furnish::server
