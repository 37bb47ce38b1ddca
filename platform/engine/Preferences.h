#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Texts by key, kept in one JSON file (by default prefs.json in the data root, outside the
// persistent data folder so that cache clearing keeps them). Every change is written at once:
// a temporary file beside it, fsync, rename, so that a failed or interrupted write leaves the
// previous file whole. The file is readable by its owner only (0600).
class Preferences {
public:
    explicit Preferences(std::string path);

    bool HasKey(std::string_view key);
    std::string GetString(std::string_view key, std::string_view defaultValue = "");
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes pending changes; false (and an error logged) when the write failed. The values stay
    // in memory and are written again with the next change or Save.
    bool Save();
    const std::string& path() const { return path_; }

    // Tests: the next write stops after this many bytes of the temporary file, as a crash would.
    void FailNextWriteAfter(std::optional<size_t> bytes) { failAfter_ = bytes; }

private:
    void EnsureLoaded();
    bool WriteFile(const std::string& contents);

    std::string path_;
    std::map<std::string, std::string, std::less<>> values_;
    bool loaded_ = false;
    bool dirty_ = false;
    std::optional<size_t> failAfter_;
};

// The engine's preferences store, by the names app code uses.
class PlayerPrefs {
public:
    static bool HasKey(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();
};

}  // namespace platform
