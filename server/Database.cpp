#include "server/Database.h"

#include <atomic>

namespace furnish::server {

Transaction::Transaction(Database& db) : db_(db) {
    // A read still open on this connection would make BEGIN upgrade its snapshot to a write,
    // which fails at once (no busy wait) whenever another connection has written since. Reads
    // before a transaction are finished (run to their end or reset) first.
    if (std::string open = db.UnfinishedStatement(); !open.empty())
        throw DatabaseError("a transaction began while a read of its connection was open: " + open);
    db_.Begin();
    static std::atomic<std::uint64_t> last{0};
    db_.transactionId_ = ++last;
}

Transaction::~Transaction() {
    db_.transactionId_ = 0;
    if (!done_) {
        try {
            db_.Rollback();
        } catch (...) {
        }
    }
}

void Transaction::Commit() {
    db_.transactionId_ = 0;
    db_.Commit();
    done_ = true;
}

}  // namespace furnish::server
