/*
 * Runs SQL written with SQLite's numbered question marks on PostgreSQL, through one libpq
 * connection. Prepare only rewrites the text; bound values collect in the statement, the first
 * Step sends them and fetches the whole result, and later Steps walk its rows. Statements share
 * their database object's cache of prepared names, its transaction flag and its list of statements
 * standing on a row, which lets a write outside a transaction be refused while another read is
 * open. A statement refers back to its database object, so it must be destroyed first.
 */
#include "server/PostgresDatabase.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <regex>

namespace furnish::server {
namespace {

// PostgreSQL's fixed OIDs for built-in types, sent with a parameter to declare its type; 0 leaves
// the server to infer it.
constexpr Oid kInt8 = 20;
constexpr Oid kFloat8 = 701;
constexpr Oid kBytea = 17;
// The advisory lock that migrations and seeding hold ("Furn").
constexpr long long kSchemaLock = 0x4675726e;

// Builds the exception but leaves throwing to the caller. The message is copied, so the connection
// or result may be freed afterwards.
DatabaseError Failure(PGconn* conn, const PGresult* result = nullptr) {
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return DatabaseError("postgresql: " + (message.empty() ? std::string("connection failed") : message));
}

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Takes ownership before checking, so the result is cleared on the throwing paths too. A null
// result carries no message of its own, hence the connection's.
Result Checked(PGconn* conn, PGresult* raw) {
    Result result(raw);
    if (!result) throw Failure(conn);
    ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw Failure(conn, result.get());
    return result;
}

// Judges by the first word, past blanks and opening parentheses: "(select 1)" is a read, while a
// statement starting with WITH counts as a write. Text without a word to find counts as a read.
bool IsRead(std::string_view sql) {
    std::size_t start = sql.find_first_not_of(" \t\r\n(");
    if (start == std::string_view::npos) return true;
    std::string word;
    for (std::size_t i = start; i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])); ++i)
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i])));
    return word == "SELECT" || word == "VALUES";
}

class PostgresStatement final : public StatementBackend {
public:
    PostgresStatement(PostgresDatabase& db, std::string_view sql)
        : db_(db), sql_(PostgresParameters(sql)), read_(IsRead(sql)) {}
    // The database object's open list holds pointers to this statement and its sql_, which would
    // dangle if the entry stayed. Copying is deleted because entries go by address.
    ~PostgresStatement() override { db_.Finished(this); }
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    void Bind(int index, std::string_view text) override { Set(index, std::string(text), 0, 0); }
    void Bind(int index, std::int64_t value) override { Set(index, std::to_string(value), kInt8, 0); }
    void Bind(int index, double value) override {
        char text[32];
        // 17 significant digits bring a double back exactly, and the longest such text, 24
        // characters, fits the buffer.
        std::snprintf(text, sizeof text, "%.17g", value);
        Set(index, text, kFloat8, 0);
    }
    void BindBlob(int index, const std::vector<unsigned char>& bytes) override {
        // Format 1 is binary: the bytes travel unescaped, zeros included, with their length sent
        // alongside.
        Set(index, std::string(bytes.begin(), bytes.end()), kBytea, 1);
    }
    void BindNull(int index) override { Set(index, std::nullopt, 0, 0); }

    bool Step() override {
        if (!result_) Execute();
        // row_ starts at -1, so the first Step lands on row 0. With two rows, Steps give 0, 1,
        // then false; a command without rows gives false at once.
        if (++row_ < PQntuples(result_.get())) {
            db_.Opened(this, &sql_);
            return true;
        }
        db_.Finished(this);
        // Pins the position just past the end, so further Steps keep returning false without
        // running the statement again.
        row_ = PQntuples(result_.get());
        return false;
    }
    void Reset() override {
        db_.Finished(this);
        result_.reset();
        row_ = -1;
        // Bound values go as well, so parameters must be bound again before the next Step.
        values_.clear();
        types_.clear();
        formats_.clear();
    }

    std::string Text(int column) const override {
        if (!HasRow()) return {};
        return std::string(PQgetvalue(result_.get(), row_, column),
                           static_cast<std::size_t>(PQgetlength(result_.get(), row_, column)));
    }
    std::vector<unsigned char> Blob(int column) const override {
        if (!HasRow() || PQgetisnull(result_.get(), row_, column)) return {};
        std::size_t length = 0;
        // Results are requested as text, so a bytea column arrives escaped. libpq allocates the
        // decoded copy, which PQfreemem must release.
        unsigned char* bytes = PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(PQgetvalue(result_.get(), row_, column)), &length);
        if (!bytes) throw DatabaseError("postgresql: out of memory");
        std::vector<unsigned char> out(bytes, bytes + length);
        PQfreemem(bytes);
        return out;
    }
    std::int64_t Int(int column) const override {
        if (!HasRow()) return 0;
        const char* text = PQgetvalue(result_.get(), row_, column);
        if (text[0] == 't') return 1;  // a boolean
        if (text[0] == 'f') return 0;
        std::int64_t value = 0;
        // Parsing stops at the first character that doesn't fit: "12.5" gives 12. A null column
        // reads as empty text and so gives 0, as does a number too large for 64 bits.
        std::from_chars(text, text + std::char_traits<char>::length(text), value);
        return value;
    }
    double Double(int column) const override {
        if (!HasRow()) return 0;
        return std::strtod(PQgetvalue(result_.get(), row_, column), nullptr);
    }
    bool IsNull(int column) const override { return !HasRow() || PQgetisnull(result_.get(), row_, column); }

