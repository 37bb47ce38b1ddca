#pragma once

#include "server/Database.h"

#include <string>

namespace furnish::server {

struct ServiceContext;
class PictureStore;

// Fills a data folder with the demo catalogue (categories, filter values, models with their
// bundles and thumbnails) and the demo account. Real assets come from the demo assets folder
// (<Code>.bundle, <Code>.png); a missing one is replaced by a small placeholder that goes through
// the same path. Seeding replaces the catalogue in one transaction; users and plans stay.
class DemoSeeder {
public:
    static constexpr const char* kDemoPhone = "13800138000";
    static constexpr const char* kDemoPassword = "demo1234";

    DemoSeeder(ServiceContext& context, const PictureStore& pictures)
        : context_(context), pictures_(pictures) {}

    bool IsSeeded(Database& db) const;
    // Throws with a message on a malformed catalogue or a storage failure; nothing is half written.
    void Seed(Database& db) const;

private:
    ServiceContext& context_;
    const PictureStore& pictures_;
};

}  // namespace furnish::server
