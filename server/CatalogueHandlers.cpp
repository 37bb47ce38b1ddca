/*
 * Answers catalogue queries as JSON and sends model bundle files. The JSON handlers follow one
 * course: take a database connection, authorize the token, build a cache key from the parameters
 * and hand Answer a lambda that queries and writes the JSON. Answer runs that lambda only when
 * answers_ has nothing for the key at the current catalogue version, so a catalogue change shows
 * once catalogue_version has moved on. ModelBundle stands apart: it bypasses the cache and replies
 * with a file or a 404.
 */
#include "server/CatalogueHandlers.h"

#include "server/FileReply.h"
#include "server/JsonWriter.h"
#include "server/Reply.h"
#include "server/ServiceContext.h"
#include "server/Validation.h"

#include <vector>

namespace furnish::server {
namespace {

// Columns 0 to 8 of a model row, read by position in ModelRecord. Queries append their own columns
// after these, so a column added here also moves the indexes in ModelPage (from 9) and ModelDetail
// (9 to 13). The query must name models m and categories c.
constexpr const char* kModelColumns =
    "m.code, m.name, m.picture_name, m.last_edit, m.category2, c.parent, m.brand, m.style, m.color";

// The members every model answer starts with, from a row of kModelColumns.
void ModelRecord(JsonWriter& out, const Statement& row) {
    const std::string code = row.Text(0);
    out.Member("Id", code);
    out.Member("ModelName", row.Text(1));
    out.Member("AndroidModelPath", CatalogueHandlers::ModelPath(code));
    out.Member("PictureName", row.Text(2));
    out.Member("LastEditDate", row.Text(3));
    out.Member("CategoryId", row.Text(4));
    out.Member("PCategoryId", row.Text(5));
    out.Member("BrandId", row.Text(6));
    out.Member("StyleId", row.Text(7));
    out.Member("ColorId", row.Text(8));
}

// The piece's real size from three columns, so a client can show it before the model has arrived.
void Size(JsonWriter& out, const Statement& row, int first) {
    out.Key("Size").BeginArray();
    for (int i = first; i < first + 3; ++i)
        out.Double(row.Double(i));
    out.EndArray();
}

// Rows of (id, name, sort) as a list of {"Id", nameMember, "Sort"}.
void IdNameSortList(JsonWriter& out, Statement& stmt, std::string_view nameMember) {
    out.BeginArray();
    while (stmt.Step())
        out.BeginObject()
            .Member("Id", stmt.Text(0))
            .Member(nameMember, stmt.Text(1))
            .Member("Sort", stmt.Int(2))
            .EndObject();
    out.EndArray();
}

}  // namespace

template <typename Build>
void CatalogueHandlers::Answer(Database& db, const std::string& key, httplib::Response& res, Build build) {
    // Kept open while the answer is built, so that (on SQLite) the answer is read in the same
    // snapshot as its version; elsewhere it is at least as new.
    Statement version = db.Prepare("SELECT version FROM catalogue_version WHERE id = 1");
    const std::int64_t current = version.Step() ? version.Int(0) : 0;
    if (auto kept = answers_.Find(current, key)) {
        SendAnswer(res, std::move(*kept));
        return;
    }
    JsonWriter out;
    // A refusal thrown by build leaves here before Keep, so only complete answers are kept and an
    // unknown id is looked up again next time.
    build(out);
    std::string answer = DataAnswer(out);
    answers_.Keep(current, key, answer);
    SendAnswer(res, std::move(answer));
}

void CatalogueHandlers::Register(Router& router, const std::string& arBase) {
    // The inner lambda copies this and method, because bind itself is gone when Register returns.
    // The routes hold a pointer to this object, which must outlive them.
    auto bind = [this](void (CatalogueHandlers::*method)(const Call&, httplib::Response&)) {
        return [this, method](const Call& call, httplib::Response& res) { (this->*method)(call, res); };
    };
    router.Add("GET", arBase + "Api/VRModel/GetVRModelCategory", 0, bind(&CatalogueHandlers::Categories));
    router.Add("GET", arBase + "Api/VRModel/GetVRModelCategoryLevel2", 0,
               bind(&CatalogueHandlers::CategoriesLevel2));
    router.Add("GET", arBase + "Api/BaseData/GetBaseDataByCategoryId", 0, bind(&CatalogueHandlers::BaseData));
    router.Add("GET", arBase + "Api/VRModel/GetVRModelListByPage", 0, bind(&CatalogueHandlers::ModelPage));
    router.Add("GET", arBase + "Api/VRModel/GetDetail", 0, bind(&CatalogueHandlers::ModelDetail));
    // ModelBundle uses only the length of this prefix, to cut the bundle's name from the path, so
    // it has to be built from the same text as the route below.
    bundlePrefix_ = ToLower(arBase + "Models/Android/");
    router.AddPrefix(arBase + "Models/Android/", bind(&CatalogueHandlers::ModelBundle));
}

void CatalogueHandlers::Categories(const Call& call, httplib::Response& res) {
    auto db = context_.pool->Acquire();
    // The token is checked before the cache is asked. Keys hold nothing about the user, so a kept
    // answer is shared between callers, and a lookup placed ahead of this line would skip the
    // check.
    sessions_.Authorize(*db, call.query.Get("Token"), false);
    Answer(*db, "categories", res, [&](JsonWriter& out) {
        Statement stmt =
            db->Prepare("SELECT id, name, sort FROM categories WHERE parent IS NULL ORDER BY sort, id");
        IdNameSortList(out, stmt, "CategoryName");
    });
}

void CatalogueHandlers::CategoriesLevel2(const Call& call, httplib::Response& res) {
    auto db = context_.pool->Acquire();
    sessions_.Authorize(*db, call.query.Get("Token"), false);
    std::string parent = call.query.Get("CategoryId");
    if (parent.empty()) throw Refused(Refusal::Invalid, "请选择分类");
    // The leading word keeps handlers apart: the same category id asked for here and in BaseData
    // must give two different keys.
    std::string key = "level2 ";
    AnswerCache::AddKeyPart(key, parent);
    Answer(*db, key, res, [&](JsonWriter& out) {
        // Tells an unknown id, which is refused, from a top-level category without children, which
        // gets an empty list.
        Statement exists = db->Prepare("SELECT 1 FROM categories WHERE id = ?1 AND parent IS NULL");
        exists.Bind(1, parent);
        if (!exists.Step()) throw Refused(Refusal::NotFound, "分类不存在");
        Statement stmt =
            db->Prepare("SELECT id, name, sort FROM categories WHERE parent = ?1 ORDER BY sort, id");
        stmt.Bind(1, parent);
        IdNameSortList(out, stmt, "CategoryName");
    });
}

void CatalogueHandlers::BaseData(const Call& call, httplib::Response& res) {
    auto db = context_.pool->Acquire();
    sessions_.Authorize(*db, call.query.Get("Token"), false);
    std::string category = call.query.Get("CategoryId");
    if (category.empty()) throw Refused(Refusal::Invalid, "请选择分类");
    std::string key = "filters ";
    AnswerCache::AddKeyPart(key, category);
    Answer(*db, key, res, [&](JsonWriter& out) {
        Statement exists = db->Prepare("SELECT 1 FROM categories WHERE id = ?1 AND parent IS NOT NULL");
        exists.Bind(1, category);
        if (!exists.Step()) throw Refused(Refusal::NotFound, "分类不存在");

        // A second-level category offers the filter values that its models carry.
        struct Kind {
            const char* member;
            const char* kind;
            const char* models;
        };
        static const Kind kinds[] = {
            {"listBrand", "brand", "SELECT brand FROM models WHERE category2 = ?1"},
            {"listStyle", "style", "SELECT style FROM models WHERE category2 = ?1"},
            {"listColor", "color", "SELECT color FROM models WHERE category2 = ?1"},
            {"listService", "service",
             "SELECT s.service FROM model_services s JOIN models m ON m.code = s.model WHERE m.category2 = "
             "?1"},
        };
        out.BeginObject();
        for (const Kind& kind : kinds) {
            // The parameter numbers, not their positions in the text, tie them to the Bind calls.
            // IN makes a value carried by many models appear once.
            Statement stmt = db->Prepare(
                std::string("SELECT id, name, sort FROM filter_values WHERE kind = ?2 AND id IN (") +
                kind.models + ") ORDER BY sort, id");
            stmt.Bind(1, category).Bind(2, kind.kind);
            out.Key(kind.member);
            IdNameSortList(out, stmt, "DataValue");
        }
        out.EndObject();
    });
}

void CatalogueHandlers::ModelPage(const Call& call, httplib::Response& res) {
    auto db = context_.pool->Acquire();
    sessions_.Authorize(*db, call.query.Get("Token"), false);
    auto pageIndex = ParseCount(call.query.Get("PageIndex"), 1, 1000000);
    auto pageSize = ParseCount(call.query.Get("PageSize"), 6, 100);
    if (!pageIndex || !pageSize) throw Refused(Refusal::Invalid, "分页参数错误");

    // Only the filters given take part, each a bound parameter numbered in turn, so that the
    // database can use its indexes for them (a condition written as "?N = '' OR ..." defeats them).
    struct Filter {
        const char* name;
        const char* before;  // the condition around its parameter
        const char* after;
    };
    // The service condition is an EXISTS and not a join, so a model stays one row however many
    // services it has, and COUNT(*) counts models.
    static const Filter filters[] = {
        {"PCategoryId", "c.parent = ?", ""},
        {"CategoryId", "m.category2 = ?", ""},
        {"BrandId", "m.brand = ?", ""},
        {"StyleId", "m.style = ?", ""},
        {"ColorId", "m.color = ?", ""},
        {"ServiceId", "EXISTS(SELECT 1 FROM model_services s WHERE s.model = m.code AND s.service = ?", ")"},
    };
    std::vector<std::string> values;
    std::string key = "page ";
    std::string where = " FROM models m JOIN categories c ON c.id = m.category2";
    for (const Filter& filter : filters) {
        std::string value = call.query.Get(filter.name);
        // An empty filter adds its part too, so the position tells which filter a value belongs
        // to: BrandId 5 alone and StyleId 5 alone give different keys. This must run before value
        // is moved into values.
        AnswerCache::AddKeyPart(key, value);
        if (value.empty()) continue;
        // The size after the push is the parameter's number. With CategoryId 12 and StyleId 3 the
        // text becomes WHERE m.category2 = ?1 AND m.style = ?2, values holds 12 and 3, and LIMIT
        // and OFFSET later take ?3 and ?4.
        values.push_back(std::move(value));
        where += values.size() == 1 ? " WHERE " : " AND ";
        where += filter.before + std::to_string(values.size()) + filter.after;
    }
    AnswerCache::AddKeyPart(key, std::to_string(*pageIndex));
    AnswerCache::AddKeyPart(key, std::to_string(*pageSize));
    Answer(*db, key, res, [&](JsonWriter& out) {
        auto bindFilters = [&](Statement& stmt) {
            for (std::size_t i = 0; i < values.size(); ++i)
                stmt.Bind(static_cast<int>(i + 1), values[i]);
        };
        // Built from the same text as the page query, so Total and the pages agree on which models
        // match, including that the join leaves out a model whose category row is missing.
        Statement count = db->Prepare("SELECT COUNT(*)" + where);
        bindFilters(count);
        // COUNT(*) gives a row even when nothing matches. Total is read from it after the page
        // rows, so it must not be stepped again.
        count.Step();
        const std::string limit = std::to_string(values.size() + 1);
        const std::string offset = std::to_string(values.size() + 2);
        Statement page =
            db->Prepare(std::string("SELECT ") + kModelColumns + ", m.size_x, m.size_y, m.size_z" + where +
                        " ORDER BY m.sort LIMIT ?" + limit + " OFFSET ?" + offset);
        bindFilters(page);
        // Pages are numbered from 1: index 3 with size 6 skips (3 - 1) * 6 = 12 rows and returns
        // rows 13 to 18. A page past the end has an empty Data list beside the real Total.
        page.Bind(static_cast<int>(values.size() + 1), static_cast<std::int64_t>(*pageSize))
            .Bind(static_cast<int>(values.size() + 2),
                  static_cast<std::int64_t>((*pageIndex - 1) * *pageSize));
        out.BeginObject().Key("Data").BeginArray();
        while (page.Step()) {
            out.BeginObject();
            ModelRecord(out, page);
            Size(out, page, 9);
            out.EndObject();
        }
        out.EndArray();
        out.Member("PageIndex", static_cast<std::int64_t>(*pageIndex));
        out.Member("PageSize", static_cast<std::int64_t>(*pageSize));
        out.Member("Total", count.Int(0));
        out.EndObject();
    });
}

void CatalogueHandlers::ModelDetail(const Call& call, httplib::Response& res) {
    auto db = context_.pool->Acquire();
    sessions_.Authorize(*db, call.query.Get("Token"), false);
    std::string id = call.query.Get("Id");
    if (id.empty()) throw Refused(Refusal::Invalid, "请选择模型");
    std::string key = "detail ";
    AnswerCache::AddKeyPart(key, id);
    Answer(*db, key, res, [&](JsonWriter& out) {
        Statement stmt =
            db->Prepare(std::string("SELECT ") + kModelColumns +
                        ", m.kind, m.size_x, m.size_y, m.size_z, m.rgb"
                        " FROM models m JOIN categories c ON c.id = m.category2 WHERE m.code = ?1");
        stmt.Bind(1, id);
        if (!stmt.Step()) throw Refused(Refusal::NotFound, "模型不存在");
        out.BeginObject();
        ModelRecord(out, stmt);
        // Columns 9 to 13 are this query's own: kind, three sizes, rgb.
        out.Member("Kind", stmt.Text(9));
        Size(out, stmt, 10);
        out.Member("Rgb", stmt.Text(13));
        Statement services =
            db->Prepare("SELECT service FROM model_services WHERE model = ?1 ORDER BY service");
        services.Bind(1, id);
        out.Key("ServiceIds").BeginArray();
        while (services.Step())
            out.String(services.Text(0));
        out.EndArray().EndObject();
    });
}

void CatalogueHandlers::ModelBundle(const Call& call, httplib::Response& res) {
    // Bundles are looked up by model code, never by a path taken from the request.
    std::string name = call.request.path.substr(bundlePrefix_.size());
    constexpr std::string_view kSuffix = ".bundle";
    std::string code;
    // With a bare .bundle the size test fails and code stays empty. For Sofa01.bundle, 13
    // characters, the last 7 are the suffix and code is Sofa01.
    if (name.size() > kSuffix.size() &&
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
        code = name.substr(0, name.size() - kSuffix.size());
    bool known = false;
    if (IsSafeFileName(code)) {
        // The connection is held only inside this block, so it is not tied up while the file is
        // sent.
        auto db = context_.pool->Acquire();
        Statement stmt = db->Prepare("SELECT 1 FROM models WHERE code = ?1");
        stmt.Bind(1, code);
        known = stmt.Step();
    }
    if (!known || !SendFile(res, context_.modelsDir + "/" + code + ".bundle", "application/octet-stream")) {
        res.status = 404;
        res.set_content("404 模型文件不存在", "text/plain; charset=utf-8");
    }
}

}  // namespace furnish::server
