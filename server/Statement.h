#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace furnish::server {

// The statements a connection has prepared, by their text, kept for the next request that runs
// the same text: preparing costs more than most of the service's statements take to run. Idle
// statements are reset, so none holds a read snapshot. Belongs to one connection.
class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // An idle statement prepared from exactly this text, or nullptr.
    sqlite3_stmt* Take(std::string_view sql);
    // Resets stmt and keeps it; finalises it when the cache is full.
    void Give(sqlite3_stmt* stmt);

private:
    static constexpr std::size_t kMaxTexts = 256;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>, Hash, std::equal_to<>> idle_;
};

// A prepared statement. Values only ever reach SQL through Bind, never through the statement text.
// Errors throw SqliteError; the request handlers catch it and roll back. With a cache, the
// statement is taken from it when one is idle and given back when this goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql, StatementCache* cache = nullptr);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    Statement& Bind(int index, double value);
    Statement& BindNull(int index);

    // Returns true while a row is available.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();
    void Reset();

    std::string Text(int column) const;
    std::int64_t Int(int column) const;
    double Double(int column) const;
    bool IsNull(int column) const;

private:
    void Release();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    StatementCache* cache_ = nullptr;
};

}  // namespace furnish::server
