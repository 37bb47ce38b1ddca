/*
 * Keeps string values in a map that is filled from a JSON file on first use and written back whole
 * after a change. The setter and deleters load first, change the map, mark it dirty and call Save,
 * which hands the serialised map to WriteFile. The dirty mark is cleared only after a successful
 * write, so a failed one can be repeated. PlayerPrefs keeps no state and forwards to the store
 * held by the engine.
 */
#include "platform/engine/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"

namespace platform {

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than asked: with 10 to go and 4 taken, the next pass starts 4
        // bytes on with 6 left.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

Preferences::Preferences(std::string path) : path_(std::move(path)) {}

void Preferences::EnsureLoaded() {
    if (loaded_) return;
    // Set before reading, so a missing or unreadable file is tried once and not again on every
    // call.
    loaded_ = true;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    std::stringstream buffer;
    buffer << in.rdbuf();
    try {
        auto json = nlohmann::ordered_json::parse(buffer.str());
        if (!json.is_object()) throw std::runtime_error("not an object");
        for (auto& [key, value] : json.items()) {
            // Members that are not strings are skipped: {"a":"1","b":2} loads only a.
            if (value.is_string()) values_[key] = value.get<std::string>();
        }
    } catch (const std::exception& e) {
        Debug::LogError("Preferences file " + path_ + " is unreadable (" + e.what() + "); starting empty");
    }
}

bool Preferences::HasKey(std::string_view key) {
    EnsureLoaded();
    return values_.find(key) != values_.end();
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    EnsureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? std::string(defaultValue) : it->second;
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    EnsureLoaded();
    auto it = values_.find(key);
    // An unchanged value costs no disk write.
    if (it != values_.end() && it->second == value) return;
    values_[std::string(key)] = std::string(value);
    dirty_ = true;
    Save();
}

void Preferences::DeleteKey(std::string_view key) {
    EnsureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
    Save();
}

void Preferences::DeleteAll() {
    EnsureLoaded();
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
    Save();
}

bool Preferences::Save() {
    // dirty_ is set only after loading, so a Save before any other call returns here and leaves
    // the file alone.
    if (!dirty_) return true;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values_)
        json[key] = value;
    if (!WriteFile(json.dump())) return false;
    dirty_ = false;
    return true;
}

bool Preferences::WriteFile(const std::string& contents) {
    std::filesystem::path target(path_);
    std::error_code ec;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::string tmp = path_ + ".tmp";
    ::unlink(tmp.c_str());
    // O_EXCL fails on an existing path, hence the unlink before it, which clears what an
    // interrupted write left behind.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Debug::LogError("Preferences not saved: cannot create " + tmp + ": " + std::strerror(errno));
        return false;
    }
    size_t size = contents.size();
    bool interrupted = false;
    if (failAfter_) {
        // With 100 bytes and a limit of 40, 40 are written; a limit above 100 writes them all, yet
        // the save still counts as failed.
        size = std::min(size, *failAfter_);
        interrupted = true;
        failAfter_.reset();
    }
    // fsync must come before the rename, or a crash could leave the final name on a file whose
    // data never reached the disk.
    bool ok = WriteAll(fd, contents.data(), size) && !interrupted && ::fsync(fd) == 0;
    // Saved now because close may overwrite errno.
    int savedErrno = errno;
    ::close(fd);
    if (!ok) {
        // The temporary file is left as a crash would leave it; the old file is untouched.
        Debug::LogError(
            "Preferences not saved: writing " + tmp + " failed" +
            (interrupted ? std::string(" (interrupted)") : ": " + std::string(std::strerror(savedErrno))));
        return false;
    }
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        Debug::LogError("Preferences not saved: cannot replace " + path_ + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    ::chmod(path_.c_str(), 0600);
    std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    // Syncing the directory makes the rename itself durable.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool PlayerPrefs::HasKey(std::string_view key) {
    return Engine::Get().preferences().HasKey(key);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Engine::Get().preferences().GetString(key, defaultValue);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Engine::Get().preferences().SetString(key, value);
}
void PlayerPrefs::DeleteKey(std::string_view key) {
    Engine::Get().preferences().DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    Engine::Get().preferences().DeleteAll();
}
bool PlayerPrefs::Save() {
    return Engine::Get().preferences().Save();
}

}  // namespace platform
