/*
 * Declares the handler class that serves the account routes. Its private handlers are reached
 * through the callbacks Register adds, and they share the services given to the constructor. Those
 * are held by reference, so they must outlive this object.
 */
#pragma once

#include "server/Reply.h"
#include "server/Router.h"
#include "server/Sessions.h"
#include "server/SmsCodes.h"

namespace furnish::server {

class PictureStore;

// Sign-in, registration, token refresh, the user record, avatar and password changes, SMS codes
// and the agreement text.
class AccountHandlers {
public:
    AccountHandlers(ServiceContext& context, const Sessions& sessions, const SmsCodes& codes,
                    const PictureStore& pictures)
        : context_(context), sessions_(sessions), codes_(codes), pictures_(pictures) {}

    void Register(Router& router, const std::string& userBase, const std::string& arBase);

    // The failure that brings the count to this number sets the lock; a successful password or
    // code sign-in returns the count to 0.
    static constexpr int kMaxLoginFailures = 5;
    static constexpr int kLockSeconds = 15 * 60;

private:
    void Login(const Call& call, httplib::Response& res);
    void SmsCodeLogin(const Call& call, httplib::Response& res);
    void RegisterCustomer(const Call& call, httplib::Response& res);
    void RefreshToken(const Call& call, httplib::Response& res);
    void GetUserInfo(const Call& call, httplib::Response& res);
    void UpdateAvatar(const Call& call, httplib::Response& res);
    void UpdatePassword(const Call& call, httplib::Response& res);
    void ResetPassword(const Call& call, httplib::Response& res);
    void GetSmsCode(const Call& call, httplib::Response& res);
    void GetAgreement(const Call& call, httplib::Response& res);

    // Call it inside an open transaction and commit before replying, since it issues a token.
    Json SignedInData(Database& db, std::int64_t userId);

    ServiceContext& context_;
    const Sessions& sessions_;
    const SmsCodes& codes_;
    const PictureStore& pictures_;
};

}  // namespace furnish::server
