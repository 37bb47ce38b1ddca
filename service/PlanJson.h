#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/Json.h"
#include "service/ModelTransformData.h"
#include "service/ProjectPlan.h"

namespace furnish {

// The texts a design plan travels in: the numbers of a placed copy, the "Config" text of a
// model's copies, the bodies the service receives, and the name a new plan gets.
class PlanJson {
public:
    // The float's general text: up to 7 significant digits, "." as the decimal point, no
    // trailing zeros, exponent form below 1E-04 and from 1E+07 ("1.5", "-0.25", "90", "1E-05").
    static std::string FloatText(float value);
    // A finite float written as text (as FloatText writes it, or any decimal form); none for
    // anything else, including a number too large for a float.
    static std::optional<float> ParseFloat(std::string_view text);
    // A copy's member read as a JSON string or number holding a finite float.
    static std::optional<float> ReadFloat(const Json& object, std::string_view name);

    // The compact JSON text of the copies: an array of objects with "Pos_x" ... "Rotate_z" as
    // texts, in list order.
    static std::string ConfigText(const std::vector<ModelTransformData>& copies);
    // The copies a "Config" text holds; none when it is not a JSON array of objects each with the
    // six members as finite numbers (texts or numbers): such a model cannot be restored.
    static std::optional<std::vector<ModelTransformData>> ReadConfig(std::string_view text);
    // The same for the array already parsed.
    static std::optional<std::vector<ModelTransformData>> ReadCopies(const Json& list);

    // "方案" followed by the local time as MMddyyyyHHmmss.
    static std::string ProgramName(std::time_t now);
    // The body of a new plan: "ProgramName", "UserName", "PhoneNo", "Id" "0" and "listModel" (one
    // element per model with "ModelId" and "Config", or the empty text for a plan without models).
    static Json NewPlanBody(const std::string& programName, const std::string& phoneNo,
                            const std::vector<ProjectPlanData>& dataList);
    // The body of a rename: the models by id only, or "listModel" as the empty text.
    static Json UpdateBody(const std::string& id, const std::string& programName, const std::string& userName,
                           const std::string& phoneNo, const std::vector<std::shared_ptr<ModelInfo>>& models);
    // The body as the debug log shows it: the account members masked.
    static std::string LoggedBody(Json body);

    // The plan a detail reply's "Data" describes; none when it has no "modelProgram" object.
    // Models whose "Config" cannot be read are left out, and so are models and copies past
    // ProjectPlan's bounds, each with a debug line.
    static std::optional<ProjectPlan> ReadDetail(const Json& data);
};

}  // namespace furnish
