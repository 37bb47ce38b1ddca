#include "server/AnswerCache.h"

#include <mutex>

namespace furnish::server {

std::optional<std::string> AnswerCache::Find(std::int64_t version, const std::string& key) const {
    std::shared_lock lock(mutex_);
    if (version != version_) return std::nullopt;
    auto found = answers_.find(key);
    if (found == answers_.end()) return std::nullopt;
    return found->second;
}

void AnswerCache::Keep(std::int64_t version, const std::string& key, std::string answer) {
    const std::size_t size = key.size() + answer.size();
    if (size > maxBytes_) return;
    std::unique_lock lock(mutex_);
    // An answer is built after its version was read, so it is at least as new as that version.
    if (version != version_ || bytes_ + size > maxBytes_) {
        answers_.clear();
        bytes_ = 0;
        version_ = version;
    }
    if (answers_.try_emplace(key, std::move(answer)).second) bytes_ += size;
}

void AnswerCache::AddKeyPart(std::string& key, std::string_view part) {
    key += std::to_string(part.size());
    key += ':';
    key += part;
}

}  // namespace furnish::server
