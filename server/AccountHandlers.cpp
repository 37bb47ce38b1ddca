/*
 * Answers the account requests against the users and tokens tables. Register ties each route to a
 * handler, which checks its input, borrows a pooled connection and either replies through SendData
 * or throws Refused. Handlers that take an SMS code check it before opening a transaction, then
 * consume it in the same transaction as their other writes, so the two take effect together.
 * Password hashing also stays ahead of the transaction, and a reply to a transaction is sent only
 * after its commit.
 */
#include "server/AccountHandlers.h"

#include "server/Crypto.h"
#include "server/EmbeddedFiles.h"
#include "server/JsonInput.h"
#include "server/PictureStore.h"
#include "server/ServiceContext.h"
#include "server/Validation.h"

namespace furnish::server {
namespace {

// 16384 bytes, passed with each POST route below; the GET routes pass 0.
constexpr std::size_t kSmallBody = 16 * 1024;

// The columns are read by position, counted from 0 while bound parameters count from 1, so a
// change to the SELECT list must be matched here. A missing row means the id came from a sign-in
// whose user is gone, hence the request to sign in again.
Json UserRecord(Database& db, std::int64_t userId) {
    Statement stmt = db.Prepare("SELECT id, name, phone, sex, avatar FROM users WHERE id = ?1");
    stmt.Bind(1, userId);
    if (!stmt.Step()) throw Refused(Refusal::SignIn, "登录信息已失效，请重新登录");
    Json user;
    user["Id"] = std::to_string(stmt.Int(0));
    user["UserName"] = stmt.Text(1);
    user["PhoneNo"] = stmt.Text(2);
    user["Sex"] = stmt.Text(3);
    user["PicturePath"] = stmt.Text(4);
    return user;
}

// Returns the number unchanged, so that callers can check and read it in one expression. An empty
// number gets a different message from a malformed one.
std::string RequirePhone(const std::string& phone) {
    if (phone.empty()) throw Refused(Refusal::Invalid, "请输入手机号");
    if (!IsPhoneNumber(phone)) throw Refused(Refusal::Invalid, "请输入正确的手机号");
    return phone;
}

// Returns the normalised digest, the form that goes into HashPassword. Login does not use this
// helper: there a malformed password has to end in the same refusal as a wrong one.
std::string RequireDigest(const std::string& password) {
    if (password.empty()) throw Refused(Refusal::Invalid, "请输入密码");
    auto digest = NormalisePasswordDigest(password);
    if (!digest) throw Refused(Refusal::Invalid, "密码格式错误，请更新应用后重试");
    return *digest;
}

std::optional<std::int64_t> UserByPhone(Database& db, const std::string& phone) {
    Statement stmt = db.Prepare("SELECT id FROM users WHERE phone = ?1");
    stmt.Bind(1, phone);
    if (!stmt.Step()) return std::nullopt;
    return stmt.Int(0);
}

}  // namespace

// The bases are joined to the paths as they stand, so they must bring their own slashes. The
// routes hold a pointer to this object, which must therefore outlive their use.
void AccountHandlers::Register(Router& router, const std::string& userBase, const std::string& arBase) {
    // Wraps a member function as a route callback; the pointers are copied into the inner lambda,
    // so it does not depend on this local one.
    auto bind = [this](void (AccountHandlers::*method)(const Call&, httplib::Response&)) {
        return [this, method](const Call& call, httplib::Response& res) { (this->*method)(call, res); };
    };
    router.Add("POST", userBase + "Api/ApiUser/Login", kSmallBody, bind(&AccountHandlers::Login));
    router.Add("POST", userBase + "Api/ApiUser/SmsCodeLogin", kSmallBody,
               bind(&AccountHandlers::SmsCodeLogin));
    router.Add("POST", userBase + "Api/ApiUser/RegisterCustomer", kSmallBody,
               bind(&AccountHandlers::RegisterCustomer));
    router.Add("GET", userBase + "Api/ApiUser/RefreshToken", 0, bind(&AccountHandlers::RefreshToken));
    router.Add("GET", userBase + "api/ApiUser/GetUserInfo", 0, bind(&AccountHandlers::GetUserInfo));
    router.Add("POST", userBase + "Api/ApiUser/UpdateAvatar", kSmallBody,
               bind(&AccountHandlers::UpdateAvatar));
    router.Add("POST", userBase + "Api/ApiUser/UpdatePassWordRandomCode", kSmallBody,
               bind(&AccountHandlers::UpdatePassword));
    router.Add("POST", userBase + "Api/ApiUser/ResetPassword", kSmallBody,
               bind(&AccountHandlers::ResetPassword));
    router.Add("GET", arBase + "api/BaseData/GetSmsCode", 0, bind(&AccountHandlers::GetSmsCode));
    router.Add("GET", arBase + "api/BaseData/GetAgreement", 0, bind(&AccountHandlers::GetAgreement));
}

// Both callers have a transaction open on this connection, so the token is issued within it,
// together with their reset of the failure count. UserRecord's members are merged beside Token in
// one flat object.
Json AccountHandlers::SignedInData(Database& db, std::int64_t userId) {
    Json data;
    data["Token"] = sessions_.Issue(db, userId);
    data.update(UserRecord(db, userId));
    return data;
}

void AccountHandlers::Login(const Call& call, httplib::Response& res) {
    Json body = ParseObjectBody(call.request.body);
    std::string account = TextMember(body, "UserAccount");
    std::string password = TextMember(body, "Password");
    if (account.empty() || password.empty()) throw Refused(Refusal::Invalid, "请输入手机号和密码");
    auto digest = NormalisePasswordDigest(password);

    auto db = context_.pool->Acquire();
    // One typed value may be either an account name or a phone. RegisterCustomer compares new
    // names and phones with both columns, so that the value does not match two users.
    Statement find = db->Prepare(
        "SELECT id, password_hash, locked_until FROM users WHERE account = ?1 OR phone = ?1 LIMIT 1");
    find.Bind(1, account);
    // The same refusal for an unknown account and a wrong password, so that the reply does not tell
    // which accounts exist.
    if (!find.Step()) throw Refused(Refusal::Invalid, "账号或密码错误");
    std::int64_t userId = find.Int(0);
    std::string stored = find.Text(1);
    // Read once, so that the lock test and a new lock's end use the same moment.
    std::int64_t now = context_.Now();
    std::int64_t lockedUntil = find.Int(2);
    // Finished before the transaction, which would otherwise have to upgrade this read's snapshot.
    find.Reset();
    // Tested before the password, so a locked account refuses even the right one. The minutes are
    // rounded up: 61 seconds left give (61 + 59) / 60 = 2, and 1 second gives 1.
    if (lockedUntil > now) {
        throw Refused(Refusal::TooMany, "密码错误次数过多，请" +
                                            std::to_string((lockedUntil - now + 59) / 60) +
                                            "分钟后再试或使用验证码重置密码");
    }
    // The slow hash runs outside any transaction, so that it holds no lock.
    bool matches = digest && VerifyPassword(*digest, stored);

    Transaction tx(*db);
    // The count is raised inside the UPDATE, not from a value read earlier, so simultaneous
    // failures each add one. With 4 stored, the next failure makes 5 and locks for 900 seconds.
    // The end of a lock does not clear the count, so one more failure then locks again.
    if (!matches) {
        db->Prepare(
              "UPDATE users SET failed_logins = failed_logins + 1, "
              "locked_until = CASE WHEN failed_logins + 1 >= ?2 THEN ?3 ELSE locked_until END WHERE id = ?1")
            .Bind(1, userId)
            .Bind(2, kMaxLoginFailures)
            .Bind(3, now + kLockSeconds)
            .Run();
        // Committed before the throw, so that the failure count outlasts the refusal.
        tx.Commit();
        throw Refused(Refusal::Invalid, "账号或密码错误");
    }
    db->Prepare("UPDATE users SET failed_logins = 0, locked_until = 0 WHERE id = ?1").Bind(1, userId).Run();
    Json data = SignedInData(*db, userId);
    tx.Commit();
    SendData(res, std::move(data));
}

// Although this is a POST, both values come from the query, not the body.
void AccountHandlers::SmsCodeLogin(const Call& call, httplib::Response& res) {
    std::string phone = RequirePhone(call.query.Get("PhoneNo"));
    std::string code = call.query.Get("phoneCode");
    auto db = context_.pool->Acquire();
    codes_.Check(*db, phone, code);
    Transaction tx(*db);
    auto userId = UserByPhone(*db, phone);
    // Thrown before Consume is reached, so an unregistered phone does not use up its code here.
    if (!userId) throw Refused(Refusal::NotFound, "该手机号尚未注册，请先注册");
    codes_.Consume(*db, phone, code);
    // No lock is tested on this path; a valid code signs in a user shut out by wrong passwords and
    // lifts that lock.
    db->Prepare("UPDATE users SET failed_logins = 0, locked_until = 0 WHERE id = ?1").Bind(1, *userId).Run();
    Json data = SignedInData(*db, *userId);
    tx.Commit();
    SendData(res, std::move(data));
}

void AccountHandlers::RegisterCustomer(const Call& call, httplib::Response& res) {
    Json body = ParseObjectBody(call.request.body);
    std::string phone = RequirePhone(TextMember(body, "PhoneNo"));
    std::string account = TextMember(body, "UserAccount");
    // Without a name of its own, the account is called by its phone number.
    if (account.empty()) account = phone;
    auto accountLength = Utf8Length(account);
    if (!accountLength || *accountLength > 32) throw Refused(Refusal::Invalid, "账号名称不能超过32个字符");
    std::string digest = RequireDigest(TextMember(body, "Password"));
    std::string code = call.query.Get("RandomCode");

    auto db = context_.pool->Acquire();
    // Compares crosswise as well: a new account name equal to someone's phone, or the reverse,
    // would leave Login's lookup with two candidates.
    auto taken = [&] {
        Statement stmt =
            db->Prepare("SELECT 1 FROM users WHERE phone = ?1 OR account = ?2 OR phone = ?2 OR account = ?1");
        stmt.Bind(1, phone).Bind(2, account);
        return stmt.Step();
    };
    // An early test that spares the code check and the slow hash; it runs again under the lock
    // because another registration may finish in between.
    if (taken()) throw Refused(Refusal::Conflict, "该手机号已注册，请直接登录");
    codes_.Check(*db, phone, code);
    std::string hash = HashPassword(digest, context_.options.passwordIterations);

    Transaction tx(*db);
    // Registrations are checked and written one at a time, so that two for one phone or account
    // name get the refusal rather than a failed insert.
    db->LockKey("registration");
    if (taken()) throw Refused(Refusal::Conflict, "该手机号已注册，请直接登录");
    codes_.Consume(*db, phone, code);
    db->Prepare(
          "INSERT INTO users(account, phone, name, password_hash, created_at) VALUES(?1, ?2, ?3, ?4, ?5)")
        .Bind(1, account)
        .Bind(2, phone)
        .Bind(3, account)
        .Bind(4, hash)
        .Bind(5, context_.Now())
        .Run();
    // The reply carries the new Id but no Token, so registering does not sign the user in.
    Json data;
    data["Id"] = std::to_string(db->LastInsertId());
    tx.Commit();
    SendData(res, std::move(data));
}

void AccountHandlers::RefreshToken(const Call& call, httplib::Response& res) {
    auto db = context_.pool->Acquire();
    Json data;
    // The old token goes straight to Refresh without Authorize, so Refresh alone decides whether
    // it may be renewed.
    data["Token"] = sessions_.Refresh(*db, call.query.Get("Token"));
    SendData(res, std::move(data));
}

void AccountHandlers::GetUserInfo(const Call& call, httplib::Response& res) {
    auto db = context_.pool->Acquire();
    Caller caller = sessions_.Authorize(*db, call.query.Get("Token"), true);
    SendData(res, UserRecord(*db, caller.userId));
}

void AccountHandlers::UpdateAvatar(const Call& call, httplib::Response& res) {
    auto db = context_.pool->Acquire();
    Caller caller = sessions_.Authorize(*db, call.query.Get("Token"), true);
    std::string avatar = call.query.Get("Avatar");
    if (avatar.empty()) throw Refused(Refusal::Invalid, "请选择头像图片");
    auto owner = pictures_.Owner(*db, avatar);
    // Owner 0 is open to every caller. Another user's picture gets the same refusal as a missing
    // one, so the reply does not reveal that it exists.
    if (!owner || (*owner != 0 && *owner != caller.userId))
        throw Refused(Refusal::NotFound, "头像图片不存在，请重新上传");
    db->Prepare("UPDATE users SET avatar = ?2 WHERE id = ?1").Bind(1, caller.userId).Bind(2, avatar).Run();
    SendData(res, "");
}

// Asks for both a signed-in caller and a code sent to that caller's own phone.
void AccountHandlers::UpdatePassword(const Call& call, httplib::Response& res) {
    auto db = context_.pool->Acquire();
    Caller caller = sessions_.Authorize(*db, call.query.Get("Token"), true);
    std::string phone = RequirePhone(call.query.Get("PhoneNo"));
    std::string digest = RequireDigest(call.query.Get("NewPassword"));
    std::string code = call.query.Get("RandomCode");
    // An unregistered phone gives an empty optional, which equals no user id, so it is refused
    // here too.
    if (UserByPhone(*db, phone) != caller.userId) throw Refused(Refusal::Invalid, "手机号与当前账号不一致");
    codes_.Check(*db, phone, code);
    std::string hash = HashPassword(digest, context_.options.passwordIterations);

    Transaction tx(*db);
    codes_.Consume(*db, phone, code);
    db->Prepare("UPDATE users SET password_hash = ?2, failed_logins = 0, locked_until = 0 WHERE id = ?1")
        .Bind(1, caller.userId)
        .Bind(2, hash)
        .Run();
    // Other sign-ins of this account end with the old password; this one goes on.
    db->Prepare("DELETE FROM tokens WHERE user_id = ?1 AND token_hash <> ?2")
        .Bind(1, caller.userId)
        .Bind(2, caller.tokenHash)
        .Run();
    tx.Commit();
    // Follows the commit, when the deletions above are in the table for later lookups to see.
    sessions_.ForgetUser(caller.userId);
    SendData(res, "");
}

// For users who cannot sign in: the SMS code stands in for a token, and the phone alone selects
// the account.
void AccountHandlers::ResetPassword(const Call& call, httplib::Response& res) {
    std::string phone = RequirePhone(call.query.Get("PhoneNo"));
    std::string digest = RequireDigest(call.query.Get("NewPassword"));
    std::string code = call.query.Get("RandomCode");
    auto db = context_.pool->Acquire();
    codes_.Check(*db, phone, code);
    std::string hash = HashPassword(digest, context_.options.passwordIterations);

    Transaction tx(*db);
    auto userId = UserByPhone(*db, phone);
    if (!userId) throw Refused(Refusal::NotFound, "该手机号尚未注册，请先注册");
    codes_.Consume(*db, phone, code);
    // Clearing the lock lets the new password work at once, as Login's lock message promises.
    db->Prepare("UPDATE users SET password_hash = ?2, failed_logins = 0, locked_until = 0 WHERE id = ?1")
        .Bind(1, *userId)
        .Bind(2, hash)
        .Run();
    tx.Commit();
    SendData(res, "");
}

// Does not ask whether the phone is registered, because RegisterCustomer needs a code before the
// user exists.
void AccountHandlers::GetSmsCode(const Call& call, httplib::Response& res) {
    std::string phone = RequirePhone(call.query.Get("phoneNo"));
    auto db = context_.pool->Acquire();
    codes_.Send(*db, phone);
    SendData(res, "");
}

// Needs neither a token nor the database.
void AccountHandlers::GetAgreement(const Call&, httplib::Response& res) {
    Json data;
    data["AgreementContent"] = std::string(AgreementText());
    data["AgreementUrl"] = context_.endpoints.ArIP + "Agreement";
    SendData(res, std::move(data));
}

}  // namespace furnish::server
