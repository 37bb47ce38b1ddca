#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace furnish::server {

// Sign-in checks this process made recently: token -> its user, its stored hash and its expiry,
// each taken on trust for `keepFor` (by the service clock) so that a client's next requests do not hash the
// token and read the database again. Only tokens found valid are kept; the expiry is still checked
// on every use.
//
// A change of tokens made through this process ends its entries at once (`ForgetUser`, after the
// change has committed). One made through another process sharing the database is seen here at the
// latest `keepFor` later, when the entry is read again.
class TokenCache {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    struct Entry {
        std::int64_t userId = 0;
        std::string tokenHash;
        std::int64_t expiresAt = 0;  // service clock seconds, as stored
    };

    // `capacity` bounds the entries; a full part of the cache drops its stale entries, or all.
    explicit TokenCache(std::size_t capacity = 16384);

    // An entry put less than keepFor before now (none when keepFor is zero).
    std::optional<Entry> Find(const std::string& token, TimePoint now, std::chrono::milliseconds keepFor);
    // Taken before reading a token from the database and handed to Put: an entry read before a
    // ForgetUser that came meanwhile is not kept.
    std::uint64_t Generation() const;
    void Put(const std::string& token, Entry entry, TimePoint now, std::uint64_t generation,
             std::chrono::milliseconds keepFor);
    void ForgetUser(std::int64_t userId);

private:
    struct Kept {
        Entry entry;
        TimePoint cachedAt;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Kept> entries;
    };
    static constexpr std::size_t kShards = 16;

    Shard& ShardOf(const std::string& token);
    static bool Fresh(const Kept& kept, TimePoint now, std::chrono::milliseconds keepFor);

    std::size_t perShard_;
    std::array<Shard, kShards> shards_;
    std::atomic<std::uint64_t> generation_{0};
};

}  // namespace furnish::server
