/*
 * Creates share cards for furniture plans and serves the pages and model files a browser opens
 * from them. Register adds the routes and fills the path members that the handlers read, so it has
 * to run before requests are served. GenerateShareInfo stores a random code for a plan its caller
 * owns; SharePage finds the plan by that code and passes addresses with a file part on to
 * ShareModel. Names and counts are read from the database for each page, so a shared page follows
 * later changes to the plan.
 */
#include "server/WebPages.h"

#include "server/Crypto.h"
#include "server/EmbeddedFiles.h"
#include "server/JsonInput.h"
#include "server/Reply.h"
#include "server/ServiceContext.h"
#include "server/Validation.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace furnish::server {
namespace {

// One model of a plan with the number of copies placed. The picture may be empty, which readers
// have to allow for.
struct ShareLine {
    std::string name;
    std::string picture;
    std::size_t count;
};

// What the card and the page both show of a plan. total adds up the copies, so two lines with
// counts 2 and 3 give 5.
struct SharedPlan {
    std::string name;
    std::string createTime;
    std::vector<ShareLine> lines;
    std::size_t total = 0;
};

// The false argument makes parse return a discarded value for broken JSON instead of throwing.
// That value is no array, so it counts as 0, while an array of three placements counts as 3.
std::size_t CountCopies(const std::string& config) {
    Json copies = Json::parse(config, nullptr, false);
    return copies.is_array() ? copies.size() : 0;
}

// Does not ask who owns the plan: a caller must have established ownership or a share code first.
// Throws Refused when no such plan exists.
SharedPlan LoadPlan(Database& db, std::int64_t planId) {
    SharedPlan plan;
    Statement head = db.Prepare("SELECT name, create_time FROM programs WHERE id = ?1");
    head.Bind(1, planId);
    if (!head.Step()) throw Refused(Refusal::NotFound, "方案不存在");
    plan.name = head.Text(0);
    plan.createTime = head.Text(1);
    // The left join keeps lines whose model has no row in models; they show the model's code as
    // their name and have no picture.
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

// Share codes are the hex texts GenerateShareInfo makes; anything else names no share.
bool IsShareCode(std::string_view code) {
    // An address that ends right after the share prefix gives an empty code, which is refused here
    // before any query.
    if (code.empty() || code.size() > 64) return false;
    for (char c : code)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// Answers malformed and unknown codes alike, so the page does not tell which of the two it was.
void ShareNotFound(httplib::Response& res) {
    res.status = 404;
    res.set_content(
        "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta "
        "charset=\"utf-8\"><title>分享已失效</title></head>"
        "<body><p>该分享不存在或已失效。</p></body></html>",
        "text/html; charset=utf-8");
}

// JSON inside a <script> element: "<", ">" and "&" only occur in its strings, where their
// escapes mean the same, so no text of the plan can end the element.
std::string ScriptJson(const Json& value) {
    std::string out;
    for (char c : value.dump()) {
        if (c == '<')
            out += "\\u003c";
        else if (c == '>')
            out += "\\u003e";
        else if (c == '&')
            out += "\\u0026";
        else
            out.push_back(c);
    }
    return out;
}

}  // namespace

// Escapes both kinds of quote, so the result fits attribute values as well as element text. Going
// byte by byte leaves UTF-8 intact, since the bytes of its longer characters are all 0x80 or
// above. Apply it once only: a second pass would escape the ampersands of the first.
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
    // Wraps a member function as a route handler. The handler keeps this pointer, so the WebPages
    // object must outlive the router's use of it.
    auto bind = [this](void (WebPages::*method)(const Call&, httplib::Response&)) {
        return [this, method](const Call& call, httplib::Response& res) { (this->*method)(call, res); };
    };
    router.Add("POST", arBase + "api/BaseData/GenerateShareInfo", 16 * 1024,
               bind(&WebPages::GenerateShareInfo));
    // SharePage uses only the length of this, to cut the code out of the path, so it must be built
    // from the same prefix as the route below.
    sharePrefix_ = ToLower(arBase + "Share/");
    router.AddPrefix(arBase + "Share/", bind(&WebPages::SharePage));
    router.Add("GET", arBase + "Agreement", 0, bind(&WebPages::AgreementPage));
    pictureFolder_ = picBase + "Upload/Images/";
    sharePath_ = arBase + "Share/";
    LoadThreeJs(router, arBase + "ShareView/");
}

// All or nothing: every library is read before the first route is added. One missing or empty file
// thus leaves viewScripts_ empty, and SharePage then omits its 3D section.
void WebPages::LoadThreeJs(Router& router, const std::string& viewBase) {
    // Fixed names to fixed files of the installed package: nothing from a request reaches a path.
    struct Library {
        const char* name;
        const char* path;
    };
    static constexpr Library kLibraries[] = {
        {"three.min.js", "build/three.min.js"},
        {"GLTFLoader.js", "examples/js/loaders/GLTFLoader.js"},
        {"OrbitControls.js", "examples/js/controls/OrbitControls.js"},
    };
    const std::string& dir = context_.options.threeJsDir;
    if (dir.empty()) return;
    std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> scripts;
    for (const Library& library : kLibraries) {
        std::ifstream in(dir + "/" + library.path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.is_open() || text.empty()) {
            context_.Log("share page: no " + std::string(library.path) + " in " + dir +
                         " (Debian package libjs-three); shared plans show no 3D view");
            return;
        }
        scripts.emplace_back(library.name, std::make_shared<const std::string>(std::move(text)));
    }
    // Goes last because the page loads the scripts in this order: three.js, the two add-ons that
    // build on it, then the script that uses them.
    scripts.emplace_back("share3d.js", std::make_shared<const std::string>(Share3dScript()));
    for (const auto& script : scripts) {
        // Each handler shares ownership of its text, which therefore outlives the local list.
        router.Add("GET", viewBase + script.first, 0,
                   [text = script.second](const Call&, httplib::Response& res) {
                       // Browsers may reuse their copy for a day (86400 seconds), so a changed
                       // script can take that long to reach them.
                       res.set_header("Cache-Control", "public, max-age=86400");
                       res.set_content(*text, "text/javascript; charset=utf-8");
                   });
        viewScripts_.push_back(viewBase + script.first);
    }
}

// All checks come before the insert: the sign-in, the plan's owner, the right to the picture, and
// the loading of the plan. A request refused by one of them leaves no share behind.
void WebPages::GenerateShareInfo(const Call& call, httplib::Response& res) {
    auto db = context_.pool->Acquire();
    Caller caller = sessions_.Authorize(*db, call.query.Get("Token"), true);
    Json body = ParseObjectBody(call.request.body);
    std::string programId = TextMember(body, "ProgramId");
    std::string picture = TextMember(body, "ProgramPicture");

    std::int64_t planId = 0;
    auto [ptr, ec] = std::from_chars(programId.data(), programId.data() + programId.size(), planId);
    // For "12a" from_chars has already put 12 into planId, so it must be set back to 0. The
    // ownership query then deals with it like any other id.
    if (programId.empty() || ec != std::errc{} || ptr != programId.data() + programId.size()) planId = 0;
    Statement owned = db->Prepare("SELECT 1 FROM programs WHERE id = ?1 AND user_id = ?2");
    owned.Bind(1, planId).Bind(2, caller.userId);
    // A missing plan and another user's plan get the same refusal, so the answer does not reveal
    // which ids exist.
    if (!owned.Step()) throw Refused(Refusal::NotFound, "方案不存在");
    owned.Reset();  // before the share's row is written
    if (!picture.empty()) {
        auto owner = pictures_.Owner(*db, picture);
        // An owner of 0 is accepted for every caller; otherwise the picture must be the caller's
        // own.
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

    // The uploaded picture comes first, then the first line that has one, in plan order. If there
    // is none, Logo stays empty instead of pointing at the bare picture address.
    std::string logo = picture;
    for (const ShareLine& line : plan.lines)
        if (logo.empty()) logo = line.picture;
    // Counts all the pieces but names at most three models. With A×2, B×1, C×1 and D×3 the total
    // is 7, the text lists A, B and C, and 等 stands for the rest.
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

// Asks for no sign-in: knowing the code is what opens the page. The code's form is checked before
// a database connection is taken.
void WebPages::SharePage(const Call& call, httplib::Response& res) {
    // Share/<code> is the page, Share/<code>/<model>.glb one of its models.
    std::string code = call.request.path.substr(sharePrefix_.size());
    std::string file;
    // "ab12/chair.glb" gives the code ab12 and the file chair.glb. Any further slash stays in the
    // file part, where IsSafeFileName refuses it.
    if (std::size_t slash = code.find('/'); slash != std::string::npos) {
        file = code.substr(slash + 1);
        code.resize(slash);
        if (file.empty()) return ShareNotFound(res);
    }
    if (!IsShareCode(code)) return ShareNotFound(res);
    if (!file.empty()) return ShareModel(code, file, res);
    auto db = context_.pool->Acquire();
    Statement share = db->Prepare("SELECT program_id, picture FROM shares WHERE code = ?1");
    share.Bind(1, code);
    if (!share.Step()) return ShareNotFound(res);
    std::string picture = share.Text(1);
    std::int64_t planId = share.Int(0);
    share.Reset();
    SharedPlan plan = LoadPlan(*db, planId);

    // The page is gathered here and handed to res at the end, so an exception on the way leaves no
    // half-written page in the answer.
    std::ostringstream html;
    // Texts from the database pass through HtmlEscape wherever they enter the markup; keep to that
    // when adding fields.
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
    html << "</figure></section>";
    if (!viewScripts_.empty()) {
        // Shown by its script once WebGL is there; until then, and without it, the page is the
        // picture and the list.
        Json scene = PlanScene(*db, planId);
        // The code consists of hex digits only by now, so it can be joined as it is. Requests
        // below this address come back to SharePage, which hands them to ShareModel.
        scene["ModelBase"] = sharePath_ + code + "/";
        html << "<section class=\"card view3d\" id=\"view3d\" hidden><h2>3D 场景</h2>"
             << "<div class=\"stage\" id=\"stage\"><canvas id=\"scene3d\"></canvas>"
             << "<div class=\"piece-tag\" id=\"piece-tag\" hidden></div>"
             << "<div class=\"stage-note\" id=\"stage-note\">正在载入家具模型…</div></div>"
             << "<p class=\"hint\">拖动旋转，双指或滚轮缩放，点按家具查看名称；地面每格 1 米</p></section>"
             << "<script type=\"application/json\" id=\"plan-scene\">" << ScriptJson(scene) << "</script>";
        // Without async or defer these run in the order written, after the canvas and the scene's
        // JSON above them have been parsed.
        for (const std::string& script : viewScripts_)
            html << "<script src=\"" << HtmlEscape(script) << "\"></script>";
    }
    html << "<section class=\"card\"><h2>方案中的家具</h2><ul class=\"furniture\" "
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

// A file is served only if it ends in .glb, its name is plain and the shared plan contains that
// model. Failing any of these leads to the same 404.
void WebPages::ShareModel(const std::string& code, const std::string& file, httplib::Response& res) {
    // Only models the shared plan places, named by their code: never a path from the request.
    constexpr std::string_view kSuffix = ".glb";
    std::string model;
    // "chair_01.glb" gives the model chair_01. The suffix alone is too short and leaves model
    // empty, which IsSafeFileName refuses.
    if (file.size() > kSuffix.size() &&
        file.compare(file.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
        model = file.substr(0, file.size() - kSuffix.size());
    bool known = false;
    if (IsSafeFileName(model)) {
        // Held for this block only, so the connection is not kept while the model file is fetched
        // below.
        auto db = context_.pool->Acquire();
        Statement share = db->Prepare("SELECT program_id FROM shares WHERE code = ?1");
        share.Bind(1, code);
        if (share.Step()) {
            std::int64_t planId = share.Int(0);
            share.Reset();
            known = PlanHasModel(*db, planId, model);
        }
    }
    // known is true only for a name that passed IsSafeFileName, so no slash can enter this path.
    // The result may still be null, which is answered like an unknown model.
    std::shared_ptr<const std::string> glb =
        known ? models_.Glb(context_.modelsDir + "/" + model + ".bundle", model) : nullptr;
    if (!glb) {
        res.status = 404;
        res.set_content("404 模型文件不存在", "text/plain; charset=utf-8");
        return;
    }
    // private keeps shared proxies from storing the model, while the browser may reuse it for an
    // hour.
    res.set_header("Cache-Control", "private, max-age=3600");
    res.set_content(*glb, "model/gltf-binary");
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
    // The first line with text becomes the heading and each later one a paragraph; empty lines
    // only separate them.
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        html << (first ? "<h1>" : "<p>") << HtmlEscape(line) << (first ? "</h1>" : "</p>");
        first = false;
    }
    html << "</section></main></body></html>";
    res.set_content(html.str(), "text/html; charset=utf-8");
}

}  // namespace furnish::server
