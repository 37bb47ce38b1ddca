#pragma once

#include "server/Database.h"
#include "server/Reply.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace furnish::server {

// The furniture of a shared plan as the 3D share page draws it: one piece per placed copy, with
// its saved position (metres) and rotation (Euler degrees, Z then X then Y) in the app's
// left-handed, Y-up frame, and per model its name and catalogue size. Copies whose numbers do not
// read as finite numbers are left out rather than drawn at a guessed place.
Json PlanScene(Database& db, std::int64_t planId);

// Whether the plan has a placed model of this code; only those are served to its share page.
bool PlanHasModel(Database& db, std::int64_t planId, const std::string& code);

// Plain glTF binaries for the browser, made from the models' bundles: the bundle's model object
// (Draco- or meshopt-compressed, or plain) is read with the app's own reader and written again
// without compression, so the page needs no decoder. Recent results are kept, up to a byte budget;
// a bundle changed on disk is read again. Safe to call from several threads.
class PlainModels {
public:
    explicit PlainModels(std::size_t maxBytes = 64u << 20) : maxBytes_(maxBytes) {}

    // `bundlePath` must already be a trusted path (built from a checked model code). Null when the
    // bundle is missing or holds no model the reader accepts.
    std::shared_ptr<const std::string> Glb(const std::string& bundlePath, const std::string& code);

private:
    struct Entry {
        std::shared_ptr<const std::string> glb;
        std::int64_t stamp = 0;
        std::list<std::string>::iterator age;
    };

    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> ages_;  // most recently used first
    std::size_t bytes_ = 0;
    std::size_t maxBytes_;
};

}  // namespace furnish::server
