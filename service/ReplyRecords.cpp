/*
 * Parses reply bodies and turns their parts into the client's records. Data, Array and
 * AcceptedArray hand out the payload of a body, or none when its shape does not fit, and UserFrom
 * and PageModelFrom build records from JSON already parsed. Only AcceptedArray looks at the return
 * code; the other two give the payload of a refused reply as well.
 */
#include "service/ReplyRecords.h"

#include <cmath>

namespace furnish::ReplyRecords {

std::optional<Json> Data(std::string_view body) {
    std::optional<Json> reply = ParseJson(body);
    if (!reply || !reply->is_object()) return std::nullopt;
    auto data = reply->find("Data");
    if (data == reply->end() || !data->is_object()) return std::nullopt;
    // Moved out of the local reply, so the payload outlives it without a deep copy.
    return std::move(*data);
}

std::optional<Json> Array(std::string_view body, std::string_view inner) {
    std::optional<Json> reply = ParseJson(body);
    if (!reply || !reply->is_object()) return std::nullopt;
    Json* at = nullptr;
    if (auto data = reply->find("Data"); data != reply->end()) at = &*data;
    if (at && !inner.empty()) {
        // end() only gives the conditional a second iterator of the same type; the next line tests
        // is_object again and yields null.
        auto member = at->is_object() ? at->find(inner) : at->end();
        at = at->is_object() && member != at->end() ? &*member : nullptr;
    }
    if (!at || !at->is_array()) return std::nullopt;
    return std::move(*at);
}

std::optional<Json> AcceptedArray(std::string_view body) {
    std::optional<Json> reply = ParseJson(body);
    // A missing code reads as an empty text and is refused too.
    if (!reply || !reply->is_object() || JsonText(*reply, "ReturnCode") != "0") return std::nullopt;
    auto data = reply->find("Data");
    if (data == reply->end() || !data->is_array()) return std::nullopt;
    return std::move(*data);
}

std::shared_ptr<User> UserFrom(const Json& data) {
    return std::make_shared<User>(JsonText(data, "Id"), JsonText(data, "UserName"), JsonText(data, "PhoneNo"),
                                  JsonText(data, "Sex"), JsonText(data, "PicturePath"));
}

std::shared_ptr<ModelInfo> PageModelFrom(const Json& item) {
    auto model = std::make_shared<ModelInfo>(
        JsonText(item, "Id"), JsonText(item, "ModelName"), JsonText(item, "AndroidModelPath"),
        JsonText(item, "PictureName"), JsonText(item, "LastEditDate"), "", "");
    model->Size = SizeFrom(item, "Size");
    return model;
}

std::optional<platform::Vector3> SizeFrom(const Json& object, const char* name) {
    auto member = object.find(name);
    if (member == object.end() || !member->is_array() || member->size() != 3) return std::nullopt;
    float v[3];
    for (int i = 0; i < 3; ++i) {
        const Json& n = (*member)[i];
        if (!n.is_number()) return std::nullopt;
        v[i] = n.get<float>();
        // One bad number discards the whole size: 1.2, 0, 0.5 gives none.
        if (!std::isfinite(v[i]) || v[i] <= 0.0f || v[i] > 100.0f) return std::nullopt;
    }
    return platform::Vector3{v[0], v[1], v[2]};
}

}  // namespace furnish::ReplyRecords
