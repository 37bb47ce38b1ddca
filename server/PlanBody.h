#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace furnish::server {

struct SubmittedModel {
    std::string modelId;
    std::optional<std::string> config;  // absent in the update form, which names models only
    bool operator==(const SubmittedModel&) const = default;
};

// A plan submission's body, checked: "ProgramName" (a default for none), "Id" as text, and each
// model of "listModel" with its "Config" (an array of objects whose six position and rotation
// members are numbers or numeric texts), kept as the exact text it came as.
struct PlanBody {
    static constexpr std::size_t kMaxModels = 200;
    static constexpr std::size_t kMaxCopies = 1000;
    static constexpr std::size_t kMaxNameLength = 64;

    std::string name;
    std::string idText;
    std::vector<SubmittedModel> models;
    bool operator==(const PlanBody&) const = default;
};

// Refuses (Refused) what is malformed, with the message saying what. Reads the usual body
// directly (ReadPlanBodyDirectly) and anything else through the document tree (ReadPlanBodyAsTree),
// so both read every body alike.
PlanBody ReadPlanBody(const std::string& body);
// The usual body in one pass without building a tree: strings (keys too, with their escapes), a
// "Config" text and every value skipped are checked as strictly as the JSON library does. Null
// for anything it does not read through: malformed bodies, numbers where texts are expected,
// "Config" given as an array, a member named twice, nesting deeper than a plan needs.
std::optional<PlanBody> ReadPlanBodyDirectly(std::string_view body);
PlanBody ReadPlanBodyAsTree(const std::string& body);

}  // namespace furnish::server
