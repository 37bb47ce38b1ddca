/*
 * Keeps recent token checks in sixteen separately locked maps, so requests whose tokens fall into
 * different shards do not wait for one another. A caller takes Generation before its database read
 * and hands it to Put, which drops the entry if ForgetUser has run meanwhile. No timer runs here:
 * stale entries go when Find meets them or when Put finds their shard full.
 */
#include "server/TokenCache.h"

#include <algorithm>
#include <functional>

namespace furnish::server {

// Split evenly and rounded down, but at least 1 each: 16384 gives 1024 per shard, 20 gives 1.
TokenCache::TokenCache(std::size_t capacity) : perShard_(std::max<std::size_t>(1, capacity / kShards)) {}

TokenCache::Shard& TokenCache::ShardOf(const std::string& token) {
    return shards_[std::hash<std::string>{}(token) % kShards];
}

bool TokenCache::Fresh(const Kept& kept, TimePoint now, std::chrono::milliseconds keepFor) {
    // A clock set back makes every entry stale rather than long-lived.
    return kept.cachedAt <= now && now - kept.cachedAt < keepFor;
}

std::optional<TokenCache::Entry> TokenCache::Find(const std::string& token, TimePoint now,
                                                  std::chrono::milliseconds keepFor) {
    if (keepFor.count() <= 0) return std::nullopt;
    Shard& shard = ShardOf(token);
    std::lock_guard lock(shard.mutex);
    auto found = shard.entries.find(token);
    if (found == shard.entries.end()) return std::nullopt;
    if (!Fresh(found->second, now, keepFor)) {
        shard.entries.erase(found);
        return std::nullopt;
    }
    return found->second.entry;
}

std::uint64_t TokenCache::Generation() const {
    return generation_.load();
}

void TokenCache::Put(const std::string& token, Entry entry, TimePoint now, std::uint64_t generation,
                     std::chrono::milliseconds keepFor) {
    if (keepFor.count() <= 0) return;
    Shard& shard = ShardOf(token);
    std::lock_guard lock(shard.mutex);
    // Checked under the shard's lock: ForgetUser raises the generation before it clears the
    // shards, so an entry read before it is either refused here or cleared there.
    if (Generation() != generation) return;
    if (shard.entries.size() >= perShard_) {
        std::erase_if(shard.entries, [&](const auto& item) { return !Fresh(item.second, now, keepFor); });
        // With nothing stale to drop, the whole shard is emptied so that the insert stays within
        // the limit.
        if (shard.entries.size() >= perShard_) shard.entries.clear();
    }
    shard.entries.insert_or_assign(token, Kept{std::move(entry), now});
}

void TokenCache::ForgetUser(std::int64_t userId) {
    ++generation_;
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        // Entries are keyed by token, so a user's may sit in any shard and each has to be scanned.
        std::erase_if(shard.entries, [&](const auto& item) { return item.second.entry.userId == userId; });
    }
}

}  // namespace furnish::server
