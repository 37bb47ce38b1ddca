#pragma once

#include "server/Database.h"

#include <string>

namespace furnish::server {

struct ServiceContext;

// Six-digit SMS codes: valid five minutes, one per phone every 60 seconds and ten a day, single
// use, and void after five wrong tries. No SMS gateway exists, so a sent code goes to the outbox
// file (one JSON object a line) and to the log. Codes are stored only as hashes.
class SmsCodes {
public:
    static constexpr int kValidSeconds = 300;
    static constexpr int kResendSeconds = 60;
    static constexpr int kDailyLimit = 10;
    static constexpr int kMaxFailures = 5;

    explicit SmsCodes(ServiceContext& context) : context_(context) {}

    void Send(Database& db, const std::string& phone) const;
    // Refuses unless code is the last one sent to phone, unused and unexpired. A wrong code is
    // counted in a transaction of its own, so the count survives the refusal.
    void Check(Database& db, const std::string& phone, const std::string& code) const;
    // Marks the code used; to be called inside the transaction that does the guarded work, after
    // Check, so that the work and the use of the code commit together.
    void Consume(Database& db, const std::string& phone, const std::string& code) const;

private:
    ServiceContext& context_;
};

}  // namespace furnish::server
