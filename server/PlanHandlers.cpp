#include "server/PlanHandlers.h"

#include "server/CatalogueHandlers.h"
#include "server/JsonWriter.h"
#include "server/PlanBody.h"
#include "server/Reply.h"
#include "server/ServiceContext.h"
#include "server/Validation.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

namespace furnish::server {
namespace {

// Plan ids are decimal integers; anything else names no plan.
std::optional<std::int64_t> ParseId(const std::string& text) {
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size() || value < 1)
        return std::nullopt;
    return value;
}

// Rows a statement names at most: longer lists go in pieces, so that a handful of statement texts
// serve every plan (each is prepared once per connection).
constexpr std::size_t kRowsAStatement = 8;

// "(?1, ?2), (?3, ?4)" for `rows` rows of `columns` parameters.
std::string Placeholders(std::size_t rows, std::size_t columns) {
    std::string text;
    for (std::size_t row = 0, n = 1; row < rows; ++row) {
        text += row ? ", (" : "(";
        for (std::size_t column = 0; column < columns; ++column, ++n)
            text += (column ? ", ?" : "?") + std::to_string(n);
        text += ")";
    }
    return text;
}

// The statement texts for 1 to kRowsAStatement rows, made once: `text(rows)` for each.
template <typename Text>
std::vector<std::string> ForEachRowCount(Text text) {
    std::vector<std::string> texts(kRowsAStatement + 1);
    for (std::size_t rows = 1; rows <= kRowsAStatement; ++rows)
        texts[rows] = text(rows);
    return texts;
}

// Refuses the first of `models` the catalogue does not know. One statement looks up several codes
// (each an index lookup of its own: an IN list would build a temporary table every time). Codes
// found in this transaction before (by an earlier submission written with it) are not looked up
// again: the transaction reads one snapshot, and no submission changes the catalogue.
void CheckModelsExist(Database& db, const std::vector<SubmittedModel>& models, KnownModels& known) {
    if (known.transaction != db.TransactionId()) {
        known.transaction = db.TransactionId();
        known.codes.clear();
    }
    std::vector<std::string_view> codes;
    for (const SubmittedModel& model : models)
        if (std::find(codes.begin(), codes.end(), model.modelId) == codes.end() &&
            (known.transaction == 0 || !known.codes.contains(model.modelId)))
            codes.push_back(model.modelId);
    static const std::vector<std::string> kCountTexts = ForEachRowCount([](std::size_t rows) {
        std::string sql = "SELECT ";
        for (std::size_t i = 0; i < rows; ++i)
            sql += (i ? " + " : "") + std::string("(SELECT COUNT(*) FROM models WHERE code = ?") +
                   std::to_string(i + 1) + ")";
        return sql;
    });
    for (std::size_t first = 0; first < codes.size(); first += kRowsAStatement) {
        const std::size_t count = std::min(kRowsAStatement, codes.size() - first);
        Statement found = db.Prepare(kCountTexts[count]);
        for (std::size_t i = 0; i < count; ++i)
            found.Bind(static_cast<int>(i + 1), codes[first + i]);
        found.Step();
        if (found.Int(0) == static_cast<std::int64_t>(count)) continue;
        found.Reset();
        for (std::size_t i = 0; i < count; ++i) {
            Statement exists = db.Prepare("SELECT 1 FROM models WHERE code = ?1");
            exists.Bind(1, codes[first + i]);
            if (!exists.Step())
                throw Refused(Refusal::NotFound, "模型不存在：" + std::string(codes[first + i]));
        }
    }
    if (known.transaction != 0)
        for (std::string_view code : codes)
            known.codes.emplace(code);
}

// What Save writes, checked and timed on the request's thread.
struct Submission {
    std::int64_t userId = 0;
    std::string name;
    std::string idText;
    std::vector<SubmittedModel> models;
    std::int64_t now = 0;
    std::string nowText;
};

// Writes one checked submission (inside the caller's transaction) and returns the plan's id.
std::int64_t Save(Database& db, const Submission& submission, KnownModels& known) {
    const std::vector<SubmittedModel>& models = submission.models;
    CheckModelsExist(db, models, known);
    std::int64_t planId = 0;
    std::map<std::string, std::string> previousConfigs;
    if (submission.idText.empty() || submission.idText == "0") {
        db.Prepare(
              "INSERT INTO programs(user_id, name, create_time, created_at, updated_at) VALUES(?1, ?2, ?3, "
              "?4, ?4)")
            .Bind(1, submission.userId)
            .Bind(2, submission.name)
            .Bind(3, submission.nowText)
            .Bind(4, submission.now)
            .Run();
        planId = db.LastInsertId();
    } else {
        // Two updates of one plan at once (through two services) replace its models one after
        // the other.
        const std::int64_t id = ParseId(submission.idText).value_or(0);
        db.LockKey("program:" + std::to_string(id));
        Statement owned = db.Prepare("SELECT id FROM programs WHERE id = ?1 AND user_id = ?2");
        owned.Bind(1, id).Bind(2, submission.userId);
        if (!owned.Step()) throw Refused(Refusal::NotFound, "方案不存在");
        planId = owned.Int(0);
        owned.Reset();
        Statement previous = db.Prepare("SELECT model_id, config FROM program_models WHERE program_id = ?1");
        previous.Bind(1, planId);
        while (previous.Step())
            previousConfigs.emplace(previous.Text(0), previous.Text(1));
        db.Prepare("UPDATE programs SET name = ?2, updated_at = ?3 WHERE id = ?1")
            .Bind(1, planId)
            .Bind(2, submission.name)
            .Bind(3, submission.now)
            .Run();
        db.Prepare("DELETE FROM program_models WHERE program_id = ?1").Bind(1, planId).Run();
    }
    static const std::vector<std::string> kInsertTexts = ForEachRowCount([](std::size_t rows) {
        return "INSERT INTO program_models(program_id, position, model_id, config) VALUES " +
               Placeholders(rows, 4);
    });
    for (std::size_t first = 0; first < models.size(); first += kRowsAStatement) {
        const std::size_t count = std::min(kRowsAStatement, models.size() - first);
        Statement insert = db.Prepare(kInsertTexts[count]);
        for (std::size_t row = 0; row < count; ++row) {
            const SubmittedModel& model = models[first + row];
            // The update form names models without their copies: those keep what they had.
            auto previous = previousConfigs.find(model.modelId);
            // Bound texts are read when the statement runs: each must outlive the loop.
            std::string_view config = "[]";
            if (model.config)
                config = *model.config;
            else if (previous != previousConfigs.end())
                config = previous->second;
            const int n = static_cast<int>(row * 4);
            insert.Bind(n + 1, planId)
                .Bind(n + 2, static_cast<std::int64_t>(first + row))
                .Bind(n + 3, model.modelId)
                .Bind(n + 4, config);
        }
        insert.Run();
    }
    return planId;
}

}  // namespace

