/*
 * Turns an access token into a caller and issues or replaces tokens. Authorize asks the shared
 * cache first and falls back to the tokens table, which is searched by the token's hash. Refresh
 * combines Authorize and Issue in one transaction and clears the user's cached entries after the
 * commit.
 */
#include "server/Sessions.h"

#include "server/Crypto.h"
#include "server/Reply.h"
#include "server/ServiceContext.h"

namespace furnish::server {
namespace {

constexpr std::int64_t kRefreshGraceSeconds = 60;

}  // namespace

Sessions::Sessions(ServiceContext& context) : context_(context) {}

Caller Sessions::Authorize(Database& db, const std::string& token, bool requireUser) const {
    if (token.empty()) throw Refused(Refusal::SignIn, "请先登录");
    if (ConstantTimeEquals(token, context_.options.defaultToken)) {
        if (requireUser) throw Refused(Refusal::SignIn, "请先登录");
        return Caller{};
    }
    const auto now = context_.clock->Now();
    const std::chrono::milliseconds keepFor = context_.options.tokenCacheTime;
    std::optional<TokenCache::Entry> entry = cache_.Find(token, now, keepFor);
    if (!entry) {
        // Read before the query, so the number handed to Put dates from before the row was read.
        const std::uint64_t generation = cache_.Generation();
        std::string hash = Sha256Hex(token);
        Statement stmt = db.Prepare("SELECT user_id, expires_at FROM tokens WHERE token_hash = ?1");
        stmt.Bind(1, hash);
        if (!stmt.Step()) throw Refused(Refusal::SignIn, "登录信息已失效，请重新登录");
        entry = TokenCache::Entry{stmt.Int(0), std::move(hash), stmt.Int(1)};
        cache_.Put(token, *entry, now, generation, keepFor);
    }
    // Cached entries pass this test too, so caching never extends a token's life. A token is
    // already expired in the second its expiry names.
    if (entry->expiresAt <= context_.Now()) throw Refused(Refusal::SignIn, "登录已过期，请重新登录");
    return Caller{entry->userId, std::move(entry->tokenHash)};
}

void Sessions::ForgetUser(std::int64_t userId) const {
    cache_.ForgetUser(userId);
}

std::string Sessions::Issue(Database& db, std::int64_t userId) const {
    std::string token = Base64Encode(RandomBytes(32));
    std::int64_t now = context_.Now();
    db.Prepare("DELETE FROM tokens WHERE user_id = ?1 AND expires_at <= ?2")
        .Bind(1, userId)
        .Bind(2, now)
        .Run();
    db.Prepare("INSERT INTO tokens(token_hash, user_id, issued_at, expires_at) VALUES(?1, ?2, ?3, ?4)")
        .Bind(1, Sha256Hex(token))
        .Bind(2, userId)
        .Bind(3, now)
        .Bind(4, now + static_cast<std::int64_t>(context_.options.tokenLifetime.count()))
        .Run();
    return token;
}

std::string Sessions::Refresh(Database& db, const std::string& token) const {
    Transaction tx(db);
    Caller caller = Authorize(db, token, true);
    std::string fresh = Issue(db, caller.userId);
    // The expiry is only ever lowered. At time 1000 an old token due at 5000 now ends at 1060,
    // while one due at 1030 keeps 1030.
    db.Prepare(
          "UPDATE tokens SET expires_at = CASE WHEN expires_at < ?2 THEN expires_at ELSE ?2 END WHERE "
          "token_hash = ?1")
        .Bind(1, caller.tokenHash)
        .Bind(2, context_.Now() + kRefreshGraceSeconds)
        .Run();
    tx.Commit();
    // Must follow the commit: forgotten earlier, the old expiry could be read and cached again by
    // a parallel request.
    ForgetUser(caller.userId);
    return fresh;
}

}  // namespace furnish::server
