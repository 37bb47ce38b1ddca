/*
 * Converts design plans between their structs and the JSON the service exchanges. On the way out,
 * NewPlanBody turns each model's copies into a text through ConfigText and FloatText, so the
 * copies travel as JSON inside a JSON string; on the way in, ReadDetail undoes this through
 * ReadConfig, ReadCopies and ReadFloat. A copies list is read whole or not at all, but ReadDetail
 * goes on to the next model when one is unreadable. No state is kept between calls.
 */
#include "service/PlanJson.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/engine/Debug.h"

namespace furnish {
namespace {

using platform::Debug;

// The order is part of the format code: ConfigText and ReadCopies pair these names by index with
// position x, y, z and then rotation x, y, z, so a reordering here must be matched in both.
constexpr std::array<const char*, 6> kMembers = {"Pos_x",    "Pos_y",    "Pos_z",
                                                 "Rotate_x", "Rotate_y", "Rotate_z"};

// The listModel member: one element per model, or the empty text when there is none.
Json ListOrEmptyText(Json list) {
    // The member changes its type here: a list without elements goes out as a JSON string, not as
    // [].
    return list.empty() ? Json("") : std::move(list);
}

}  // namespace

std::string PlanJson::FloatText(float value) {
    // The names for non-finite values do not survive a round trip: ParseFloat refuses them, so one
    // such number makes the whole Config it stands in unreadable.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0f) return "0";  // negative zero too
    char buffer[32];
    // Seven digits round the value: 12345678 becomes 1.234568e+07, so a float read back can differ
    // slightly from the one written.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    std::string text(buffer, ec == std::errc{} ? end : buffer);
    // to_chars writes "1e-05"; the text form has a capital E and a sign.
    if (auto e = text.find('e'); e != std::string::npos) text[e] = 'E';
    return text;
}

std::optional<float> PlanJson::ParseFloat(std::string_view text) {
    // from_chars accepts a leading minus but no plus, so "+1.5" would be refused without this
    // step.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0.0f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be the end of the text, which refuses "1.5m"; the finite test is needed because
    // from_chars also parses "inf" and "nan".
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<float> PlanJson::ReadFloat(const Json& object, std::string_view name) {
    auto member = object.find(name);
    if (member == object.end()) return std::nullopt;
    if (member->is_number()) {
        const double value = member->get<double>();
        // The limit is the largest finite float. Converting a double beyond the float range is
        // undefined, so 1e39 has to be refused before the cast.
        if (!std::isfinite(value) || std::fabs(value) > 3.4028234663852886e38) return std::nullopt;
        return static_cast<float>(value);
    }
    if (member->is_string()) return ParseFloat(member->get_ref<const std::string&>());
    return std::nullopt;
}

// Without copies this gives the text of an empty array, which ReadConfig reads back as an empty
// list and not as a failure.
std::string PlanJson::ConfigText(const std::vector<ModelTransformData>& copies) {
    Json list = Json::array();
    for (const ModelTransformData& copy : copies) {
        const std::array<float, 6> values = {copy.Pos.x,      copy.Pos.y,      copy.Pos.z,
                                             copy.Rotation.x, copy.Rotation.y, copy.Rotation.z};
        Json object = Json::object();
        for (std::size_t i = 0; i < kMembers.size(); ++i)
            object[kMembers[i]] = FloatText(values[i]);
        list.push_back(std::move(object));
    }
    return WriteJson(list);
}

std::optional<std::vector<ModelTransformData>> PlanJson::ReadConfig(std::string_view text) {
    std::optional<Json> parsed = ParseJson(text);
    return parsed ? ReadCopies(*parsed) : std::nullopt;
}

std::optional<std::vector<ModelTransformData>> PlanJson::ReadCopies(const Json& list) {
    if (!list.is_array()) return std::nullopt;
    std::vector<ModelTransformData> copies;
    copies.reserve(list.size());
    for (const Json& object : list) {
        if (!object.is_object()) return std::nullopt;
        std::array<float, 6> values{};
        for (std::size_t i = 0; i < kMembers.size(); ++i) {
            std::optional<float> value = ReadFloat(object, kMembers[i]);
            // One missing or unreadable member rejects the whole list, not just this copy, so the
            // caller can tell a damaged list from an empty one.
            if (!value) return std::nullopt;
            values[i] = *value;
        }
        copies.push_back({{values[0], values[1], values[2]}, {values[3], values[4], values[5]}});
    }
    return copies;
}

std::string PlanJson::ProgramName(std::time_t now) {
    std::tm local{};
    // Fills the caller's own struct, where plain localtime would share a static one between
    // threads. The name therefore follows the time zone of the device.
    localtime_r(&now, &local);
    char digits[32];
    // tm_mon counts from 0 and tm_year from 1900, hence the offsets: 5 March 2024, 09:07:02 gives
    // "03052024090702".
    std::snprintf(digits, sizeof digits, "%02d%02d%04d%02d%02d%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return std::string("方案") + digits;
}

Json PlanJson::NewPlanBody(const std::string& programName, const std::string& phoneNo,
                           const std::vector<ProjectPlanData>& dataList) {
    Json body = Json::object();
    body["ProgramName"] = programName;
    // Both account members take the phone number here, while UpdateBody is given the user name
    // separately.
    body["UserName"] = phoneNo;
    body["PhoneNo"] = phoneNo;
    body["Id"] = "0";
    Json list = Json::array();
    for (const ProjectPlanData& data : dataList) {
        Json element = Json::object();
        // An entry without a model record is sent with an empty id instead of being dropped, so
        // the elements still match dataList one to one.
        element["ModelId"] = data.Info ? data.Info->ID : std::string();
        element["Config"] = ConfigText(data.TransformData);
        list.push_back(std::move(element));
    }
    body["listModel"] = ListOrEmptyText(std::move(list));
    return body;
}

Json PlanJson::UpdateBody(const std::string& id, const std::string& programName, const std::string& userName,
                          const std::string& phoneNo, const std::vector<std::shared_ptr<ModelInfo>>& models) {
    Json body = Json::object();
    body["ProgramName"] = programName;
    body["UserName"] = userName;
    body["PhoneNo"] = phoneNo;
    body["Id"] = id;
    Json list = Json::array();
    for (const auto& model : models)
        list.push_back(Json{{"ModelId", model ? model->ID : std::string()}});
    body["listModel"] = ListOrEmptyText(std::move(list));
    return body;
}

// The body is taken by value, so the masking stays in this copy and cannot reach a body the caller
// still has to send.
std::string PlanJson::LoggedBody(Json body) {
    for (const char* member : {"UserName", "PhoneNo"}) {
        // Assigning through [] would insert a missing member, so without the test the log would
        // show account members the body does not have.
        if (body.contains(member)) body[member] = "***";
    }
    return WriteJson(body);
}

std::optional<ProjectPlan> PlanJson::ReadDetail(const Json& data) {
    auto program = data.find("modelProgram");
    // find returns end() on JSON that is not an object, so data of another kind also ends here.
    if (program == data.end() || !program->is_object()) return std::nullopt;
    ProjectPlan plan(JsonText(*program, "Id"), JsonText(*program, "ProgramName"),
                     JsonText(*program, "CreateTime"), {});
    auto list = data.find("listModel");
    // A plan without models is still a plan: the empty text that NewPlanBody sends in place of a
    // list comes out as a name with no models, not as a failure.
    if (list == data.end() || !list->is_array()) return plan;

    std::size_t pieces = 0;
    for (const Json& element : *list) {
        if (!element.is_object()) continue;
        const std::string id = JsonText(element, "Id");
        // "Config" is a JSON text; an array sent as it stands is read the same way.
        auto config = element.find("Config");
        std::optional<std::vector<ModelTransformData>> copies =
            config == element.end() ? std::nullopt
            : config->is_array()    ? ReadCopies(*config)
            : config->is_string()   ? ReadConfig(config->get_ref<const std::string&>())
                                    : std::nullopt;
        // Tested before the limits, so an unreadable model uses up neither a model slot nor
        // pieces.
        if (!copies) {
            Debug::Log("方案 " + plan.ID + "：模型 " + id + " 的Config无法读取，已跳过");
            continue;
        }
        if (plan.DataList.size() == ProjectPlan::MaxModels) {
            Debug::Log("方案 " + plan.ID + "：模型超过" + std::to_string(ProjectPlan::MaxModels) +
                       "种，其余已忽略");
            break;
        }
        // With 990 pieces taken, a model of 25 copies would make 1015, so it is cut to its first
        // 10 and ends the loop; a model of exactly 10 still fits and the loop goes on.
        const bool full = pieces + copies->size() > ProjectPlan::MaxPieces;
        if (full) {
            Debug::Log("方案 " + plan.ID + "：家具超过" + std::to_string(ProjectPlan::MaxPieces) +
                       "件，其余已忽略");
            // pieces never exceeds MaxPieces, because each model is cut before it is counted, so
            // this subtraction cannot wrap around.
            copies->resize(ProjectPlan::MaxPieces - pieces);
            // The limit was already reached, so nothing is left of this model and it must not be
            // listed without copies.
            if (copies->empty()) break;
        }
        pieces += copies->size();
        auto info = std::make_shared<ModelInfo>(id, JsonText(element, "ModelName"),
                                                JsonText(element, "AndroidModelPath"),
                                                JsonText(element, "PictureName"), "", "", "");
        plan.DataList.push_back({std::move(info), std::move(*copies)});
        if (full) break;
    }
    return plan;
}

}  // namespace furnish
