#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace furnish::server {

// Whole answers to catalogue reads, kept for the catalogue version they were built from. The
// catalogue changes only when it is seeded, which raises the version stored with it
// (catalogue_version), so an answer kept for the version a request reads is the answer the
// database would give. At most maxBytes of keys and answers; when full it starts afresh, so that
// requests with ever new parameters cannot make it grow.
class AnswerCache {
public:
    explicit AnswerCache(std::size_t maxBytes = 8 * 1024 * 1024) : maxBytes_(maxBytes) {}

    std::optional<std::string> Find(std::int64_t version, const std::string& key) const;
    void Keep(std::int64_t version, const std::string& key, std::string answer);

    // Adds one part to a key, so that no two lists of parts make the same key.
    static void AddKeyPart(std::string& key, std::string_view part);

private:
    const std::size_t maxBytes_;
    mutable std::shared_mutex mutex_;
    std::int64_t version_ = 0;
    std::size_t bytes_ = 0;
    std::unordered_map<std::string, std::string> answers_;
};

}  // namespace furnish::server
