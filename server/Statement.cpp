/*
 * Runs prepared SQLite statements and keeps finished ones for reuse by their text. A Statement
 * takes an idle handle from the cache it was given, or prepares a new one, and gives the handle
 * back when it is destroyed or assigned over. Without a cache it finalises the handle itself. The
 * cache must outlive the statements that point to it. A failed prepare, bind or step throws
 * SqliteError with the connection's message.
 */
#include "server/Statement.h"

#include "server/SqliteError.h"

#include <utility>

namespace furnish::server {

// Reaches idle handles only: one lent out by Take is not in the map. This has to run before the
// connection closes, since sqlite3_close refuses while statements remain.
StatementCache::~StatementCache() {
    for (auto& [text, statements] : idle_)
        for (sqlite3_stmt* stmt : statements)
            sqlite3_finalize(stmt);
}

sqlite3_stmt* StatementCache::Take(std::string_view sql) {
    auto found = idle_.find(sql);
    // A text's entry stays, with an empty list, while its handles are lent out.
    if (found == idle_.end() || found->second.empty()) return nullptr;
    sqlite3_stmt* stmt = found->second.back();
    found->second.pop_back();
    return stmt;
}

void StatementCache::Give(sqlite3_stmt* stmt) {
    // Ends any read still open, so an idle handle holds no snapshot. Resetting alone would keep
    // the bound values.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    std::string_view text = sqlite3_sql(stmt);
    auto found = idle_.find(text);
    if (found == idle_.end()) {
        // Entries are never removed, so once kMaxTexts texts are held, a new one is finalised
        // instead of kept.
        if (idle_.size() >= kMaxTexts) {
            sqlite3_finalize(stmt);
            return;
        }
        // The key is a copy because `text` points into memory owned by the statement.
        found = idle_.emplace(std::string(text), std::vector<sqlite3_stmt*>{}).first;
    }
    found->second.push_back(stmt);
}

Statement::Statement(sqlite3* db, std::string_view sql, StatementCache* cache) : db_(db), cache_(cache) {
    if (cache_) stmt_ = cache_->Take(sql);
    if (stmt_) return;
    const unsigned flags = cache_ ? SQLITE_PREPARE_PERSISTENT : 0;
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &stmt_, nullptr) !=
        SQLITE_OK) {
        // SQLite leaves stmt_ null on failure, so nothing leaks although the destructor won't run.
        throw SqliteError(sqlite3_errmsg(db));
    }
}

Statement::~Statement() {
    Release();
}

void Statement::Release() {
    if (!stmt_) return;
    if (cache_) {
        // Nulling stmt_ makes a second Release do nothing, as in a moved-from Statement.
        cache_->Give(std::exchange(stmt_, nullptr));
    } else {
        sqlite3_finalize(std::exchange(stmt_, nullptr));
    }
}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      cache_(std::exchange(other.cache_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The handle held so far goes back first; overwriting it would leak it.
        Release();
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        cache_ = std::exchange(other.cache_, nullptr);
    }
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before Step.
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        throw SqliteError(sqlite3_errmsg(db_));
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) throw SqliteError(sqlite3_errmsg(db_));
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) throw SqliteError(sqlite3_errmsg(db_));
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) throw SqliteError(sqlite3_errmsg(db_));
    return *this;
}

bool Statement::Step() {
    // A write outside a transaction upgrades the connection's read snapshot, which fails at once
    // when another connection has written since that snapshot began: the reads of this connection
    // must be finished first (see Transaction).
    if (!sqlite3_stmt_busy(stmt_) && !sqlite3_stmt_readonly(stmt_) && sqlite3_get_autocommit(db_)) {
        for (sqlite3_stmt* other = sqlite3_next_stmt(db_, nullptr); other;
             other = sqlite3_next_stmt(db_, other))
            if (other != stmt_ && sqlite3_stmt_busy(other))
                throw SqliteError(std::string("a write began while a read of its connection was open: ") +
                                  sqlite3_sql(other));
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqliteError(sqlite3_errmsg(db_));
}

void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::string Statement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (!text) return {};
    // Sized by the byte count, so embedded zero bytes survive; it is asked after the conversion to
    // text, which can change it.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}
double Statement::Double(int column) const {
    return sqlite3_column_double(stmt_, column);
}
bool Statement::IsNull(int column) const {
    // Ask this before Text, Int or Double: SQLite leaves the type undefined after a conversion.
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

}  // namespace furnish::server
