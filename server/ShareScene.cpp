/*
 * Builds what a plan's 3D share page needs: a JSON scene from the database and uncompressed model
 * binaries from bundles on disk. PlanScene and PlanHasModel both join program_models to models, so
 * a piece whose model is not in the catalogue appears in neither. PlainModels keeps converted
 * binaries in a map, with a list for their order of use and a running byte total; the three change
 * together under one mutex.
 */
#include "server/ShareScene.h"

#include "platform/assets/GltfModelWriter.h"
#include "platform/assets/ModelBundle.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>

namespace furnish::server {
namespace {

// Plans store their numbers as float texts ("1.5", "-0.25", "1E-05") or, from other writers, as
// JSON numbers; both read the same.
std::optional<double> Number(const Json& copy, const char* member) {
    auto found = copy.find(member);
    if (found == copy.end()) return std::nullopt;
    double value = 0;
    if (found->is_number()) {
        value = found->get<double>();
    } else if (found->is_string()) {
        const std::string& text = found->get_ref<const std::string&>();
        // Parsing ignores the locale, and the whole text must be consumed: "1.5 " stops before the
        // space and is refused, as is a number too large for a double.
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // from_chars also accepts "nan" and "inf", which JSON cannot carry as numbers.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<Json> Triple(const Json& copy, const char* x, const char* y, const char* z) {
    auto a = Number(copy, x), b = Number(copy, y), c = Number(copy, z);
    if (!a || !b || !c) return std::nullopt;
    return Json::array({*a, *b, *c});
}

}  // namespace

Json PlanScene(Database& db, std::int64_t planId) {
    Json pieces = Json::array();
    Json models = Json::object();
    Statement rows = db.Prepare(
        "SELECT p.model_id, p.config, m.name, m.size_x, m.size_y, m.size_z FROM program_models p JOIN models "
        "m "
        "ON m.code = p.model_id WHERE p.program_id = ?1 ORDER BY p.position");
    rows.Bind(1, planId);
    while (rows.Step()) {
        std::string code = rows.Text(0);
        // With exceptions off, malformed text gives a discarded value, which is not an array, so a
        // bad row is skipped and the rest of the plan still shows.
        Json copies = Json::parse(rows.Text(1), nullptr, false);
        if (!copies.is_array()) continue;
        for (const Json& copy : copies) {
            if (!copy.is_object()) continue;
            auto position = Triple(copy, "Pos_x", "Pos_y", "Pos_z");
            auto rotation = Triple(copy, "Rotate_x", "Rotate_y", "Rotate_z");
            if (!position || !rotation) continue;
            pieces.push_back({{"Model", code}, {"Position", *position}, {"Rotation", *rotation}});
        }
        if (!models.contains(code))
            models[code] = {{"Name", rows.Text(2)},
                            {"Size", Json::array({rows.Double(3), rows.Double(4), rows.Double(5)})}};
    }
    return Json{{"Pieces", std::move(pieces)}, {"Models", std::move(models)}};
}

bool PlanHasModel(Database& db, std::int64_t planId, const std::string& code) {
    Statement row = db.Prepare(
        "SELECT 1 FROM program_models p JOIN models m ON m.code = p.model_id WHERE p.program_id = ?1 AND "
        "p.model_id = ?2");
    row.Bind(1, planId).Bind(2, code);
    return row.Step();
}

std::shared_ptr<const std::string> PlainModels::Glb(const std::string& bundlePath, const std::string& code) {
    std::error_code ec;
    // The time is taken before the bundle is read. If the file is replaced in between, the new
    // content is stored under the old stamp and the next call simply converts it again.
    auto written = std::filesystem::last_write_time(bundlePath, ec);
    if (ec) return nullptr;
    std::int64_t stamp = written.time_since_epoch().count();
    {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(code);
        if (found != entries_.end() && found->second.stamp == stamp) {
            // Splicing moves the list node without invalidating the iterator kept in the entry.
            ages_.splice(ages_.begin(), ages_, found->second.age);
            return found->second.glb;
        }
    }

    // Decoded outside the lock: two first requests for one model may both decode it.
    auto bundle = platform::ModelBundle::FromFile(bundlePath);
    if (!bundle) return nullptr;
    std::optional<platform::LoadedAsset> model;
    for (const platform::BundleEntry& entry : bundle->Entries()) {
        if (entry.kind != platform::BundleObjectKind::Model) continue;
        auto loaded = bundle->LoadAsset(entry.name);
        if (!loaded || !loaded->IsModel()) return nullptr;
        // The first model serves as a fallback until one named like the code turns up. With
        // entries A, code, B, A is loaded, then replaced by code, and B is never read.
        if (!model || entry.name == code) model = std::move(loaded.Value());
        if (entry.name == code) break;
    }
    if (!model) return nullptr;
    auto glb = platform::GltfModelWriter::WriteBinary(model->model->data);
    if (!glb) return nullptr;
    auto text = std::make_shared<const std::string>(glb->begin(), glb->end());

    std::lock_guard lock(mutex_);
    // A stale entry, or one another thread stored meanwhile, is removed first, so that its bytes
    // and its place in ages_ are not counted twice.
    if (auto found = entries_.find(code); found != entries_.end()) {
        bytes_ -= found->second.glb->size();
        ages_.erase(found->second.age);
        entries_.erase(found);
    }
    // A result larger than the whole budget is returned uncached; storing it would evict
    // everything else and then itself.
    if (text->size() > maxBytes_) return text;
    ages_.push_front(code);
    entries_[code] = Entry{text, stamp, ages_.begin()};
    bytes_ += text->size();
    // Ends before reaching the new entry, which is at the front and fits alone. With a budget of
    // 64 and sizes 30, 20 and 25 from newest to oldest, dropping 25 leaves 50.
    while (bytes_ > maxBytes_) {
        auto oldest = entries_.find(ages_.back());
        bytes_ -= oldest->second.glb->size();
        entries_.erase(oldest);
        ages_.pop_back();
    }
    return text;
}

}  // namespace furnish::server
