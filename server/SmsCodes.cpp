/*
 * Sends, checks and uses up one-time SMS codes, with the newest row of a phone as its only live
 * code. All three methods take the same per-phone lock before reading that row, so limits and
 * counters hold under parallel requests. Send and Check open their own transactions, while Consume
 * relies on the caller's.
 */
#include "server/SmsCodes.h"

#include "server/Crypto.h"
#include "server/Reply.h"
#include "server/ServiceContext.h"

#include <fstream>

namespace furnish::server {
namespace {

// Hashing the phone along with the code ties the hash to that number, so equal codes for two
// phones are stored differently.
std::string CodeHash(const std::string& phone, const std::string& code) {
    return Sha256Hex(phone + ":" + code);
}

struct LastCode {
    std::int64_t id;
    std::string hash;
    std::int64_t expiresAt;
    bool used;
    std::int64_t failures;
};

LastCode FindLast(Database& db, const std::string& phone) {
    Statement stmt = db.Prepare(
        "SELECT id, code_hash, expires_at, used, failures FROM sms_codes WHERE phone = ?1 ORDER BY id DESC "
        "LIMIT 1");
    stmt.Bind(1, phone);
    if (!stmt.Step()) throw Refused(Refusal::Invalid, "请先获取验证码");
    return LastCode{stmt.Int(0), stmt.Text(1), stmt.Int(2), stmt.Int(3) != 0, stmt.Int(4)};
}

}  // namespace

void SmsCodes::Send(Database& db, const std::string& phone) const {
    std::int64_t now = context_.Now();
    Transaction tx(db);
    // Two services answering at once for one phone would both see no recent code.
    db.LockKey("sms:" + phone);
    Statement last =
        db.Prepare("SELECT MAX(sent_at), COUNT(*) FROM sms_codes WHERE phone = ?1 AND sent_at > ?2");
    last.Bind(1, phone).Bind(2, now - 24 * 3600);
    last.Step();
    // MAX over no rows is NULL, meaning nothing was sent in the last 24 hours. A code sent 45
    // seconds ago gives a wait of 15; after exactly 60 a new one is allowed.
    if (!last.IsNull(0) && now - last.Int(0) < kResendSeconds) {
        throw Refused(
            Refusal::TooMany,
            "验证码发送过于频繁，请" + std::to_string(kResendSeconds - (now - last.Int(0))) + "秒后再试");
    }
    if (last.Int(1) >= kDailyLimit) throw Refused(Refusal::TooMany, "今日验证码发送次数已达上限，请明天再试");

    std::string code = RandomDigits(6);
    db.Prepare("INSERT INTO sms_codes(phone, code_hash, sent_at, expires_at) VALUES(?1, ?2, ?3, ?4)")
        .Bind(1, phone)
        .Bind(2, CodeHash(phone, code))
        .Bind(3, now)
        .Bind(4, now + kValidSeconds)
        .Run();
    {
        Json line;
        line["PhoneNo"] = phone;
        line["Code"] = code;
        line["Time"] = context_.NowText();
        // Written before the commit, so a failed write throws without the new code being
        // committed. The mutex keeps lines of parallel sends whole.
        std::lock_guard lock(context_.outboxMutex);
        std::ofstream outbox(context_.outboxFile, std::ios::app | std::ios::binary);
        outbox << line.dump() << '\n';
        outbox.flush();
        if (!outbox) throw Refused(Refusal::Internal, "验证码发送失败，请稍后再试");
    }
    tx.Commit();
    context_.Log("SMS code " + code + " sent to " + phone);
}

void SmsCodes::Check(Database& db, const std::string& phone, const std::string& code) const {
    if (code.empty()) throw Refused(Refusal::Invalid, "请输入验证码");
    Transaction tx(db);
    // Wrong tries are counted one at a time, so that parallel guesses get no more than five.
    db.LockKey("sms:" + phone);
    LastCode last = FindLast(db, phone);
    if (last.used) throw Refused(Refusal::Invalid, "验证码已使用，请重新获取");
    if (last.expiresAt <= context_.Now()) throw Refused(Refusal::Invalid, "验证码已过期，请重新获取");
    if (last.failures >= kMaxFailures) throw Refused(Refusal::TooMany, "验证码错误次数过多，请重新获取");
    if (!ConstantTimeEquals(last.hash, CodeHash(phone, code))) {
        db.Prepare("UPDATE sms_codes SET failures = failures + 1 WHERE id = ?1").Bind(1, last.id).Run();
        // Committed before the throw, otherwise the failed try would not be counted. After the
        // fifth, even the right code is refused.
        tx.Commit();
        throw Refused(Refusal::Invalid, "验证码错误");
    }
}

void SmsCodes::Consume(Database& db, const std::string& phone, const std::string& code) const {
    // A code is used once, also by two requests that carry it at the same time.
    db.LockKey("sms:" + phone);
    LastCode last = FindLast(db, phone);
    // Everything is tested again because another request may have used the code, or a newer one
    // may have been sent, since Check. A mismatch here does not raise the failure count.
    if (last.used || last.expiresAt <= context_.Now() || last.failures >= kMaxFailures ||
        !ConstantTimeEquals(last.hash, CodeHash(phone, code))) {
        throw Refused(Refusal::Invalid, "验证码已失效，请重新获取");
    }
    db.Prepare("UPDATE sms_codes SET used = 1 WHERE id = ?1").Bind(1, last.id).Run();
}

}  // namespace furnish::server
