#pragma once

#include "server/AnswerCache.h"
#include "server/Router.h"
#include "server/Sessions.h"

namespace furnish::server {

// The catalogue: first- and second-level categories, the four filter lists of a second-level
// category, model pages with every filter, a model's detail, and the model bundle files.
class CatalogueHandlers {
public:
    CatalogueHandlers(ServiceContext& context, const Sessions& sessions)
        : context_(context), sessions_(sessions) {}

    void Register(Router& router, const std::string& arBase);

    static std::string ModelPath(const std::string& code) { return "Models/Android/" + code + ".bundle"; }

private:
    void Categories(const Call& call, httplib::Response& res);
    void CategoriesLevel2(const Call& call, httplib::Response& res);
    void BaseData(const Call& call, httplib::Response& res);
    void ModelPage(const Call& call, httplib::Response& res);
    void ModelDetail(const Call& call, httplib::Response& res);
    void ModelBundle(const Call& call, httplib::Response& res);
    // Sends the answer kept for key at the catalogue's current version, or builds it with
    // build(JsonWriter&) (which may refuse), keeps it and sends it.
    template <typename Build>
    void Answer(Database& db, const std::string& key, httplib::Response& res, Build build);

    ServiceContext& context_;
    const Sessions& sessions_;
    std::string bundlePrefix_;
    AnswerCache answers_;
};

}  // namespace furnish::server