private:
    bool HasRow() const { return result_ && row_ >= 0 && row_ < PQntuples(result_.get()); }

    void Set(int index, std::optional<std::string> value, Oid type, int format) {
        if (index < 1 || index > 1000) throw DatabaseError("postgresql: parameter index out of range");
        auto size = static_cast<std::size_t>(index);
        // The three arrays stay the same length and grow to the highest index bound. Binding 3
        // first leaves 1 and 2 as nulls of undeclared type until they are set.
        if (values_.size() < size) {
            values_.resize(size);
            types_.resize(size, 0);
            formats_.resize(size, 0);
        }
        values_[size - 1] = std::move(value);
        types_[size - 1] = type;
        formats_[size - 1] = format;
    }

    void Execute() {
        // The same rule as SQLite's (Database::UnfinishedStatement), so that a handler that
        // breaks it fails on either backend.
        if (!read_ && !db_.InTransaction()) {
            // Inside a transaction this check is skipped, so there a write may run while another
            // statement is still on a row.
            if (std::string open = db_.OpenOtherThan(this); !open.empty())
                throw DatabaseError("a write began while a read of its connection was open: " + open);
        }
        std::vector<const char*> values(values_.size());
        std::vector<int> lengths(values_.size());
        for (std::size_t i = 0; i < values_.size(); ++i) {
            // A null pointer is how libpq is told of SQL NULL; an empty string still has a
            // non-null pointer and stays distinct. The pointers borrow from values_, which must
            // not change until the call returns.
            values[i] = values_[i] ? values_[i]->data() : nullptr;
            lengths[i] = values_[i] ? static_cast<int>(values_[i]->size()) : 0;
        }
        const int count = static_cast<int>(values_.size());
        // An empty name means the cache is full; the statement then runs unprepared, with its
        // types sent along.
        const std::string prepared = db_.PreparedName(sql_, types_);
        result_ =
            Checked(db_.Connection(),
                    prepared.empty() ? PQexecParams(db_.Connection(), sql_.c_str(), count, types_.data(),
                                                    values.data(), lengths.data(), formats_.data(), 0)
                                     : PQexecPrepared(db_.Connection(), prepared.c_str(), count,
                                                      values.data(), lengths.data(), formats_.data(), 0));
        row_ = -1;
    }

    PostgresDatabase& db_;
    std::string sql_;
    bool read_;
    std::vector<std::optional<std::string>> values_;
    std::vector<Oid> types_;
    std::vector<int> formats_;
    Result result_;
    int row_ = -1;
};

}  // namespace

// Turns "id = ?1 AND name = '?'" into "id = $1 AND name = '?'": marks inside quotes stay. A
// doubled quote closes and reopens the quoted part, so it needs no case of its own. The digits are
// copied, so parameters must be numbered.
std::string PostgresParameters(std::string_view sql) {
    std::string out;
    out.reserve(sql.size());
    char quote = 0;
    for (char c : sql) {
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else {
            out += c == '?' ? '$' : c;
        }
    }
    return out;
}

PostgresDatabase::PostgresDatabase(const std::string& uri) {
    conn_ = PQconnectdb(uri.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        // The message must be taken before PQfinish frees the connection. The destructor doesn't
        // run when a constructor throws, so the connection is closed here.
        DatabaseError error = conn_ ? Failure(conn_) : DatabaseError("postgresql: out of memory");
        PQfinish(conn_);
        conn_ = nullptr;
        throw error;
    }
    // Notices ("relation already exists, skipping") are not errors and not for the log.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    if (PQsetClientEncoding(conn_, "UTF8") != 0) {
        DatabaseError error = Failure(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw error;
    }
}

PostgresDatabase::~PostgresDatabase() {
    PQfinish(conn_);
}

// Nothing reaches the server yet: mistakes in the SQL surface at the first Step.
Statement PostgresDatabase::Prepare(std::string_view sql) {
    return Statement(std::make_unique<PostgresStatement>(*this, sql));
}

// Sends the text as it is, without rewriting parameter marks; PQexec accepts several statements
// separated by semicolons.
void PostgresDatabase::Exec(const std::string& sql) {
    Checked(conn_, PQexec(conn_, sql.c_str()));
}

std::int64_t PostgresDatabase::LastInsertId() {
    // lastval() is the session's latest value from any sequence, so this must be called before
    // another insert draws one. Save asks for the plan's id before inserting its models.
    Statement stmt = Prepare("SELECT lastval()");
    return stmt.Step() ? stmt.Int(0) : 0;
}

