#pragma once

#include "server/Crypto.h"
#include "server/Database.h"

#include <httplib.h>

#include <cstdint>
#include <optional>
#include <string>

namespace furnish::server {

struct ServiceContext;

// Stored pictures (avatars, plan screenshots, model thumbnails), one row each. Uploads keep their
// bytes in the row, so that every service sharing the database serves them; the catalogue's
// thumbnails are files in the pictures folder. Only PNG and JPEG are taken, and only after they
// decode.
class PictureStore {
public:
    static constexpr std::size_t kMaxBytes = 5 * 1024 * 1024;
    static constexpr int kMaxSide = 4096;

    explicit PictureStore(ServiceContext& context) : context_(context) {}

    // Refuses what is not a decodable PNG or JPEG within the limits; returns the picture name.
    // A given name replaces the picture of that name (the seeder's thumbnails); otherwise a new
    // random name is made.
    std::string Save(Database& db, const Bytes& bytes, std::optional<std::int64_t> owner,
                     const std::string& name = {}) const;
    // Reads "base64img" from a JSON request body and saves it.
    std::string SaveUpload(Database& db, const std::string& body, std::optional<std::int64_t> owner) const;
    // Owner of a stored picture: nullopt if there is no such picture, 0 if it has none.
    std::optional<std::int64_t> Owner(Database& db, const std::string& name) const;
    void Serve(Database& db, const std::string& name, httplib::Response& res) const;

private:
    ServiceContext& context_;
};

}  // namespace furnish::server
