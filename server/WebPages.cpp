#include "server/WebPages.h"

#include "server/Crypto.h"
#include "server/EmbeddedFiles.h"
#include "server/JsonInput.h"
#include "server/Reply.h"
#include "server/ServiceContext.h"
#include "server/Validation.h"

#include <charconv>
#include <sstream>

namespace furnish::server {
namespace {

struct ShareLine {
    std::string name;
    std::string picture;
    std::size_t count;
};

struct SharedPlan {
    std::string name;
    std::string createTime;
    std::vector<ShareLine> lines;
    std::size_t total = 0;
};

std::size_t CountCopies(const std::string& config) {
    Json copies = Json::parse(config, nullptr, false);
    return copies.is_array() ? copies.size() : 0;
}

SharedPlan LoadPlan(Database& db, std::int64_t planId) {
    SharedPlan plan;
    Statement head = db.Prepare("SELECT name, create_time FROM programs WHERE id = ?1");
    head.Bind(1, planId);
    if (!head.Step()) throw Refused(Refusal::NotFound, "方案不存在");
    plan.name = head.Text(0);
    plan.createTime = head.Text(1);
    Statement models = db.Prepare(
        "SELECT COALESCE(m.name, p.model_id), COALESCE(m.picture_name, ''), p.config"
        " FROM program_models p LEFT JOIN models m ON m.code = p.model_id WHERE p.program_id = ?1 ORDER BY "
        "p.position");
    models.Bind(1, planId);
    while (models.Step()) {
        ShareLine line{models.Text(0), models.Text(1), CountCopies(models.Text(2))};
        plan.total += line.count;
        plan.lines.push_back(std::move(line));
    }
    return plan;
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

void WebPages::Register(Router& router, const std::string& arBase, const std::string& picBase) {
    auto bind = [this](void (WebPages::*method)(const Call&, httplib::Response&)) {
        return [this, method](const Call& call, httplib::Response& res) { (this->*method)(call, res); };
    };
    router.Add("POST", arBase + "api/BaseData/GenerateShareInfo", 16 * 1024,
               bind(&WebPages::GenerateShareInfo));
    sharePrefix_ = ToLower(arBase + "Share/");
    router.AddPrefix(arBase + "Share/", bind(&WebPages::SharePage));
    router.Add("GET", arBase + "Agreement", 0, bind(&WebPages::AgreementPage));
    pictureFolder_ = picBase + "Upload/Images/";
}

void WebPages::GenerateShareInfo(const Call& call, httplib::Response& res) {
    auto db = context_.pool->Acquire();
    Caller caller = sessions_.Authorize(*db, call.query.Get("Token"), true);
    Json body = ParseObjectBody(call.request.body);
    std::string programId = TextMember(body, "ProgramId");
    std::string picture = TextMember(body, "ProgramPicture");

    std::int64_t planId = 0;
    auto [ptr, ec] = std::from_chars(programId.data(), programId.data() + programId.size(), planId);
    if (programId.empty() || ec != std::errc{} || ptr != programId.data() + programId.size()) planId = 0;
    Statement owned = db->Prepare("SELECT 1 FROM programs WHERE id = ?1 AND user_id = ?2");
    owned.Bind(1, planId).Bind(2, caller.userId);
    if (!owned.Step()) throw Refused(Refusal::NotFound, "方案不存在");
    owned.Reset();  // before the share's row is written
    if (!picture.empty()) {
        auto owner = pictures_.Owner(*db, picture);
        if (!owner || (*owner != 0 && *owner != caller.userId))
            throw Refused(Refusal::NotFound, "分享图片不存在，请重新上传");
    }
    SharedPlan plan = LoadPlan(*db, planId);

    std::string code = RandomHex(12);
    db->Prepare("INSERT INTO shares(code, program_id, picture, created_at) VALUES(?1, ?2, ?3, ?4)")
        .Bind(1, code)
        .Bind(2, planId)
        .Bind(3, picture)
        .Bind(4, context_.Now())
        .Run();

    std::string logo = picture;
    for (const ShareLine& line : plan.lines)
        if (logo.empty()) logo = line.picture;
    std::string description = "共" + std::to_string(plan.total) + "件家具";
    for (std::size_t i = 0; i < plan.lines.size() && i < 3; ++i)
        description +=
            (i == 0 ? "：" : "、") + plan.lines[i].name + "×" + std::to_string(plan.lines[i].count);
    if (plan.lines.size() > 3) description += "等";
    description += "，快来看看我的家居设计吧！";

    Json data;
    data["Title"] = plan.name + " | Furnish 家居 AR";
    data["Description"] = description;
    data["Url"] = context_.endpoints.ArIP + "Share/" + code;
    data["Logo"] = logo.empty() ? "" : context_.endpoints.PicIP + logo;
    SendData(res, std::move(data));
}

void WebPages::SharePage(const Call& call, httplib::Response& res) {
    std::string code = call.request.path.substr(sharePrefix_.size());
    auto db = context_.pool->Acquire();
    Statement share = db->Prepare("SELECT program_id, picture FROM shares WHERE code = ?1");
    share.Bind(1, code);
    if (!share.Step()) {
        res.status = 404;
        res.set_content(
            "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta "
            "charset=\"utf-8\"><title>分享已失效</title></head>"
            "<body><p>该分享不存在或已失效。</p></body></html>",
            "text/html; charset=utf-8");
        return;
    }
    std::string picture = share.Text(1);
    SharedPlan plan = LoadPlan(*db, share.Int(0));

    std::ostringstream html;
    html << "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
         << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         << "<title>" << HtmlEscape(plan.name) << " - 家具方案分享</title><style>" << PagesCss()
         << "</style></head>"
         << "<body><main class=\"page\"><section class=\"card\"><h1 id=\"plan-name\">"
         << HtmlEscape(plan.name) << "</h1><p class=\"meta\">创建于 " << HtmlEscape(plan.createTime)
         << " · 共 <b id=\"plan-total\">" << plan.total
         << "</b> 件家具</p></section><section class=\"card\"><figure class=\"shot\">";
    if (picture.empty()) {
        html << "<div class=\"empty-shot\">暂无效果图</div>";
    } else {
        html << "<img id=\"plan-picture\" src=\"" << HtmlEscape(pictureFolder_ + picture)
             << "\" alt=\"方案效果图\">";
    }
    html << "</figure></section><section class=\"card\"><h2>方案中的家具</h2><ul class=\"furniture\" "
            "id=\"furniture-list\">";
    for (const ShareLine& line : plan.lines) {
        html << "<li>";
        if (!line.picture.empty())
            html << "<img src=\"" << HtmlEscape(pictureFolder_ + line.picture) << "\" alt=\""
                 << HtmlEscape(line.name) << "\">";
        html << "<span class=\"name\">" << HtmlEscape(line.name) << "</span><span class=\"count\">× "
             << line.count << "</span></li>";
    }
    if (plan.lines.empty()) html << "<li><span class=\"name\">这个方案里还没有家具</span></li>";
    html << "</ul></section><footer>由 Furnish 家居 AR 生成</footer></main></body></html>";
    res.set_content(html.str(), "text/html; charset=utf-8");
}

void WebPages::AgreementPage(const Call&, httplib::Response& res) {
    std::ostringstream html;
    html << "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
         << "<meta name=\"viewport\" content=\"width=device-width, "
            "initial-scale=1\"><title>用户协议</title><style>"
         << PagesCss() << "</style></head><body><main class=\"page\"><section class=\"card agreement\">";
    std::istringstream lines{std::string(AgreementText())};
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        html << (first ? "<h1>" : "<p>") << HtmlEscape(line) << (first ? "</h1>" : "</p>");
        first = false;
    }
    html << "</section></main></body></html>";
    res.set_content(html.str(), "text/html; charset=utf-8");
}

}  // namespace furnish::server