std::string PostgresDatabase::PreparedName(const std::string& sql, const std::vector<Oid>& types) {
    // The types belong to the key because a prepared statement fixes them: one text bound once
    // with an integer and once with text needs two entries.
    std::string key(reinterpret_cast<const char*>(types.data()), types.size() * sizeof(Oid));
    key += '\0';
    key += sql;
    if (auto found = prepared_.find(key); found != prepared_.end()) return found->second;
    if (prepared_.size() >= kMaxPrepared) return {};
    std::string name = "furnish_" + std::to_string(prepared_.size() + 1);
    Checked(conn_, PQprepare(conn_, name.c_str(), sql.c_str(), static_cast<int>(types.size()), types.data()));
    // Remembered only after the server accepted it, so a failed prepare is tried again next time.
    // Prepared statements survive a rollback, and so may these entries.
    prepared_.emplace(std::move(key), name);
    return name;
}

void PostgresDatabase::Opened(const void* statement, const std::string* sql) {
    // Step reports each row it reaches, but a statement is listed once.
    for (const Open& open : open_)
        if (open.statement == statement) return;
    open_.push_back(Open{statement, sql});
}

void PostgresDatabase::Finished(const void* statement) {
    std::erase_if(open_, [&](const Open& open) { return open.statement == statement; });
}

std::string PostgresDatabase::OpenOtherThan(const void* statement) const {
    for (const Open& open : open_)
        if (open.statement != statement) return *open.sql;
    return {};
}

std::string PostgresDatabase::UnfinishedStatement() const {
    return open_.empty() ? std::string() : *open_.front().sql;
}

void PostgresDatabase::Begin() {
    Exec("BEGIN");
    inTransaction_ = true;
}

void PostgresDatabase::Commit() {
    // If this throws, the flag stays set and Rollback will still send its command.
    Result result = Checked(conn_, PQexec(conn_, "COMMIT"));
    inTransaction_ = false;
    // A transaction that failed earlier ends in a rollback, which COMMIT reports as its status.
    if (std::string_view(PQcmdStatus(result.get())) == "ROLLBACK")
        throw DatabaseError("postgresql: the transaction was rolled back");
}

void PostgresDatabase::Rollback() {
    if (!inTransaction_) return;
    // Cleared first, so a ROLLBACK that fails isn't sent again by a second call.
    inTransaction_ = false;
    Exec("ROLLBACK");
}

void PostgresDatabase::LockKey(std::string_view key) {
    // The lock lasts until the transaction ends and has no unlock call; outside a transaction it
    // would be gone as soon as this statement finished. Keys whose hashes collide merely wait for
    // each other.
    Prepare("SELECT pg_advisory_xact_lock(hashtextextended(?1, 0))").Bind(1, key).Run();
}

int PostgresDatabase::SchemaVersion() {
    Exec("CREATE TABLE IF NOT EXISTS schema_version(version BIGINT NOT NULL)");
    Statement stmt = Prepare("SELECT MAX(version) FROM schema_version");
    // MAX over an empty table yields one null row, which Int reads as 0: a new database has
    // version 0.
    return stmt.Step() ? static_cast<int>(stmt.Int(0)) : 0;
}

void PostgresDatabase::SetSchemaVersion(int version) {
    // Two statements replace the row, so they form one change only within a caller's transaction.
    Exec("DELETE FROM schema_version");
    Prepare("INSERT INTO schema_version(version) VALUES(?1)").Bind(1, version).Run();
}

std::string PostgresDatabase::SchemaSql(const std::string& migration) const {
    // The migrations are SQLite's; these are the types that differ.
    static const std::pair<std::regex, const char*> types[] = {
        {std::regex(R"(\bINTEGER PRIMARY KEY AUTOINCREMENT\b)"),
         "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"},
        {std::regex(R"(\bINTEGER\b)"), "BIGINT"},
        {std::regex(R"(\bREAL\b)"), "DOUBLE PRECISION"},
        {std::regex(R"(\bBLOB\b)"), "BYTEA"},
    };
    std::string sql = migration;
    // Order matters: the AUTOINCREMENT pattern must run before plain INTEGER, which would rewrite
    // its first word and keep it from matching.
    for (const auto& [pattern, replacement] : types)
        sql = std::regex_replace(sql, pattern, replacement);
    return sql;
}

void PostgresDatabase::LockSchema() {
    // This lock belongs to the session, not a transaction: it outlasts commits and must be
    // released on this same connection.
    Exec("SELECT pg_advisory_lock(" + std::to_string(kSchemaLock) + ")");
}

void PostgresDatabase::UnlockSchema() {
    Exec("SELECT pg_advisory_unlock(" + std::to_string(kSchemaLock) + ")");
}

bool PostgresDatabase::Healthy() const {
    // The server's transaction status also catches a transaction opened through plain SQL, which
    // the flag misses. PQstatus gives the last known state without contacting the server.
    return conn_ && PQstatus(conn_) == CONNECTION_OK && !inTransaction_ &&
           PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

}  // namespace furnish::server