void PlanHandlers::Register(Router& router, const std::string& arBase) {
    auto bind = [this](void (PlanHandlers::*method)(const Call&, httplib::Response&)) {
        return [this, method](const Call& call, httplib::Response& res) { (this->*method)(call, res); };
    };
    router.Add("GET", arBase + "Api/ApiProgram/GetProgramList", 0, bind(&PlanHandlers::List));
    router.Add("GET", arBase + "Api/ApiProgram/GetProgramDetail", 0, bind(&PlanHandlers::Detail));
    router.Add("POST", arBase + "Api/ApiProgram/SubmitProgram", kMaxBody, bind(&PlanHandlers::Submit));
}

void PlanHandlers::List(const Call& call, httplib::Response& res) {
    auto db = context_.pool->Acquire();
    Caller caller = sessions_.Authorize(*db, call.query.Get("Token"), true);
    auto pageIndex = ParseCount(call.query.Get("PageIndex"), 1, 1000000);
    auto pageSize = ParseCount(call.query.Get("PageSize"), 10, 100);
    if (!pageIndex || !pageSize) throw Refused(Refusal::Invalid, "分页参数错误");

    Statement count = db->Prepare("SELECT COUNT(*) FROM programs WHERE user_id = ?1");
    count.Bind(1, caller.userId).Step();
    Statement page = db->Prepare(
        "SELECT id, name, create_time FROM programs WHERE user_id = ?1 ORDER BY id DESC LIMIT ?2 OFFSET ?3");
    page.Bind(1, caller.userId)
        .Bind(2, static_cast<std::int64_t>(*pageSize))
        .Bind(3, static_cast<std::int64_t>((*pageIndex - 1) * *pageSize));
    Json plans = Json::array();
    while (page.Step()) {
        Json plan;
        plan["Id"] = std::to_string(page.Int(0));
        plan["ProgramName"] = page.Text(1);
        plan["CreateTime"] = page.Text(2);
        plans.push_back(std::move(plan));
    }
    Json data;
    data["Data"] = std::move(plans);
    data["PageIndex"] = *pageIndex;
    data["PageSize"] = *pageSize;
    data["Total"] = count.Int(0);
    SendData(res, std::move(data));
}

