#include "server/SqliteDatabase.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace furnish::server {
namespace {

// Called while another connection holds the write lock, `tries` times before for this wait. Most
// write transactions here take well under a millisecond, so the first waits are short (20 us,
// doubling up to 5 ms; SQLite's own busy timeout starts at 1 ms). Gives up after about 10 s.
int WaitForWriteLock(void*, int tries) {
    constexpr int kGiveUpAfter = 2010;  // the first nine waits take 5 ms, then 5 ms each
    if (tries >= kGiveUpAfter) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(std::min(5000, 20 << std::min(tries, 8))));
    return 1;
}

DatabaseError Failure(sqlite3* db) {
    return DatabaseError(std::string("sqlite: ") + (db ? sqlite3_errmsg(db) : "out of memory"));
}

class SqliteStatement final : public StatementBackend {
public:
    // Taken from the connection's cache when this text has run on it before.
    SqliteStatement(sqlite3* db, std::string_view sql, SqliteStatementCache& cache) : db_(db), cache_(cache) {
        stmt_ = cache_.Take(sql);
        if (stmt_) return;
        if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &stmt_, nullptr) != SQLITE_OK)
            throw Failure(db);
    }
    ~SqliteStatement() override { cache_.Give(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void Bind(int index, std::string_view text) override {
        Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    }
    void Bind(int index, std::int64_t value) override { Check(sqlite3_bind_int64(stmt_, index, value)); }
    void Bind(int index, double value) override { Check(sqlite3_bind_double(stmt_, index, value)); }
    void BindBlob(int index, const std::vector<unsigned char>& bytes) override {
        Check(sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    }
    void BindNull(int index) override { Check(sqlite3_bind_null(stmt_, index)); }

    bool Step() override {
        // A write outside a transaction upgrades the connection's read snapshot, which fails at
        // once when another connection has written since that snapshot began: the reads of this
        // connection must be finished first (see Transaction).
        if (!sqlite3_stmt_busy(stmt_) && !sqlite3_stmt_readonly(stmt_) && sqlite3_get_autocommit(db_)) {
            for (sqlite3_stmt* other = sqlite3_next_stmt(db_, nullptr); other;
                 other = sqlite3_next_stmt(db_, other))
                if (other != stmt_ && sqlite3_stmt_busy(other))
                    throw DatabaseError(
                        std::string("a write began while a read of its connection was open: ") +
                        sqlite3_sql(other));
        }
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw Failure(db_);
    }
    void Reset() override {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    std::string Text(int column) const override {
        const unsigned char* text = sqlite3_column_text(stmt_, column);
        if (!text) return {};
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }
    std::vector<unsigned char> Blob(int column) const override {
        const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
        if (!data) return {};
        return std::vector<unsigned char>(data, data + sqlite3_column_bytes(stmt_, column));
    }
    std::int64_t Int(int column) const override { return sqlite3_column_int64(stmt_, column); }
    double Double(int column) const override { return sqlite3_column_double(stmt_, column); }
    bool IsNull(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

private:
    void Check(int rc) const {
        if (rc != SQLITE_OK) throw Failure(db_);
    }

    sqlite3* db_;
    SqliteStatementCache& cache_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

SqliteStatementCache::~SqliteStatementCache() {
    for (auto& [text, statements] : idle_)
        for (sqlite3_stmt* stmt : statements)
            sqlite3_finalize(stmt);
}

sqlite3_stmt* SqliteStatementCache::Take(std::string_view sql) {
    auto found = idle_.find(sql);
    if (found == idle_.end() || found->second.empty()) return nullptr;
    sqlite3_stmt* stmt = found->second.back();
    found->second.pop_back();
    return stmt;
}

void SqliteStatementCache::Give(sqlite3_stmt* stmt) {
    if (!stmt) return;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    std::string_view text = sqlite3_sql(stmt);
    auto found = idle_.find(text);
    if (found == idle_.end() && idle_.size() < kMaxTexts)
        found = idle_.emplace(std::string(text), std::vector<sqlite3_stmt*>{}).first;
    if (found == idle_.end() || found->second.size() >= kMaxCopies) {
        sqlite3_finalize(stmt);
        return;
    }
    found->second.push_back(stmt);
}

SqliteDatabase::SqliteDatabase(const std::string& path, std::shared_ptr<SqliteCheckpoints> checkpoints)
    : checkpoints_(std::move(checkpoints)) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        DatabaseError error = db_ ? Failure(db_) : DatabaseError("sqlite: cannot open database");
        sqlite3_close(db_);
        db_ = nullptr;
        throw error;
    }
    sqlite3_busy_handler(db_, WaitForWriteLock, nullptr);
    // Commits reach the log without waiting for the disk (a crash of the program loses nothing
    // committed; checkpoints flush); a log emptied by a checkpoint is cut back to 64 MB. (Mapping
    // the file into memory made reads slower here: every connection maps it anew each time the
    // file grows.)
    Exec(
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
        "PRAGMA journal_size_limit=67108864;");
    if (checkpoints_) checkpoints_->Attach(db_);
}

SqliteDatabase::~SqliteDatabase() {
    cache_.reset();  // its statements are finalised before the connection closes
    sqlite3_close(db_);
}

Statement SqliteDatabase::Prepare(std::string_view sql) {
    return Statement(std::make_unique<SqliteStatement>(db_, sql, *cache_));
}

void SqliteDatabase::Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "exec failed";
        sqlite3_free(error);
        throw DatabaseError("sqlite: " + message);
    }
}

std::string SqliteDatabase::UnfinishedStatement() const {
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db_, nullptr); stmt; stmt = sqlite3_next_stmt(db_, stmt))
        if (sqlite3_stmt_busy(stmt)) return sqlite3_sql(stmt);
    return {};
}

void SqliteDatabase::Begin() {
    // IMMEDIATE takes the write lock up front, so that two writers never deadlock on an upgrade.
    Exec("BEGIN IMMEDIATE");
    writing_ = true;
}

void SqliteDatabase::Commit() {
    Exec("COMMIT");
    writing_ = false;
}

void SqliteDatabase::Rollback() {
    if (!writing_) return;
    writing_ = false;
    Exec("ROLLBACK");
}

int SqliteDatabase::SchemaVersion() {
    Statement stmt = Prepare("PRAGMA user_version");
    return stmt.Step() ? static_cast<int>(stmt.Int(0)) : 0;
}

void SqliteDatabase::SetSchemaVersion(int version) {
    Exec("PRAGMA user_version=" + std::to_string(version));
}

}  // namespace furnish::server