void PlanHandlers::Detail(const Call& call, httplib::Response& res) {
    auto db = context_.pool->Acquire();
    Caller caller = sessions_.Authorize(*db, call.query.Get("Token"), true);
    std::string id = call.query.Get("ProgramId");
    // Somebody else's plan reads exactly like a missing one.
    Statement plan = db->Prepare("SELECT id, name, create_time FROM programs WHERE id = ?1 AND user_id = ?2");
    plan.Bind(1, ParseId(id).value_or(0)).Bind(2, caller.userId);
    if (!plan.Step()) throw Refused(Refusal::NotFound, "方案不存在");

    Json program;
    program["Id"] = std::to_string(plan.Int(0));
    program["ProgramName"] = plan.Text(1);
    program["CreateTime"] = plan.Text(2);
    Statement models = db->Prepare(
        "SELECT p.config, p.model_id, COALESCE(m.name, ''), CASE WHEN m.code IS NULL THEN 0 ELSE 1 END, "
        "COALESCE(m.picture_name, '')"
        " FROM program_models p LEFT JOIN models m ON m.code = p.model_id"
        " WHERE p.program_id = ?1 ORDER BY p.position");
    models.Bind(1, plan.Int(0));
    Json list = Json::array();
    while (models.Step()) {
        Json model;
        model["Config"] = models.Text(0);
        model["Id"] = models.Text(1);
        model["ModelName"] = models.Text(2);
        model["AndroidModelPath"] = models.Int(3) ? CatalogueHandlers::ModelPath(models.Text(1)) : "";
        model["PictureName"] = models.Text(4);
        list.push_back(std::move(model));
    }
    Json data;
    data["modelProgram"] = std::move(program);
    data["listModel"] = std::move(list);
    SendData(res, std::move(data));
}

void PlanHandlers::Submit(const Call& call, httplib::Response& res) {
    Caller caller;
    {
        auto db = context_.pool->Acquire();
        caller = sessions_.Authorize(*db, call.query.Get("Token"), true);
    }
    PlanBody body = ReadPlanBody(call.request.body);
    Submission submission{caller.userId,          std::move(body.name), std::move(body.idText),
                          std::move(body.models), context_.Now(),       context_.NowText()};

    // Checked above on this thread; written together with other submissions, and answered only
    // once their transaction has committed.
    std::int64_t planId = 0;
    context_.writes->Run([&](Database& db) { planId = Save(db, submission, knownModels_); });
    JsonWriter data;
    data.BeginObject().Member("Id", std::to_string(planId)).EndObject();
    SendData(res, data);
}

}  // namespace furnish::server
